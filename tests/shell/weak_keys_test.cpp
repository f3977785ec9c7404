// The weak-keys view of the 記録 menu: the weakest units in their order, the
// shade bands, and the view in the window: opened by its menu command, the
// keyboard shaded from the records, its page turned and closed by keys that
// the scenes never see, the scene's picture back afterwards.

#include "shell_fixture.h"

#include "scenes/records.h"
#include "scenes/weak_keys_view.h"
#include "support/temp_dir.h"

#include <string>

namespace {

TEST(WeakUnitsTest, WeakestFirstByRateThenMissesThenOrderMet) {
    KeyTally t;
    keyTallyClear(&t);
    keyTallyAddUnit(&t, "u1", 9, 1);  // 10 %
    keyTallyAddUnit(&t, "u2", 1, 1);  // 50 %
    keyTallyAddUnit(&t, "u3", 10, 0); // never missed: not listed
    keyTallyAddUnit(&t, "u4", 2, 2);  // 50 %, more misses than u2
    keyTallyAddUnit(&t, "u5", 18, 2); // 10 %, more misses than u1
    keyTallyAddUnit(&t, "u6", 2, 1);  // 33.3 %
    keyTallyAddUnit(&t, "u7", 9, 1);  // 10 %, as u1: met later
    WeakUnit out[WEAK_UNITS_SHOWN];
    const int32_t n = weakestUnits(&t, out, WEAK_UNITS_SHOWN);
    const char* order[] = {"u4", "u2", "u6", "u5", "u1", "u7"};
    ASSERT_EQ(n, 6);
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_STREQ(out[i].unit, order[i]) << i;
    }
    EXPECT_EQ(out[2].rateTenths, 333);
    EXPECT_EQ(weakestUnits(&t, out, 2), 2);
    EXPECT_EQ(weakestUnits(nullptr, out, 2), 0);
}

