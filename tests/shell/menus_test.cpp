// The menus: check marks on the bar and the pop-up after every command, from
// either menu and in full screen, the difficulty values, the credit box, and
// the full-screen failure.

#include "shell_fixture.h"

#include "scenes/records.h"
#include "shell/resources.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include "platform/common/text_codec.h"
#include "platform/win32/win32_text_codec.h"
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <algorithm>
#include <string>

namespace {

// Drives the shell by menu commands and window events, then compares what the headless platform
// recorded: bar marks, pop-ups and message boxes. The recorded texts are CP932, so fromCp932 turns
// them into UTF-8 before they are compared with the literals here. A pop-up's choice is queued
// with headlessPopupChooses before the pop-up opens, and its command takes effect only once pump()
// runs. Recorded pop-ups and boxes pile up within a test, which is why the tests read the newest
// one or compare counts.
std::string fromCp932(const std::string& bytes) {
#ifdef _WIN32
    // Windows has no iconv: the code page conversion, with no character replaced.
    const std::string out = textCp932ToUtf8(bytes.data(), bytes.size());
    // These three bytes are U+FFFD in UTF-8, the replacement character. Finding one means some
    // input bytes had no CP932 meaning.
    EXPECT_EQ(out.find("\xEF\xBF\xBD"), std::string::npos) << "not valid CP932";
    return out;
#else
    iconv_t cd = iconv_open("UTF-8", "CP932");
    // iconv_open reports failure as -1 cast to its handle type, not as null. ADD_FAILURE is used
    // because the fatal ASSERT macros cannot stand in a function that returns a value.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "no CP932 converter";
        return {};
    }
    std::string in = bytes;
    // Four bytes is the longest UTF-8 character, so four per input byte is always room enough.
    // Four input bytes holding two kanji get a buffer of 20; iconv writes 6 and leaves outLeft at
    // 14, and the resize below cuts the string to 20 - 14 = 6.
    std::string out(bytes.size() * 4 + 4, '\0');
    char* inp = in.data();
    size_t inLeft = in.size();
    char* outp = out.data();
    size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
#endif
}

struct MenusTest : ShellFixture {
    void SetUp() override {
        // The fixture's own setup comes first, then the window that the tests send events to. If
        // the fatal check fails, gtest skips the test body.
        ShellFixture::SetUp();
        ASSERT_EQ(shellCreateWindow(), 1);
    }
    // Marks the pop-up shows now, opened by a right click.
    static std::vector<int32_t> popupMarks() {
        PlatformEvent click = event(PLATFORM_EVENT_RIGHT_BUTTON);
        shellWindowProc(click);
        // The newest pop-up is the one this click opened. Its marks are copied and sorted, so the
        // expected lists can be written in ascending order. Several tests call this only for the
        // click, to let a queued choice be made.
        std::vector<int32_t> marks = headlessPopups().back().checked;
        std::sort(marks.begin(), marks.end());
        return marks;
    }
};

TEST_F(MenusTest, MarksFollowEveryCommand) {
    // The steps build on each other, starting from blink on, sound on and normal difficulty. Entry
    // i of bar stands for item 102 + i, and popup lists the same marks by id: {0, 1, 0, 1, 0, 0}
    // is {103, 105}. Blink and sound toggle, while the difficulties exclude one another, so the
    // second IDM_EASY changes nothing.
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
    // Ids that are no menu command give 0, where a handled command gives 1.
    EXPECT_EQ(menuCommand(110), 0);
    EXPECT_EQ(menuCommand(100), 0);
}

