// The progress file "sa": reading, creating, raising only, and surviving a
// kill at any moment of a write.

#include "scenes/progress.h"

#include "platform/headless/headless.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

std::string fileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ProgressTest, AMissingFileIsCreatedHoldingZero) {
    TempDir dir;
    EXPECT_EQ(readProgress(), 0);
    EXPECT_EQ(fileBytes("sa"), std::string(1, '\0'));
}

TEST(ProgressTest, TheStoredByteIsReadUnsigned) {
    TempDir dir;
    for (int value : {0, 5, 127, 128, 255}) {
        ASSERT_TRUE(dir.write("sa", std::string(1, static_cast<char>(value))));
        EXPECT_EQ(readProgress(), value);
    }
}

TEST(ProgressTest, AnEmptyFileReadsAsNoneAndIsLeftAlone) {
    TempDir dir;
    ASSERT_TRUE(dir.write("sa", ""));
    EXPECT_EQ(readProgress(), -1);
    EXPECT_EQ(fileBytes("sa"), "");
}

TEST(ProgressTest, OnlyTheFirstByteCounts) {
    TempDir dir;
    ASSERT_TRUE(dir.write("sa", "\x04\x09"));
    EXPECT_EQ(readProgress(), 4);
}

TEST(ProgressTest, RaisingKeepsTheHigherValue) {
    struct Case {
        int stored;
        int raise;
        int after;
    };
    const Case cases[] = {{5, 3, 5}, {2, 3, 3}, {3, 3, 3}, {0, 7, 7}, {7, 8, 8}, {200, 255, 255}};
    for (const Case& c : cases) {
        TempDir dir;
        ASSERT_TRUE(dir.write("sa", std::string(1, static_cast<char>(c.stored))));
        raiseProgress(c.raise);
        EXPECT_EQ(readProgress(), c.after) << c.stored << " raised by " << c.raise;
        EXPECT_EQ(fileBytes("sa").size(), 1u);
    }
}

TEST(ProgressTest, RaisingAnEmptyOrMissingFileWritesOneByte) {
    {
        TempDir dir;
        ASSERT_TRUE(dir.write("sa", ""));
        raiseProgress(0);
        EXPECT_EQ(fileBytes("sa"), std::string(1, '\0'));
    }
    {
        TempDir dir;
        raiseProgress(6);
        EXPECT_EQ(fileBytes("sa"), "\x06");
    }
}

TEST(ProgressTest, NoScratchFileIsLeftBehind) {
    TempDir dir;
    raiseProgress(3);
    raiseProgress(4);
    EXPECT_EQ(fileBytes("sa.new"), "<missing>");
}

// A win that cannot be written is told with what is kept, never lowers what
// is kept, and is written by the next write that works, from memory.
TEST(ProgressTest, AWinThatCannotBeWrittenIsToldAndCaughtUpLater) {
    headlessReset();
    TempDir dir;
    ASSERT_TRUE(dir.write("sa", "\x02"));
    ASSERT_TRUE(std::filesystem::create_directory("sa.new"));
    ASSERT_TRUE(dir.write("sa.new/keep", "x")); // a folder in the way that nothing removes

    testing::internal::CaptureStderr();
    EXPECT_EQ(raiseProgress(4), 0);
    const std::string stderrText = testing::internal::GetCapturedStderr();
    ASSERT_EQ(headlessMessageBoxes().size(), 1u);
    const HeadlessMessageBox& box = headlessMessageBoxes()[0];
    EXPECT_EQ(box.text.rfind("Your progress up to chapter 2 is kept;\nthis win is not saved: ", 0), 0u) << box.text;
    EXPECT_NE(box.flags & PLATFORM_MESSAGE_OWNED, 0);
    EXPECT_EQ(stderrText.rfind("tavine: Your progress up to chapter 2 is kept;\ntavine: this win is not saved: ", 0), 0u)
        << stderrText;
    EXPECT_EQ(fileBytes("sa"), "\x02");
#ifndef _WIN32
    EXPECT_NE(box.text.find("in the way"), std::string::npos) << box.text;
#endif

    // A lower win while the folder is still in the way is told too, and what
    // the player won first is still what is waiting to be saved.
    EXPECT_EQ(raiseProgress(3), 0);
    EXPECT_EQ(readProgress(), 2);
    std::filesystem::remove_all("sa.new");
    EXPECT_EQ(raiseProgress(3), 1);
    EXPECT_EQ(fileBytes("sa"), "\x04");
    EXPECT_EQ(readProgress(), 4);

    // Another folder never inherits what was waiting in this one.
    ASSERT_TRUE(std::filesystem::create_directory("sa.new"));
    ASSERT_TRUE(dir.write("sa.new/keep", "x"));
    EXPECT_EQ(raiseProgress(9), 0);
    {
        TempDir other;
        ASSERT_TRUE(other.write("sa", "\x01"));
        EXPECT_EQ(readProgress(), 1);
        EXPECT_EQ(fileBytes("sa"), "\x01");
    }
    headlessReset();
}

