// The program's resources: menu texts converted back from Shift-JIS must say
// exactly what the player is meant to read, with their commands; the icon and
// the title.

#include "shell/resources.h"

#include "shell/menus.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "platform/common/text_codec.h"
#else
#include <iconv.h>
#endif

#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// Turns CP932 bytes into UTF-8 so they can be compared with this file's literals. Bad input is
// recorded as a test failure, and the caller still gets a string back.
std::string fromCp932(const std::string& bytes) {
#ifdef _WIN32
    // Windows has no iconv: the code page conversion, with no character replaced.
    const std::string out = textCp932ToUtf8(bytes.data(), bytes.size());
    // These three bytes are U+FFFD in UTF-8, the mark a decoder leaves for bytes it cannot
    // convert.
    EXPECT_EQ(out.find("\xEF\xBF\xBD"), std::string::npos) << "not valid CP932";
    return out;
#else
    iconv_t cd = iconv_open("UTF-8", "CP932");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // An EXPECT does not stop the function, and ASSERT cannot be used in one that returns a value,
    // so the failed handle is turned away by hand before iconv can use it.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return {};
    }
    std::string in = bytes;
    // A UTF-8 character takes at most four bytes, so four per input byte is enough. The extra four
    // keep the buffer from being empty when the input is.
    std::vector<char> out(bytes.size() * 4 + 4);
    char* inp = in.data();
    size_t inLeft = in.size();
    char* outp = out.data();
    size_t outLeft = out.size();
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    EXPECT_NE(r, static_cast<size_t>(-1)) << "not valid CP932";
    // iconv moves outp past what it wrote, so the distance from the start is the length. After a
    // conversion error this is the part converted so far.
    return std::string(out.data(), static_cast<size_t>(outp - out.data()));
#endif
}

// One menu entry as a tree: an empty children list means a plain command, and entries that open a
// submenu carry command 0.
struct Expected {
    const char* text;
    int32_t command;
    std::vector<Expected> children;
};

// The game's three settings menus, exactly so on the bar and in the pop-up.
const std::vector<Expected> SETTINGS = {
    {"メインメニュー(&M)", 0, {{"フルスクリーン(&F)", 107, {}}, {"クレジット(&C)", 101, {}}, {"ゲームの終了", 108, {}}}},
    {"アクション(&A)", 0, {{"まばたきON/OFF(&W)", 102, {}}, {"効果音ON/OFF(&S)", 103, {}}}},
    {"難易度(&D)", 0, {{"難しい(&H)", 104, {}}, {"普通(&N)", 105, {}}, {"簡単(&E)", 106, {}}}},
};

// The bar adds one menu of its own after them: the player's records.
std::vector<Expected> barMenus() {
    // Works on a copy, because the pop-up test compares against SETTINGS without the added menu.
    std::vector<Expected> items = SETTINGS;
    items.push_back({"記録(&R)", 0,
                     {{"対戦の記録(&R)", IDM_RECORDS, {}},
                      {"苦手なキー(&K)", IDM_WEAK_KEYS, {}},
                      {"苦手特訓(&T)", IDM_DRILL, {}}}});
    return items;
}

// Walks both trees together, calling itself for submenus. The size check comes first because the
// loop indexes expected by count. A failed ASSERT leaves only the current level, so the caller
// goes on with the next sibling.
void expectItems(const PlatformMenuItem* items, int32_t count, const std::vector<Expected>& expected) {
    ASSERT_EQ(count, static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < count; ++i) {
        // Traces nest with the recursion, so a failure deep down names every menu above it.
        SCOPED_TRACE(expected[i].text);
        ASSERT_NE(items[i].text, nullptr);
        EXPECT_EQ(fromCp932(items[i].text), expected[i].text);
        EXPECT_EQ(items[i].command, expected[i].command);
        if (expected[i].children.empty()) {
            EXPECT_EQ(items[i].children, nullptr);
            EXPECT_EQ(items[i].childCount, 0);
        } else {
            ASSERT_NE(items[i].children, nullptr);
            expectItems(items[i].children, items[i].childCount, expected[i].children);
        }
    }
}

TEST(ResourcesTest, MenuBarSaysExactlyItsTexts) {
    const PlatformMenu* bar = resourceMenu("MENU_NAME");
    ASSERT_NE(bar, nullptr);
    expectItems(bar->items, bar->count, barMenus());
}

TEST(ResourcesTest, PopupHoldsTheThreeSettingsMenusOneLevelDeeper) {
    const PlatformMenu* popup = resourceMenu("MYPOPUP");
    ASSERT_NE(popup, nullptr);
    expectItems(popup->items, popup->count, {{"ダミー", 0, SETTINGS}});
}

// Full screen's pop-up for the bar's own menu: that very menu, one level deeper.
TEST(ResourcesTest, RecordsPopupHoldsTheBarsRecordsMenu) {
    const PlatformMenu* popup = resourceMenu("RECORDSPOPUP");
    ASSERT_NE(popup, nullptr);
    expectItems(popup->items, popup->count, {barMenus().back()});
}

TEST(ResourcesTest, UnknownNamesGiveNothing) {
    // Lookup is case-sensitive: the bar's own name in lower case finds nothing.
    EXPECT_EQ(resourceMenu("menu_name"), nullptr);
    EXPECT_EQ(resourceMenu(""), nullptr);
    EXPECT_EQ(resourceMenu(nullptr), nullptr);
    EXPECT_EQ(resourceIcon(201), nullptr);
}

TEST(ResourcesTest, TitleAndClass) {
    // CP932 decodes the last character to the fullwidth tilde U+FF5E. Plain Shift-JIS tables often
    // give the wave dash U+301C, which would not match.
    EXPECT_EQ(fromCp932(resourceWindowTitle()), "Tavine～");
    EXPECT_STREQ(resourceWindowClass(), "Tavine Window");
}

TEST(ResourcesTest, IconIsAKeyCapOnAClearGround) {
    const uint8_t* icon = resourceIcon(RESOURCE_ICON_ID);
    ASSERT_NE(icon, nullptr);
    // Pixels are four bytes, row after row, with alpha last. At 32 pixels a side, (16, 16) reads
    // byte (16 * 32 + 16) * 4 + 3 = 2115.
    auto alpha = [&](int32_t x, int32_t y) { return icon[(y * RESOURCE_ICON_SIZE + x) * 4 + 3]; };
    // Clear corners, an opaque cap, and more than two colours on it.
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 31), 0);
    EXPECT_EQ(alpha(16, 16), 255);
    std::vector<uint32_t> colours;
    for (int32_t i = 0; i < RESOURCE_ICON_SIZE * RESOURCE_ICON_SIZE; ++i) {
        uint32_t c;
        // Copying the bytes avoids reading a uint32_t through a pointer that may not be aligned
        // for it.
        std::memcpy(&c, icon + i * 4, 4);
        if (icon[i * 4 + 3] != 0 && std::find(colours.begin(), colours.end(), c) == colours.end()) {
            colours.push_back(c);
        }
    }
    EXPECT_GE(colours.size(), 3u);
}

} // namespace
