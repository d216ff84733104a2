#include "Core/Foundation/DetachedLauncher.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits (bounded at a minute, for a loaded machine) for a detached program to write its last line.
std::string awaitLine(const fs::path& path) {
    for (int i = 0; i < 2400; ++i) {
        const std::string text = contents(path);
        if (text.find("done") != std::string::npos)
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return contents(path);
}

TEST(DetachedLauncherTest, TheProgramRunsInASessionOfItsOwnWithOnlyItsErrorLog) {
    testing::TemporaryFolder folder;
    const fs::path log = folder.path() / "error.log";
    // Prints its session, the descriptors it holds and whether standard output is /dev/null.
    const std::string script =
        "set -- $(cat /proc/$$/stat); echo \"session $6\" >&2; "
        "echo \"fds $(ls /proc/self/fd | sort -n | tr '\\n' ' ')\" >&2; "
        "echo \"out $(readlink /proc/$$/fd/1)\" >&2; echo \"args $0 $1\" >&2; echo done >&2";
    defaultDetachedLauncher().launch("/bin/bash", {"-c", script, "first"}, log);

    const std::string text = awaitLine(log);
    EXPECT_NE(text.find("session "), std::string::npos) << text;
    EXPECT_EQ(text.find("session " + std::to_string(::getsid(0)) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("out /dev/null"), std::string::npos) << text;
    EXPECT_NE(text.find("args first"), std::string::npos) << text;
    // What ls holds: its input, the pipe of the substitution, the log, and 3 on the folder it lists.
    EXPECT_NE(text.find("fds 0 1 2 3 \n"), std::string::npos) << text;
    struct stat info {};
    ASSERT_EQ(::stat(log.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(DetachedLauncherTest, AProgramThatCannotStartIsAnErrorOfItsStep) {
    testing::TemporaryFolder folder;
    const fs::path plainFile = folder.path() / "not-a-program";
    std::ofstream(plainFile) << "data";
    ::chmod(plainFile.c_str(), 0644);
    const struct {
        fs::path program;
        std::optional<fs::path> log;
        DetachedLaunchError::Step step;
        int error;
    } cases[] = {
        {folder.path() / "missing", std::nullopt, DetachedLaunchError::Step::exec, ENOENT},
        {plainFile, std::nullopt, DetachedLaunchError::Step::exec, EACCES},
        {"", std::nullopt, DetachedLaunchError::Step::exec, ENOENT},
        // A path through a file: fails as root too.
        {"/bin/true", plainFile / "error.log", DetachedLaunchError::Step::errorLog, ENOTDIR},
    };
    for (const auto& row : cases) {
        try {
            defaultDetachedLauncher().launch(row.program, {}, row.log);
            ADD_FAILURE() << row.program << " started";
        } catch (const DetachedLaunchError& error) {
            EXPECT_EQ(error.step(), row.step) << row.program;
            EXPECT_EQ(error.error(), row.error) << row.program << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace vantrel
