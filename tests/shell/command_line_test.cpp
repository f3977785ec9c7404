// The command line: --help and --version are answered and end the program;
// the game takes no other argument, so anything else is ignored with a note
// and the game starts.

#include "shell/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Answer {
    int result;
    std::string out;
    std::string err;
};

Answer run(std::vector<std::string> args) {
    args.insert(args.begin(), "tavine");
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = startupCommandLine(static_cast<int>(args.size()), argv.data());
    Answer answer{result, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    return answer;
}

TEST(CommandLineTest, NoArgumentStartsTheGameSilently) {
    const Answer a = run({});
    EXPECT_EQ(a.result, -1);
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(a.err, "");
}

TEST(CommandLineTest, HelpAndVersionAreAnswered) {
    for (const char* option : {"--help", "-h"}) {
        const Answer a = run({option});
        EXPECT_EQ(a.result, 0) << option;
        EXPECT_EQ(a.out.rfind("Usage: tavine", 0), 0u) << option;
    }
    const Answer v = run({"--version"});
    EXPECT_EQ(v.result, 0);
    EXPECT_EQ(v.out, std::string("Tavine ") + TAVINE_VERSION + "\n");
    // Also after an argument that means nothing.
    EXPECT_EQ(run({"story.txt", "--version"}).out, v.out);
}

TEST(CommandLineTest, AnyOtherArgumentIsIgnoredAndTheGameStarts) {
    const std::vector<std::vector<std::string>> cases = {
        {"--no-such-option"}, {"-x"}, {"file.txt"}, {"--full-screen", "extra"}, {""}, {"-"}, {"--"}, {"--help=1"},
    };
    for (const auto& args : cases) {
        const Answer a = run(args);
        EXPECT_EQ(a.result, -1) << args[0];
        EXPECT_EQ(a.out, "") << args[0];
        // One line on standard error, nothing more.
        EXPECT_EQ(a.err.rfind("tavine: ", 0), 0u) << a.err;
        EXPECT_EQ(a.err.find('\n'), a.err.size() - 1) << a.err;
    }
}

} // namespace
