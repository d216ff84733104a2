/*
 * Collects commits and tags as text in git's fast-import format and hands the whole stream to git
 * when import() is called. The constructor creates the repository first, because the stream and
 * the marks file are kept inside its .git folder.
 */
#include "tests/support/GitFixture.hpp"

#include <fstream>
#include <stdexcept>

#include "Core/Foundation/ProcessRunner.hpp"

namespace vantrel::testing {
namespace {

void shell(const std::string& script, const std::filesystem::path& folder) {
    const auto result = PosixProcessRunner{}.run("/bin/sh", {"-c", script}, std::nullopt, folder, {});
    // A failed command becomes an exception carrying the script and git's error output, so a
    // broken fixture stops the test at its cause.
    if (!result.succeeded)
        throw std::runtime_error("git fixture: " + script + ": " + result.stderrTail);
}

}  // namespace

GitFixture::GitFixture(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    shell("git init -q -b main .", folder_);
}

int GitFixture::commit(const std::string& message, std::int64_t time) {
    // Marks start at 1, which leaves 0 in lastCommit_ to mean that there is no parent yet.
    const int mark = ++marks_;
    const auto when = std::to_string(time) + " +0000";
    stream_ += "commit refs/heads/main\nmark :" + std::to_string(mark) + "\n";
    stream_ += "author Test Author <author@example.com> " + when + "\n";
    stream_ += "committer Test Author <author@example.com> " + when + "\n";
    // The length counts bytes, not characters: "é" in UTF-8 is announced as 2. The parent line
    // must come after this message block.
    stream_ += "data " + std::to_string(message.size()) + "\n" + message + "\n";
    // Each commit continues from the one before, also across imports.
    if (lastCommit_)
        stream_ += "from :" + std::to_string(lastCommit_) + "\n";
    lastCommit_ = mark;
    return mark;
}

void GitFixture::tag(const std::string& name, int mark, std::int64_t time) {
    stream_ += "tag " + name + "\nfrom :" + std::to_string(mark) + "\n";
    stream_ += "tagger Test Author <author@example.com> " + std::to_string(time) + " +0000\n";
    // The 4 bytes are "tag" and its newline.
    stream_ += "data 4\ntag\n\n";
}

void GitFixture::import() {
    const auto streamFile = folder_ / ".git" / "fixture-stream";
    {
        // The inner scope closes the file, so the stream is fully written before git reads it.
        std::ofstream out(streamFile, std::ios::binary);
        out << stream_ << "done\n";
    }
    // With --done, git rejects a stream that lacks the closing "done". The marks file lets a later
    // import refer to commits of an earlier one.
    shell(
        "git fast-import --quiet --done --import-marks-if-exists=.git/fixture-marks "
        "--export-marks=.git/fixture-marks < .git/fixture-stream",
        folder_);
    // Reached only on success, as shell() throws otherwise and the queue stays.
    stream_.clear();
}

}  // namespace vantrel::testing