TEST(WeakUnitsTest, ShadeBandsAndKeyPlaces) {
    const struct {
        KeyCount count;
        int32_t band;
    } cases[] = {
        {{0, 0}, -1}, {{10, 0}, 0}, {{999, 1}, 1}, {{49, 1}, 2}, {{19, 1}, 3}, {{9, 1}, 4}, {{4, 1}, 5}, {{0, 3}, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(weakKeyBand(&c.count), c.band) << c.count.typed << "/" << c.count.missed;
    }
    int32_t x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(weakKeyBox('1', &x, &y, &w, &h), 1);
    const int32_t top = y;
    EXPECT_EQ(weakKeyBox('a', &x, &y, &w, &h), 1);
    EXPECT_EQ(y, top + 80); // the home row is the third
    EXPECT_EQ(weakKeyBox(' ', &x, &y, &w, &h), 1);
    EXPECT_GT(w, 100);
    EXPECT_EQ(weakKeyBox('A', &x, &y, &w, &h), 0); // capitals never come as codes
    EXPECT_EQ(weakKeyBox(INPUT_ENTER, &x, &y, &w, &h), 0);
}

struct WeakKeysViewTest : ShellFixture {
    TempDir dir;

    static void expectKeyColour(int32_t code, int32_t band) {
        int32_t x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(weakKeyBox(code, &x, &y, &w, &h), 1);
        int32_t r = 0, g = 0, b = 0;
        weakKeyBandColour(band, &r, &g, &b);
        const HeadlessFrame& frame = headlessLastFrame();
        // The right edge of the key holds no text.
        EXPECT_EQ(frame.red(x + w - 3, y + h / 2), r) << static_cast<char>(code);
        EXPECT_EQ(frame.green(x + w - 3, y + h / 2), g) << static_cast<char>(code);
        EXPECT_EQ(frame.blue(x + w - 3, y + h / 2), b) << static_cast<char>(code);
    }
};

TEST_F(WeakKeysViewTest, TheMenuOpensItInTheWindowAndItsKeysNeverReachTheScenes) {
    BattleFigures figures{};
    keyTallyAddKey(&figures.keys, 'a', 9, 1);  // 10 %
    keyTallyAddKey(&figures.keys, 'k', 10, 0); // never missed
    recordFight("ch1", RECORD_MODE_STORY, &figures, 1);
    keyTallyClear(&figures.keys);
    for (int32_t i = 0; i < 9; ++i) {
        recordFight("ch1", RECORD_MODE_STORY, &figures, 1); // ten fights: 'a' is in the last ten
    }
    keyTallyAddKey(&figures.keys, 'a', 0, 5);
    recordFight("ch1", RECORD_MODE_STORY, &figures, 1); // now the first fight is out of the last ten

    ASSERT_EQ(shellCreateWindow(), 1);
    screen = surfaceCreate(640, 480);
    surfaceFillRect(screen, 0, 0, 640, 480, 10, 20, 30);
    ASSERT_EQ(weakKeysOpen(), 0);
    PlatformEvent command = event(PLATFORM_EVENT_COMMAND);
    command.command = IDM_WEAK_KEYS;
    EXPECT_EQ(shellWindowProc(command), 1);
    ASSERT_EQ(weakKeysOpen(), 1);
    platformRepaintNow();
    // All fights: 'a' 6 misses in 15 tries; 'k' clean; 'q' never asked for.
    expectKeyColour('a', 5);
    expectKeyColour('k', 0);
    expectKeyColour('q', -1);

    headlessPushKey(PLATFORM_KEY_SPACE);
    headlessPushKey(PLATFORM_KEY_ESCAPE);
    int keepTicks = 0;
    duringTick = [&] {
        if (ticks.back().request == SCENE_KEEP && ++keepTicks == 3) {
            push(PLATFORM_EVENT_CLOSE);
        }
    };
    // The frame loop's ticks go to the view: Space turns its page, Escape
    // closes it; only then do the scenes tick again.
    EXPECT_EQ(shellRunFrameLoop(), 0);
    EXPECT_EQ(weakKeysOpen(), 0);
    EXPECT_EQ(weakKeysPage(), WEAK_KEYS_PAGE_RECENT);
    EXPECT_EQ(keepTicks, 4); // three idle ticks, and the close's own
    for (const TickRecord& t : ticks) {
        EXPECT_NE(t.code, INPUT_SPACE);
        EXPECT_NE(t.code, INPUT_ESCAPE);
    }
}

TEST_F(WeakKeysViewTest, TheLastTenFightsHaveAPageOfTheirOwn) {
    BattleFigures figures{};
    keyTallyAddKey(&figures.keys, 'a', 100, 0);
    recordFight("ch1", RECORD_MODE_STORY, &figures, 1);
    keyTallyClear(&figures.keys);
    for (int32_t i = 0; i < 9; ++i) {
        recordFight("ch1", RECORD_MODE_STORY, &figures, 1);
    }
    keyTallyAddKey(&figures.keys, 'a', 1, 1);
    recordFight("ch1", RECORD_MODE_STORY, &figures, 1);

    ASSERT_EQ(shellCreateWindow(), 1);
    screen = surfaceCreate(640, 480);
    surfaceFillRect(screen, 0, 0, 640, 480, 10, 20, 30);
    openWeakKeys();
    ASSERT_EQ(weakKeysOpen(), 1);
    platformRepaintNow();
    expectKeyColour('a', 1); // 1 in 102 over all fights
    EXPECT_EQ(weakKeysTick(INPUT_SPACE), 1);
    EXPECT_EQ(weakKeysPage(), WEAK_KEYS_PAGE_RECENT);
    expectKeyColour('a', 5); // 1 in 2 over the last ten
    EXPECT_EQ(weakKeysTick('x'), 1);
    EXPECT_EQ(weakKeysTick(INPUT_DOWN), 1);
    EXPECT_EQ(weakKeysPage(), WEAK_KEYS_PAGE_ALL);
    EXPECT_EQ(weakKeysTick(INPUT_ENTER), 0);
    EXPECT_EQ(weakKeysOpen(), 0);
    EXPECT_EQ(weakKeysScreen(), nullptr);
    // The scene's picture is shown again.
    platformRepaintNow();
    const HeadlessFrame& frame = headlessLastFrame();
    EXPECT_EQ(frame.red(5, 5), 10);
    EXPECT_EQ(frame.green(300, 200), 20);
    EXPECT_EQ(frame.blue(600, 470), 30);
}

} // namespace
