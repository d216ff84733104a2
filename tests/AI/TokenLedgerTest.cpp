/*
 * Tests TokenLedger, which keeps a monthly count of calls in a JSON file that several processes
 * may share. A manual clock decides the month, and tests write ledger files by hand to see how the
 * next read or record treats them. Covered are file permissions, the change of month, unreadable
 * content, a folder that can't be created and two processes recording at once.
 */
#include "Core/AI/TokenLedger.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Paths.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using testing::ManualClock;
using testing::ScopedEnvironment;
using testing::TemporaryFolder;

mode_t modeOf(const std::filesystem::path& path) {
    // Zeroed first, so a path that can't be read gives mode 0 and fails the comparison instead of
    // returning a random value.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

class TokenLedgerTest : public ::testing::Test {
protected:
    // Pins the time zone, so the expected months don't depend on the machine.
    ScopedEnvironment zone{"TZ", "UTC"};
    TemporaryFolder folder;
    // 2027-01-15 12:00:00 UTC
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(TimePoint(std::chrono::seconds(1'800'014'400)));
    // Neither folder level exists yet; the first write has to create both.
    TokenLedger ledger{folder.path() / "Pondrel" / "com.quenlow.pondrel", clock};

    void store(const std::string& text) { files::writeFileAtomically(ledger.fileURL(), text); }
    std::string stored() { return files::readFileIfExists(ledger.fileURL()).value_or("<none>"); }
};

TEST_F(TokenLedgerTest, FirstRecordCreatesAPrivateFile) {
    EXPECT_EQ(UsageLedgerBlob::thisMonth(clock->now()), "2027-01");
    // Reading a missing ledger gives 0 and creates nothing on disk.
    EXPECT_EQ(ledger.currentMonthlyUsage(), 0);
    EXPECT_FALSE(std::filesystem::exists(ledger.directory()));

    EXPECT_EQ(ledger.recordCalls(2), 2);
    EXPECT_EQ(modeOf(ledger.directory()), 0700u);
    EXPECT_EQ(modeOf(ledger.fileURL()), 0600u);
    EXPECT_EQ(stored(), "{\n  \"currentMonth\" : \"2027-01\",\n  \"monthlyUsed\" : 2,\n  \"version\" : 3\n}");
    // Recording zero calls returns the total unchanged.
    EXPECT_EQ(ledger.recordCalls(0), 2);
    EXPECT_EQ(ledger.currentMonthlyUsage(), 2);
}

TEST_F(TokenLedgerTest, LastMonthRollsOverAtOnce) {
    store(R"({"version":3,"currentMonth":"2026-12","monthlyUsed":57})");
    // The read itself writes the new month back with a count of 0; the 57 is gone before anything
    // is recorded.
    EXPECT_EQ(ledger.currentMonthlyUsage(), 0);
    EXPECT_NE(stored().find("\"currentMonth\" : \"2027-01\""), std::string::npos);
    EXPECT_NE(stored().find("\"monthlyUsed\" : 0"), std::string::npos);
    EXPECT_EQ(ledger.recordCalls(1), 1);
}

TEST_F(TokenLedgerTest, ThisMonthKeepsItsVersionUntilTheNextRollOver) {
    store(R"({"version":2,"currentMonth":"2027-01","monthlyUsed":5})");
    EXPECT_EQ(ledger.recordCalls(1), 6);
    EXPECT_NE(stored().find("\"version\" : 2"), std::string::npos);
    // 31 days after 15 January is 15 February, so the next read starts a new month and writes
    // version 3.
    clock->advance(std::chrono::hours(24 * 31));
    EXPECT_EQ(ledger.currentMonthlyUsage(), 0);
    EXPECT_NE(stored().find("\"version\" : 3"), std::string::npos);
}

TEST_F(TokenLedgerTest, MalformedFilesCountAsEmpty) {
    // Not JSON, no version, and a count stored as text. Each reads as 0, and the next record
    // starts again from 1.
    for (const std::string& bad :
         {std::string("not json"), std::string(R"({"currentMonth":"2027-01","monthlyUsed":4})"),
          std::string(R"({"version":3,"currentMonth":"2027-01","monthlyUsed":"4"})")}) {
        store(bad);
        EXPECT_EQ(ledger.currentMonthlyUsage(), 0) << bad;
        EXPECT_EQ(ledger.recordCalls(1), 1) << bad;
    }
}

TEST_F(TokenLedgerTest, UnwritableFolderThrows) {
    // A plain file stands where a folder is needed, so inner can't be created. Recording throws,
    // while reading still gives 0.
    files::writeFileAtomically(folder.path() / "blocked", "x");
    TokenLedger blocked(folder.path() / "blocked" / "inner", clock);
    EXPECT_THROW(blocked.recordCalls(1), files::FileError);
    EXPECT_EQ(blocked.currentMonthlyUsage(), 0);
}

TEST_F(TokenLedgerTest, TwoProcessesRecordingAtOnceLoseNoCall) {
    // Without the lock two server processes recording 200 calls each left 219.
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // Each child has its own copy of the ledger object and shares only the files. It leaves
        // through _exit, so it runs neither the fixture's destructors nor the remaining tests; an
        // exception becomes exit status 1.
        if (pid == 0) {
            int status = 0;
            try {
                for (int call = 0; call < 100; ++call)
                    ledger.recordCalls(1);
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    // Both children must have ended before the total is read: two times 100 calls make 200.
    for (const pid_t pid : children) {
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(ledger.currentMonthlyUsage(), 200);
}

TEST_F(TokenLedgerTest, DefaultDirectoryIsTheSharedSupportFolder) {
    // Must exist before the default directory is asked for, as the expected path lies under its
    // data folder.
    testing::TemporaryHome home;
    EXPECT_EQ(TokenLedger::defaultDirectory(), paths::sharedSupportFolder());
    EXPECT_EQ(TokenLedger::defaultDirectory(), home.dataHome() / "Pondrel" / "com.quenlow.pondrel");
}

}  // namespace
}  // namespace vantrel
