// A message naming the working folder by the platform's mark: the box shows
// the folder's own path there (the headless backend records it so).
#include "platform/headless/headless.h"
#include "platform/platform.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageFolderTest, TheMarkBecomesTheWorkingFolder) {
    headlessReset();
    TempDir dir;
    const std::string folder = platformWorkingFolder();
    ASSERT_FALSE(folder.empty());
    const std::string text = std::string("the folder ") + PLATFORM_MESSAGE_FOLDER + "\ncannot be written";
    platformMessageBox(text.c_str(), "Tavine", PLATFORM_MESSAGE_WARNING);
    ASSERT_EQ(headlessMessageBoxes().size(), 1u);
    EXPECT_EQ(headlessMessageBoxes()[0].text, "the folder " + folder + "\ncannot be written");
}

} // namespace