#ifndef _WIN32
TEST(ProgressTest, AFileThatCannotBeReadIsNotReplaced) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    TempDir dir;
    ASSERT_TRUE(dir.write("sa", "\x05"));
    ASSERT_EQ(chmod("sa", 0), 0);
    EXPECT_EQ(readProgress(), 0);
    chmod("sa", 0644);
    EXPECT_EQ(fileBytes("sa"), "\x05");
}

TEST(ProgressTest, AFolderThatCannotBeWrittenLeavesProgressZero) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes every folder";
    }
    TempDir dir;
    ASSERT_EQ(chmod(".", 0555), 0);
    EXPECT_EQ(readProgress(), 0);
    raiseProgress(4);
    EXPECT_EQ(readProgress(), 0);
    chmod(".", 0755);
}

// A child raises the progress from a known start up to 255, one write after
// the other, and is killed at a random moment; after every kill "sa" must
// hold exactly one byte, the start value or one the child stored since.
TEST(ProgressTest, AKillAtAnyMomentLeavesTheOldOrTheNewValue) {
    TempDir dir;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(0, 3000); // microseconds
    int interrupted = 0;
    for (int round = 0; round < 200; ++round) {
        const int start = round % 100;
        ASSERT_TRUE(dir.write("sa", std::string(1, static_cast<char>(start))));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int value = start + 1; value <= 255; ++value) {
                raiseProgress(value);
            }
            for (;;) {
                pause();
            }
        }
        timespec wait{0, static_cast<long>(delay(random)) * 1000L};
        nanosleep(&wait, nullptr);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string bytes = fileBytes("sa");
        ASSERT_EQ(bytes.size(), 1u) << "round " << round << ": " << (bytes == "<missing>" ? "missing" : "empty");
        const int value = static_cast<uint8_t>(bytes[0]);
        ASSERT_GE(value, start) << "round " << round;
        interrupted += value < 255 ? 1 : 0;
    }
    RecordProperty("killed_before_the_last_write", interrupted);
    std::printf("killed before the last write in %d of 200 rounds\n", interrupted);
}

#else
// On Windows the writer is this test program itself, started again to run
// only the disabled test below, and ended with TerminateProcess.
TEST(ProgressTest, DISABLED_ChildRaisesTheProgressUntilKilled) {
    const char* start = std::getenv("TAVINE_PROGRESS_START");
    ASSERT_NE(start, nullptr);
    for (int value = std::atoi(start) + 1; value <= 255; ++value) {
        raiseProgress(value);
    }
    Sleep(INFINITE);
}

TEST(ProgressTest, AKillAtAnyMomentLeavesTheOldOrTheNewValue) {
    TempDir dir;
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(0, 40); // milliseconds
    int interrupted = 0;
    for (int round = 0; round < 20; ++round) {
        const int start = round * 5;
        ASSERT_TRUE(dir.write("sa", std::string(1, static_cast<char>(start))));
        SetEnvironmentVariableW(L"TAVINE_PROGRESS_START", std::to_wstring(start).c_str());
        std::wstring command = L"\"" + std::wstring(self) +
                               L"\" --gtest_also_run_disabled_tests"
                               L" --gtest_filter=ProgressTest.DISABLED_ChildRaisesTheProgressUntilKilled";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child{};
        ASSERT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                                   &startup, &child));
        Sleep(static_cast<DWORD>(delay(random)));
        TerminateProcess(child.hProcess, 9);
        WaitForSingleObject(child.hProcess, INFINITE);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        const std::string bytes = fileBytes("sa");
        ASSERT_EQ(bytes.size(), 1u) << "round " << round << ": " << (bytes == "<missing>" ? "missing" : "empty");
        const int value = static_cast<uint8_t>(bytes[0]);
        ASSERT_GE(value, start) << "round " << round;
        interrupted += value < 255 ? 1 : 0;
    }
    std::printf("killed before the last write in %d of 20 rounds\n", interrupted);
}
#endif

} // namespace
