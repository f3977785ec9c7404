// The SDL backend's message box text: the working folder put in at its mark
// as the system names it (a Japanese name, and characters Shift-JIS does not
// have, drawn as the player wrote them, never read as Shift-JIS), and lines
// too wide for the box wrapped.
#include "platform/platform.h"
#include "platform/common/text_raster.h"
#include "platform/sdl/sdl_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// "ＭＳ ゴシック" in Shift-JIS.
constexpr char GOTHIC[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";

// A folder of the given UTF-8 name to stand in while a test runs.
class InFolder {
public:
    explicit InFolder(const std::string& name) {
        char pattern[] = "/tmp/tavine-box-XXXXXX";
        base_ = mkdtemp(pattern) != nullptr ? pattern : "";
        path_ = base_ + "/" + name;
        fs::create_directories(path_);
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
    ~InFolder() {
        fs::current_path(previous_);
        std::error_code error;
        fs::remove_all(base_, error);
    }
    const std::string& path() const { return path_; }

private:
    std::string base_;
    std::string path_;
    fs::path previous_;
};

TEST(SdlMessageText, TheFolderShowsAsThePlayerWroteIt) {
    // 読み取り 専用, then one name with characters outside Shift-JIS (é, 한, 😀).
    for (const std::string& name : {std::string("\xE8\xAA\xAD\xE3\x81\xBF\xE5\x8F\x96\xE3\x82\x8A "
                                               "\xE5\xB0\x82\xE7\x94\xA8"),
                                   std::string("caf\xC3\xA9 \xED\x95\x9C \xF0\x9F\x98\x80")}) {
        InFolder folder(name);
        // "フォルダー" in Shift-JIS, the mark, then plain text on a second line.
        const std::string text = std::string("\x83t\x83H\x83\x8B\x83_\x81[ ") + PLATFORM_MESSAGE_FOLDER +
                                 " cannot be written\nsecond line";
        const std::vector<std::string> lines = sdlMessageLines(text.c_str(), nullptr, 0);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80\xE3\x83\xBC " + folder.path() +
                                " cannot be written");
        EXPECT_EQ(lines[1], "second line");
    }
}

TEST(SdlMessageText, ALineWiderThanTheBoxIsWrappedAndNothingIsLost) {
    PlatformFont* font = platformFontCreate(GOTHIC, 16, 400);
    if (font == nullptr) {
        GTEST_SKIP() << "no Japanese font";
    }
    InFolder folder("a-rather-long-folder-name/with/many/parts/" + std::string(60, 'x'));
    const std::string text = std::string("Your progress will not be saved: the folder ") + PLATFORM_MESSAGE_FOLDER +
                             " cannot be written.";
    const int32_t width = 300;
    const std::vector<std::string> lines = sdlMessageLines(text.c_str(), font, width);
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(textWidthUtf8(font, line), width) << line;
        EXPECT_FALSE(line.empty());
        joined += line;
    }
    // Every character is kept, in order; only the spaces at the breaks go.
    std::string expected = "Your progress will not be saved: the folder " + folder.path() + " cannot be written.";
    std::string squeezed;
    for (char c : expected) {
        if (c != ' ') {
            squeezed += c;
        }
    }
    std::string joinedSqueezed;
    for (char c : joined) {
        if (c != ' ') {
            joinedSqueezed += c;
        }
    }
    EXPECT_EQ(joinedSqueezed, squeezed);
    platformFontDestroy(font);
}

} // namespace
