/*
 * Exercises the file helpers against real files: atomic writes, folder creation, whole-file reads,
 * capped reads of small files, and the check for a single path component. The FilesTest cases
 * share a fixture that gives each test an empty folder and a known umask, so that exact modes and
 * entry counts can be asserted. Several tests count the entries of the folder after a write, which
 * is how a leftover temporary would be noticed. The small-file tests use a folder of their own and
 * compare the reason carried by the FileError.
 */
#include "Core/Foundation/Files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/TemporaryHome.hpp"

namespace vantrel::files {
namespace {

// Uses lstat, so a symlink reports its own mode and not its target's. The mask 07777 keeps the
// set-id and sticky bits along with the permissions. A path that cannot be examined gives 0, which
// fails a comparison with any non-zero mode.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

class FilesTest : public ::testing::Test {
protected:
    // The umask belongs to the whole process, so it is pinned here and restored in TearDown, even
    // after a test that changes it. Under 022 a plain create with 0666 would give 0644, so the
    // 0600 and 0700 expected below cannot come from the umask alone.
    void SetUp() override { savedUmask_ = ::umask(022); }
    void TearDown() override { ::umask(savedUmask_); }

    // Google Test builds a new fixture for each test, so the folder starts empty and the entry
    // counts hold.
    testing::TemporaryFolder folder_;
    mode_t savedUmask_ = 0;
};

TEST_F(FilesTest, AtomicWriteCreatesTheFileAndItsFoldersWithTheirModes) {
    const auto target = folder_.path() / "a" / "b" / "state.json";
    writeFileAtomically(target, "{}\n");
    EXPECT_EQ(readFileIfExists(target), std::optional<std::string>("{}\n"));
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(modeOf(folder_.path() / "a"), 0700u);
    EXPECT_EQ(modeOf(folder_.path() / "a" / "b"), 0700u);

    writeFileAtomically(folder_.path() / "a" / "script", "#!/bin/sh\n", 0755);
    EXPECT_EQ(modeOf(folder_.path() / "a" / "script"), 0755u);
}

TEST_F(FilesTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
    const auto target = folder_.path() / "ledger.json";
    writeFileAtomically(target, std::string(100000, 'x'));
    // Gives the old file a different mode, so that the 0600 checked below can only come from the
    // second write.
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    writeFileAtomically(target, "short");
    EXPECT_EQ(readFileIfExists(target), std::optional<std::string>("short"));
    EXPECT_EQ(modeOf(target), 0600u);  // the replacement has the mode asked for
    // Empty content makes an empty file, which reads back as an empty string and not as absent.
    writeFileAtomically(target, "");
    EXPECT_EQ(readFileIfExists(target), std::optional<std::string>(""));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

// What an installer relies on to keep an assistant's own write made while it edited the file.
TEST_F(FilesTest, AtomicWriteThatIsNoLongerCurrentLeavesTheTargetAlone) {
    const auto target = folder_.path() / "config.json";
    writeFileAtomically(target, "theirs");
    // The last argument is asked whether the write is still current. On false the call returns
    // false without throwing, and the count at the end shows that nothing was left beside the
    // target.
    EXPECT_FALSE(writeFileAtomically(target, "ours", 0600, Flush::fileAndFolder, [] { return false; }));
    EXPECT_EQ(readFileIfExists(target), std::optional<std::string>("theirs"));
    EXPECT_TRUE(writeFileAtomically(target, "ours", 0600, Flush::none, [] { return true; }));
    EXPECT_EQ(readFileIfExists(target), std::optional<std::string>("ours"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST_F(FilesTest, AtomicWriteReplacesASymlinkInsteadOfWritingThroughIt) {
    const auto elsewhere = folder_.path() / "elsewhere";
    writeFileAtomically(elsewhere, "keep");
    const auto link = folder_.path() / "link";
    std::filesystem::create_symlink(elsewhere, link);
    writeFileAtomically(link, "new");
    // The old target keeps its text, and the name that was a link is now a regular file with the
    // new text.
    EXPECT_EQ(readFileIfExists(elsewhere), std::optional<std::string>("keep"));
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFileIfExists(link), std::optional<std::string>("new"));
}

TEST_F(FilesTest, FailedWriteThrowsAndKeepsTheOldFile) {
    const auto target = folder_.path() / "busy";
    std::filesystem::create_directory(target);  // a folder where the file should go
    EXPECT_THROW(writeFileAtomically(target, "x"), FileError);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);  // no temporary left behind

    writeFileAtomically(folder_.path() / "plain", "x");
    // The parent is a regular file, so the folder the write needs cannot be made, and this too is
    // a FileError.
    EXPECT_THROW(writeFileAtomically(folder_.path() / "plain" / "below", "y"), FileError);
}

TEST_F(FilesTest, CreateFoldersKeepsTheModeOfExistingFolders) {
    const auto existing = folder_.path() / "existing";
    ASSERT_EQ(::mkdir(existing.c_str(), 0755), 0);
    // mkdir applies the umask to its mode; chmod sets exactly 0755, whatever the umask is.
    ASSERT_EQ(::chmod(existing.c_str(), 0755), 0);
    createFolders(existing / "new" / "deeper");
    EXPECT_EQ(modeOf(existing), 0755u);
    EXPECT_EQ(modeOf(existing / "new"), 0700u);
    EXPECT_EQ(modeOf(existing / "new" / "deeper"), 0700u);
    createFolders(existing / "new");  // existing folders are fine
    ::umask(077);
    // With the umask at 077, a plain mkdir asking for 0750 would end up with 0700.
    createFolders(existing / "wide", 0750);
    EXPECT_EQ(modeOf(existing / "wide"), 0750u);  // the umask does not narrow the mode asked for
}

TEST_F(FilesTest, CreateFoldersRefusesAFileInTheWay) {
    writeFileAtomically(folder_.path() / "file", "x");
    try {
        createFolders(folder_.path() / "file" / "sub");
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        // The error names the component that is in the way, not the longer path that was asked
        // for.
        EXPECT_EQ(error.path(), folder_.path() / "file");
    }
}

TEST_F(FilesTest, ReadGivesAbsentOnlyWhenTheFileIsMissing) {
    EXPECT_EQ(readFileIfExists(folder_.path() / "missing"), std::nullopt);
    // A missing parent folder counts as a missing file, while a path that exists but cannot be
    // read as a file throws.
    EXPECT_EQ(readFileIfExists(folder_.path() / "missing" / "below"), std::nullopt);
    EXPECT_THROW(readFileIfExists(folder_.path()), FileError);  // a folder

    // The length keeps all four bytes: a, NUL, b and 0xFF. Without it the string would stop after
    // the a, and the test would not show that reads and writes are binary.
    const auto binary = std::string("a\0b\xFF", 4);
    writeFileAtomically(folder_.path() / "binary", binary);
    EXPECT_EQ(readFileIfExists(folder_.path() / "binary"), std::optional<std::string>(binary));

    if (::geteuid() != 0) {  // root reads anything
        const auto locked = folder_.path() / "locked";
        // Mode 0000 denies reading to the owner as well, so the file exists but cannot be opened;
        // that must not be taken for absence.
        writeFileAtomically(locked, "secret", 0000);
        EXPECT_THROW(readFileIfExists(locked), FileError);
    }
}

// One name with the two answers expected for it: with the default argument, and with false as the
// second argument.
struct ComponentCase {
    std::string name;
    bool plain;
    bool plainWithoutLeadingDot;
};

class PlainPathComponentTest : public ::testing::TestWithParam<ComponentCase> {};

TEST_P(PlainPathComponentTest, AcceptsOnlyOneComponent) {
    EXPECT_EQ(isPlainPathComponent(GetParam().name), GetParam().plain);
    // Passing false also refuses a leading dot: ".hidden" and "..." are accepted by default and
    // refused here, while "." and ".." are refused both ways.
    EXPECT_EQ(isPlainPathComponent(GetParam().name, false), GetParam().plainWithoutLeadingDot);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainPathComponentTest,
    ::testing::Values(ComponentCase{"en-US", true, true}, ComponentCase{"ship_abc.json", true, true},
                      ComponentCase{"", false, false}, ComponentCase{".", false, false},
                      ComponentCase{"..", false, false}, ComponentCase{"../x", false, false},
                      ComponentCase{"a/b", false, false}, ComponentCase{"/", false, false},
                      ComponentCase{"a/", false, false}, ComponentCase{std::string("a\0b", 3), false, false},
                      ComponentCase{".hidden", true, false}, ComponentCase{"...", true, false},
                      ComponentCase{"a\\b", true, true}, ComponentCase{"é 😀", true, true}));

// Turns the outcome into text, so a read that wrongly succeeds shows up as "no error" in the
// failed comparison.
std::string readFailure(const std::filesystem::path& path, std::size_t cap = kSmallFileLimit) {
    try {
        readSmallFileIfExists(path, cap);
    } catch (const FileError& error) {
        return error.reason();
    }
    return "no error";
}

TEST(SmallFileTest, ReadsARegularFileWholeAndAMissingOneAsAbsent) {
    testing::TemporaryFolder folder;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(folder.path() / "ledger.json") << R"({"monthlyUsed":3})";
    EXPECT_EQ(readSmallFileIfExists(folder.path() / "ledger.json"), R"({"monthlyUsed":3})");
    EXPECT_EQ(readSmallFileIfExists(folder.path() / "missing.json"), std::nullopt);
    EXPECT_EQ(readSmallFileIfExists(folder.path() / "missing" / "file.json"), std::nullopt);
}

TEST(SmallFileTest, RefusesFIFOsDevicesFoldersAndFilesPastTheCap) {
    testing::TemporaryFolder folder;
    // A FIFO with no writer used to block the open for ever; /dev/zero used to be read until memory ran out.
    const auto fifo = folder.path() / "handoff.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(readFailure(fifo), "cannot read: it is not a regular file");
    EXPECT_EQ(readFailure("/dev/zero"), "cannot read: it is not a regular file");
    EXPECT_EQ(readFailure(folder.path()), "cannot read: it is not a regular file");

    // 101 bytes are refused under a cap of 100 and read under a cap of 101, so the cap itself is
    // still allowed.
    std::ofstream(folder.path() / "big.json") << std::string(101, 'x');
    EXPECT_EQ(readFailure(folder.path() / "big.json", 100), "cannot read: it is larger than 100 bytes");
    EXPECT_EQ(readSmallFileIfExists(folder.path() / "big.json", 101)->size(), 101u);
}

}  // namespace
}  // namespace vantrel::files
