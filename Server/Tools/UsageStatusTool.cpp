/*
 * Reports the current month's translation count as JSON. The count and the month name come from
 * the token ledger code, and nothing is kept between calls.
 */
#include "Server/Tools/UsageStatusTool.hpp"

#include "Core/AI/TokenLedger.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

// The schema comes from an empty argument list, matching run(), which takes no tool arguments.
ToolDescriptor UsageStatusTool::descriptor() {
    return ToolDescriptor{"vantrel_usage_status",
                          "Show this month's translate_field call count —\n"
                          "just a stat in v1.0 (no managed quota, every user\n"
                          "brings their own Anthropic key). Useful for the\n"
                          "desktop-app UI to surface \"translations this month: N\".\n"
                          "v1.1 will turn this into a budget readout once the\n"
                          "managed-AI proxy ships.\n"
                          "\n"
                          "The counter auto-resets at the calendar month\n"
                          "boundary; the on-disk file lives at\n"
                          "`~/.local/share/Pondrel/com.quenlow.pondrel/usage-ledger.json`.",
                          JSONValue(ArgumentList().schema())};
}

// The count appears twice, as a number in "monthlyUsed" for programs and inside the "summary"
// sentence for people; both come from the one reading, so they cannot disagree. "source" is fixed
// text and not derived from the ledger.
ToolOutcome UsageStatusTool::run(const std::filesystem::path& ledgerFolder) {
    const std::int64_t used = TokenLedger(ledgerFolder).currentMonthlyUsage();
    const std::string month = UsageLedgerBlob::thisMonth();
    return ToolOutcome::success(
        prettyJSON(JSON{{"month", month},
                        {"monthlyUsed", used},
                        {"source", "unlimited (v1.0)"},
                        {"summary", std::to_string(used) + " translate call(s) this month (" + month +
                                        "). v1.0 is unmetered — running on your own Anthropic key."}}));
}

// Delegates with the ledger's own default folder, so the folder overload holds all the logic and
// can be pointed at another ledger.
ToolOutcome UsageStatusTool::run() {
    return run(TokenLedger::defaultDirectory());
}

}  // namespace vantrel::mcp