TEST_F(MenusTest, PopupShowsTheBarsSubMenusAndItsChoiceArrivesAsACommand) {
    const PlatformMenu* popup = resourceMenu("MYPOPUP");
    headlessPopupChooses(IDM_HARD);
    // The marks are still the old ones here although IDM_HARD is already chosen: the choice waits
    // as an event until pump() below.
    EXPECT_EQ(popupMarks(), (std::vector<int32_t>{102, 103, 105}));
    // What is shown is the first item of the MYPOPUP resource, whose children are the settings
    // menus, not the resource's top level.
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
    // In full screen the pop-up also marks 107, the full-screen item itself.
    EXPECT_EQ(popupMarks(), (std::vector<int32_t>{102, 103, 105, 107}));
    for (int32_t choice : {IDM_HARD, IDM_BLINK}) {
        headlessPopupChooses(choice);
        // Called for its right click, which takes the queued choice. Pumping inside the loop lets
        // each command land before the next pop-up opens.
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
    // The command still counts as handled, hence 1, even though the change of mode is refused.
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

TEST_F(MenusTest, CreditBoxIsOwnedAndHasItsSixLines) {
    ASSERT_EQ(menuCommand(IDM_CREDIT), 1);
    ASSERT_EQ(headlessMessageBoxes().size(), 1u);
    const HeadlessMessageBox& box = headlessMessageBoxes()[0];
    EXPECT_EQ(box.caption, "credit");
    EXPECT_EQ(box.flags, PLATFORM_MESSAGE_OWNED);
    const std::string text = fromCp932(box.text);
    std::vector<std::string> lines;
    size_t from = 0;
    // Each newline ends one entry, so empty lines are kept, and the text after the last newline is
    // added below. Six entries therefore mean exactly five newlines; a trailing one would show up
    // as an empty seventh.
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
        lines.push_back(text.substr(from, at - from));
    }
    lines.push_back(text.substr(from));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Tavine～");
    EXPECT_EQ(lines[1], "");
    EXPECT_FALSE(lines[2].empty());
    EXPECT_EQ(lines[3], "");
    EXPECT_FALSE(lines[4].empty());
    EXPECT_FALSE(lines[5].empty());
    EXPECT_EQ(text.back() == '\n', false);
    // The version is not part of the credit: --version tells it.
    EXPECT_EQ(text.find(TAVINE_VERSION), std::string::npos);
}

#ifdef _WIN32
std::string toCp932(const std::string& utf8) {
    const std::wstring wide = win32WidenUtf8(utf8);
    // The first call has no output buffer and only returns the number of bytes needed; the second
    // fills a string of that size. The input length is passed explicitly, so no terminating zero
    // is counted.
    const int n = WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
    WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}
#else
std::string toCp932(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string in = utf8;
    // A CP932 character takes at most two bytes, so two per UTF-8 byte cannot overflow.
    std::string out(utf8.size() * 2 + 4, '\0');
    char* inp = in.data();
    size_t inLeft = in.size();
    char* outp = out.data();
    size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}
#endif

// The records item: every opponent met with its bests over every mode and
// its last ten fights in order; names from the character lists.
TEST_F(MenusTest, RecordsItemShowsEveryOpponentWithItsTrend) {
    TempDir dir;
    // The lists pair a name with an id: ch1 is found in trchar and s0a in names. ks03 stands only
    // in kuso, so the box below must show it by its bare id.
    ASSERT_TRUE(writeArchive("ta", {{"trchar", toCp932("コタロウ,ch1,none\nハルカ,ch2,none\n")},
                                   {"names", toCp932("ミナト,s0a\n")},
                                   // Episode titles are no names: extras list entries are not used.
                                   {"kuso", toCp932("ネコ舌対決,ch1,kuso1\n昼寝のまくら,ks03,kuso6\n")}}));
    // Opens the records once, checks that exactly one more box appeared, and returns its text as
    // UTF-8.
    auto view = [&] {
        const size_t before = headlessMessageBoxes().size();
        EXPECT_EQ(menuCommand(IDM_RECORDS), 1);
        EXPECT_EQ(headlessMessageBoxes().size(), before + 1);
        const HeadlessMessageBox& box = headlessMessageBoxes().back();
        EXPECT_EQ(fromCp932(box.caption), "記録");
        EXPECT_EQ(box.flags, PLATFORM_MESSAGE_OWNED);
        return fromCp932(box.text);
    };
    EXPECT_EQ(view(), "まだ対戦の記録がありません。\n対戦を終えると、相手ごとの打鍵/分、正確率、勝敗がここに残ります。");

    RecordBook* book = recordBookCreate();
    auto add = [&](const char* who, int32_t mode, int32_t speed, int32_t accuracy, int won) {
        // Zeroed first, so fields not set here hold no stray values. Accuracy is in tenths of a
        // percent: 990 is shown as 99.0.
        FightRecord f{};
        f.keysPerMinute = speed;
        f.accuracyTenths = accuracy;
        f.won = won;
        recordBookAdd(book, who, mode, &f);
    };
    add("ch1", RECORD_MODE_STORY, 200, 950, 1);
    add("ks03", RECORD_MODE_STAFF, 180, 1000, 0);
    add("ch1", RECORD_MODE_TRAINING, 300, 990, 0);
    add("s0a", RECORD_MODE_EXTRAS, 150, 875, 1);
    add("ch1", RECORD_MODE_STORY, 250, 960, 1);
    for (int32_t i = 0; i < 10; ++i) {
        // With the earlier loss at 180, ks03 now has eleven fights. The trend keeps the last ten,
        // 100 to 109, so the 180 drops out of it but still counts as the best speed and as the one
        // loss.
        add("ks03", RECORD_MODE_STAFF, 100 + i, 900, 1);
    }
    size_t size = 0;
    const char* text = recordBookText(book, &size);
    ASSERT_TRUE(dir.write("records.txt", std::string(text, size)));
    EXPECT_EQ(view(), "コタロウ　2勝1敗　最高 300 打鍵/分　最高正確率 99.0％\n"
                      "　最近: ○200 ×300 ○250\n"
                      "ks03　10勝1敗　最高 180 打鍵/分　最高正確率 100.0％\n"
                      "　最近: ○100 ○101 ○102 ○103 ○104 ○105 ○106 ○107 ○108 ○109\n"
                      "ミナト　1勝0敗　最高 150 打鍵/分　最高正確率 87.5％\n"
                      "　最近: ○150\n"
                      "（○は勝ち、×は負け、数字は打鍵/分）");

    // Past eight opponents the rest are counted, not listed.
    for (int32_t i = 0; i < 7; ++i) {
        // Seven more make ten opponents. The eight listed are ch1, ks03, s0a and e0 to e4, which
        // leaves e5 and e6 as the two that are only counted.
        add(("e" + std::to_string(i)).c_str(), RECORD_MODE_TRAINING, 10, 10, 0);
    }
    text = recordBookText(book, &size);
    ASSERT_TRUE(dir.write("records.txt", std::string(text, size)));
    const std::string many = view();
    EXPECT_NE(many.find("e4　0勝1敗"), std::string::npos) << many;
    EXPECT_EQ(many.find("e5　"), std::string::npos) << many;
    EXPECT_NE(many.find("\nほかの 2 人の記録は records.txt にあります。\n（"), std::string::npos) << many;
    recordBookDestroy(book);

    // A damaged file is set aside when the records are opened, and the box says where.
    ASSERT_TRUE(dir.write("records.txt", "tavine records 1\nbest\n"));
    EXPECT_EQ(view(), "記録のファイル records.txt が読めなかったので、records-damaged.txt という名前で残しました。\n"
                      "新しい記録はこれから始まります。");
    // The damaged file's bytes must survive unchanged under the new name.
    EXPECT_EQ(readBytesFromFile("records-damaged.txt"), "tavine records 1\nbest\n");
}

// In full screen the bar is gone, and with it 記録: Alt with its letter opens
// it as a pop-up of its own, whose choice does what the bar's does. In a
// window the letter stays the bar's, and the right button's pop-up keeps
// exactly the three settings menus either way.
TEST_F(MenusTest, InFullScreenAltRTracksTheRecordsMenuAsAPopupOfItsOwn) {
    TempDir dir;
    const PlatformEvent altDown = event(PLATFORM_EVENT_SYSTEM_KEY_DOWN, PLATFORM_KEY_ALT);
    const PlatformEvent altUp = event(PLATFORM_EVENT_SYSTEM_KEY_UP, PLATFORM_KEY_ALT);
    auto letter = [](char c) { return event(PLATFORM_EVENT_SYSTEM_KEY_DOWN, PLATFORM_KEY_LETTER_A + (c - 'a')); };

    shellWindowProc(altDown);
    // 0 means the shell did not take the key, so it is left to the menu bar and no pop-up is
    // recorded.
    EXPECT_EQ(shellWindowProc(letter('r')), 0); // the bar opens it, as ever
    shellWindowProc(altUp);
    EXPECT_TRUE(headlessPopups().empty());

    ASSERT_EQ(menuCommand(IDM_FULLSCREEN), 1);
    ASSERT_EQ(platformMenuBarAttached(), 0);
    shellWindowProc(altDown);
    // Queued before the key is sent, because the pop-up opens and takes its choice while the shell
    // handles that key.
    headlessPopupChooses(IDM_RECORDS);
    EXPECT_EQ(shellWindowProc(letter('r')), 1);
    ASSERT_EQ(headlessPopups().size(), 1u);
    const HeadlessPopup& popup = headlessPopups()[0];
    ASSERT_NE(popup.menu, nullptr);
    std::vector<std::pair<std::string, int32_t>> entries;
    for (int32_t i = 0; i < popup.menu->childCount; ++i) {
        const PlatformMenuItem& item = popup.menu->children[i];
        EXPECT_EQ(item.children, nullptr);
        entries.push_back({fromCp932(item.text), item.command});
    }
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, int32_t>>{
                           {"対戦の記録(&R)", IDM_RECORDS}, {"苦手なキー(&K)", IDM_WEAK_KEYS}, {"苦手特訓(&T)", IDM_DRILL}}));
    EXPECT_TRUE(popup.checked.empty());
    EXPECT_EQ(popup.x, 0);
    EXPECT_EQ(popup.y, 0);
    // The choice arrives as the bar's command would.
    pump();
    ASSERT_EQ(headlessMessageBoxes().size(), 1u);
    EXPECT_EQ(fromCp932(headlessMessageBoxes()[0].caption), "記録");
    // The settings menus' letters open nothing: they are on the right button.
    for (char other : {'m', 'a', 'd', 'k'}) {
        EXPECT_EQ(shellWindowProc(letter(other)), 0) << other;
    }
    shellWindowProc(altUp);
    // Still only the pop-up from the letter r. The right click below adds the second, which is the
    // count checked at the end.
    EXPECT_EQ(headlessPopups().size(), 1u);
    popupMarks();
    EXPECT_EQ(headlessPopups().back().menu, &resourceMenu("MYPOPUP")->items[0]);

    // Back in the window the letter is the bar's again.
    shellWindowProc(altDown);
    // Alt is held, so Return switches back to the window.
    shellWindowProc(event(PLATFORM_EVENT_SYSTEM_KEY_DOWN, PLATFORM_KEY_RETURN));
    ASSERT_EQ(fullScreenOn(), 0);
    EXPECT_EQ(shellWindowProc(letter('r')), 0);
    EXPECT_EQ(headlessPopups().size(), 2u);
}

TEST_F(MenusTest, TimersStepTheWipeWhileTheCreditIsOpen) {
    Surface* source = surfaceCreate(640, 480);
    surfaceFillRect(source, 0, 0, 640, 480, 200, 0, 0);
    screen = surfaceCreate(640, 480);
    wipeStart(source, screen);
    PlatformEvent timer = event(PLATFORM_EVENT_TIMER);
    timer.timerId = WIPE_TIMER_ID;
    // The three timer events are delivered while the credit box is open, so the wipe has to
    // advance inside the menuCommand call below.
    headlessDuringNextMessageBox({timer, timer, timer});
    const size_t ticksBefore = ticks.size();
    menuCommand(IDM_CREDIT);
    EXPECT_EQ(surfaceGetChannel(screen, 0, 22, 'r'), 200); // step 1 was drawn
    EXPECT_EQ(surfaceGetChannel(screen, 0, 45, 'r'), 200); // and step 2
    EXPECT_EQ(ticks.size(), ticksBefore);                  // and no frame tick ran
    // The wipe was started with source, so it is reset before that surface is destroyed.
    wipeReset();
    surfaceDestroy(source);
}

} // namespace
