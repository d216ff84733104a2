/*
 * Checks which paths readSmallFileIfExists reads, which it reports as absent and which it refuses
 * with a FileError. Each test works in its own temporary folder, and readFailure turns a refusal
 * into its reason text for comparison.
 */
#include "Foundation/SmallFile.hpp"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "support/TemporaryHome.hpp"

namespace vantrel::files {
namespace {

// A read that succeeds, or finds nothing, gives "no error", so an expected refusal that does not
// come fails the comparison.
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

    std::ofstream(folder.path() / "big.json") << std::string(101, 'x');
    // The cap is inclusive: 101 bytes are refused at a cap of 100 and read whole at 101.
    EXPECT_EQ(readFailure(folder.path() / "big.json", 100), "cannot read: it is larger than 100 bytes");
    EXPECT_EQ(readSmallFileIfExists(folder.path() / "big.json", 101)->size(), 101u);
}

}  // namespace
}  // namespace vantrel::files
