/*
 * Runs the usage status tool on a temporary folder and checks the JSON it reports, first with no
 * ledger file and then with one for the current month and one for an old month. writeLedger plants
 * the file, and usage runs the tool and parses its text.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Core/AI/TokenLedger.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Server/Tools/UsageStatusTool.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::mcp {
namespace {

using vantrel::testing::TemporaryFolder;

JSON usage(const TemporaryFolder& folder) {
    const ToolOutcome outcome = UsageStatusTool::run(folder.path());
    EXPECT_FALSE(outcome.isError());
    return JSON::parse(outcome.text);
}

void writeLedger(const TemporaryFolder& folder, const std::string& month, int used) {
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // the tool reads it.
    std::ofstream(folder.path() / TokenLedger::fileName)
        << JSON{{"currentMonth", month}, {"monthlyUsed", used}, {"version", 3}}.dump();
}

TEST(UsageStatusToolTest, CountsOnlyTheCurrentMonth) {
    TemporaryFolder folder;
    const std::string month = UsageLedgerBlob::thisMonth();
    const JSON none = usage(folder);
    EXPECT_EQ(none["monthlyUsed"], 0);
    EXPECT_EQ(none["month"], month);
    EXPECT_EQ(none["source"], "unlimited (v1.0)");
    EXPECT_EQ(none["summary"], "0 translate call(s) this month (" + month +
                                   "). v1.0 is unmetered — running on your own Anthropic key.");

    writeLedger(folder, month, 7);
    EXPECT_EQ(usage(folder)["monthlyUsed"], 7);

    // A ledger of another month counts as nothing used, and the run leaves the file with the
    // current month in it.
    writeLedger(folder, "1999-01", 42);
    EXPECT_EQ(usage(folder)["monthlyUsed"], 0);
    std::ifstream file(folder.path() / TokenLedger::fileName);
    EXPECT_EQ(JSON::parse(file)["currentMonth"], month);
}

}  // namespace
}  // namespace vantrel::mcp
