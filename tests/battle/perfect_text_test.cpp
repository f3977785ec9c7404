// The "perfect" scripts of the bundled game follow a fight in which the
// player lost no hit points, misses or not (a miss only shortens the time):
// what they say must hold after such a fight, so no line praises typing
// without a single mistake.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readSource(const std::string& name) {
    std::ifstream in(std::string(TAVINE_SOURCE_DIR) + "/data/text/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PerfectTextTest, PerfectScriptsPraiseTakingNoHitNotTypingWithoutAMiss) {
    // Words that claim the player never mistyped.
    const std::vector<std::string> claims = {"打ち間違", "間違え", "ミス", "乱れ", "まちがえ"};
    int32_t scripts = 0;
    for (const char* character : {"s0a", "s0a2", "ch1", "ch2", "ch3", "ch4", "ch5", "ch6", "ch7", "ks03"}) {
        const std::string file = readSource(character);
        ASSERT_FALSE(file.empty()) << character;
        const size_t at = file.find("\n#perfect,");
        ASSERT_NE(at, std::string::npos) << character;
        const size_t from = at + 10;
        const std::string perfect = file.substr(from, file.find_first_of("\r\n", from) - from);
        if (perfect.empty()) {
            continue;
        }
        ++scripts;
        const std::string script = readSource(perfect);
        ASSERT_FALSE(script.empty()) << perfect;
        for (const std::string& claim : claims) {
            EXPECT_EQ(script.find(claim), std::string::npos) << perfect << " says " << claim;
        }
    }
    EXPECT_GT(scripts, 0);
}

} // namespace
