// The menus: check marks on the bar and the pop-up after every command, from
// either menu and in full screen, the difficulty values, the credit box, and
// the full-screen failure.

#include "shell_fixture.h"

#include "shell/resources.h"

#include <iconv.h>

#include <algorithm>
#include <string>

namespace {

std::string fromCp932(const std::string& bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "no CP932 converter";
        return {};
    }
    std::string in = bytes;
    std::string out(bytes.size() * 4 + 4, '\0');
    char* inp = in.data();
    size_t inLeft = in.size();
    char* outp = out.data();
    size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

struct MenusTest : ShellFixture {
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_EQ(shellCreateWindow(), 1);
    }
    // Marks the pop-up shows now, opened by a right click.
    static std::vector<int32_t> popupMarks() {
        PlatformEvent click = event(PLATFORM_EVENT_RIGHT_BUTTON);
        shellWindowProc(click);
        std::vector<int32_t> marks = headlessPopups().back().checked;
        std::sort(marks.begin(), marks.end());
        return marks;
    }
};

TEST_F(MenusTest, MarksFollowEveryCommand) {
    struct Step {
        int32_t command;
        std::vector<int> bar; // 102..107
        int32_t divisor, multiplier;
        std::vector<int32_t> popup;
    } steps[] = {
        {IDM_BLINK, {0, 1, 0, 1, 0, 0}, 1000, 10, {103, 105}},
        {IDM_SOUND, {0, 0, 0, 1, 0, 0}, 1000, 10, {105}},
        {IDM_HARD, {0, 0, 1, 0, 0, 0}, 600, 14, {104}},
        {IDM_EASY, {0, 0, 0, 0, 1, 0}, 1400, 6, {106}},
        {IDM_EASY, {0, 0, 0, 0, 1, 0}, 1400, 6, {106}},
        {IDM_BLINK, {1, 0, 0, 0, 1, 0}, 1400, 6, {102, 106}},
        {IDM_NORMAL, {1, 0, 0, 1, 0, 0}, 1000, 10, {102, 105}},
        {IDM_SOUND, {1, 1, 0, 1, 0, 0}, 1000, 10, {102, 103, 105}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        EXPECT_EQ(menuCommand(step.command), 1);
        EXPECT_EQ(barMarks(), step.bar);
        EXPECT_EQ(optionFlag(OPTION_BLINK), step.bar[0]);
        EXPECT_EQ(optionFlag(OPTION_SOUND), step.bar[1]);
        EXPECT_EQ(difficultyTimeDivisor(), step.divisor);
        EXPECT_EQ(difficultyDamageMultiplier(), step.multiplier);
        EXPECT_EQ(popupMarks(), step.popup);
    }
    EXPECT_EQ(menuCommand(109), 0);
    EXPECT_EQ(menuCommand(100), 0);
}

TEST_F(MenusTest, PopupShowsTheBarsSubMenusAndItsChoiceArrivesAsACommand) {
    const PlatformMenu* popup = resourceMenu("MYPOPUP");
    headlessPopupChooses(IDM_HARD);
    EXPECT_EQ(popupMarks(), (std::vector<int32_t>{102, 103, 105}));
    EXPECT_EQ(headlessPopups().back().menu, &popup->items[0]);
    pump();
    EXPECT_EQ(menuDifficultyItem(), IDM_HARD);
    EXPECT_EQ(barMarks(), (std::vector<int>{1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(popupMarks(), (std::vector<int32_t>{102, 103, 104}));
}

TEST_F(MenusTest, ChoicesMadeInFullScreenShowOnTheBarOnceItIsBack) {
    ASSERT_EQ(menuCommand(IDM_FULLSCREEN), 1);
    ASSERT_EQ(fullScreenOn(), 1);
    EXPECT_EQ(platformMenuBarAttached(), 0);
    EXPECT_EQ(popupMarks(), (std::vector<int32_t>{102, 103, 105, 107}));
    for (int32_t choice : {IDM_HARD, IDM_BLINK}) {
        headlessPopupChooses(choice);
        popupMarks();
        pump();
    }
    EXPECT_EQ(popupMarks(), (std::vector<int32_t>{103, 104, 107}));
    headlessPopupChooses(IDM_FULLSCREEN);
    popupMarks();
    pump();
    EXPECT_EQ(fullScreenOn(), 0);
    EXPECT_FALSE(headlessFullScreen());
    EXPECT_EQ(platformMenuBarAttached(), 1);
    EXPECT_EQ(barMarks(), (std::vector<int>{0, 1, 1, 0, 0, 0}));
    EXPECT_EQ(popupMarks(), (std::vector<int32_t>{103, 104}));
}

TEST_F(MenusTest, RefusedFullScreenShowsTheFailureAndKeepsTheWindow) {
    headlessRefuseFullScreen(true);
    ASSERT_EQ(menuCommand(IDM_FULLSCREEN), 1);
    EXPECT_EQ(fullScreenOn(), 0);
    EXPECT_FALSE(headlessFullScreen());
    EXPECT_EQ(platformMenuBarAttached(), 1);
    EXPECT_EQ(barMarks(), (std::vector<int>{1, 1, 0, 1, 0, 0}));
    ASSERT_EQ(headlessMessageBoxes().size(), 1u);
    const HeadlessMessageBox& box = headlessMessageBoxes()[0];
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.flags, PLATFORM_MESSAGE_WARNING); // no owner
    EXPECT_EQ(fromCp932(box.text), "この機種では640 x 480 ハイカラー以上の解像度に変更できません。");
    // Alt+Enter takes the same path.
    shellWindowProc(event(PLATFORM_EVENT_SYSTEM_KEY_DOWN, PLATFORM_KEY_ALT));
    shellWindowProc(event(PLATFORM_EVENT_SYSTEM_KEY_DOWN, PLATFORM_KEY_RETURN));
    EXPECT_EQ(headlessMessageBoxes().size(), 2u);
    EXPECT_EQ(fullScreenOn(), 0);
    EXPECT_EQ(popupMarks(), (std::vector<int32_t>{102, 103, 105}));
}

TEST_F(MenusTest, CreditBoxIsOwnedAndEndsWithTheVersion) {
    ASSERT_EQ(menuCommand(IDM_CREDIT), 1);
    ASSERT_EQ(headlessMessageBoxes().size(), 1u);
    const HeadlessMessageBox& box = headlessMessageBoxes()[0];
    EXPECT_EQ(box.caption, "credit");
    EXPECT_EQ(box.flags, PLATFORM_MESSAGE_OWNED);
    const std::string text = fromCp932(box.text);
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
        lines.push_back(text.substr(from, at - from));
    }
    lines.push_back(text.substr(from));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Tavine～");
    EXPECT_EQ(lines[1], "");
    EXPECT_FALSE(lines[2].empty());
    EXPECT_EQ(lines[3], "");
    EXPECT_FALSE(lines[4].empty());
    EXPECT_FALSE(lines[5].empty());
    EXPECT_EQ(lines[6], std::string("バージョン ") + TAVINE_VERSION);
    EXPECT_EQ(text.back() == '\n', false);
}

TEST_F(MenusTest, TimersStepTheWipeWhileTheCreditIsOpen) {
    Surface* source = surfaceCreate(640, 480);
    surfaceFillRect(source, 0, 0, 640, 480, 200, 0, 0);
    screen = surfaceCreate(640, 480);
    wipeStart(source, screen);
    PlatformEvent timer = event(PLATFORM_EVENT_TIMER);
    timer.timerId = WIPE_TIMER_ID;
    headlessDuringNextMessageBox({timer, timer, timer});
    const size_t ticksBefore = ticks.size();
    menuCommand(IDM_CREDIT);
    EXPECT_EQ(surfaceGetChannel(screen, 0, 22, 'r'), 200); // step 1 was drawn
    EXPECT_EQ(surfaceGetChannel(screen, 0, 45, 'r'), 200); // and step 2
    EXPECT_EQ(ticks.size(), ticksBefore);                  // and no frame tick ran
    wipeReset();
    surfaceDestroy(source);
}

} // namespace
