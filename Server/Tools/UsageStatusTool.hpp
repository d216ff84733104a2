// Server/Tools/UsageStatusTool.hpp
//
// "vantrel_usage_status": this month's count of AI translation calls from the shared usage ledger. A
// statistic only, no quota; a missing or damaged ledger reads as 0. Never fails.
#pragma once

#include <filesystem>

#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

class UsageStatusTool {
public:
    static ToolDescriptor descriptor();
    // The ledger in `ledgerFolder`, by default the one the translate tool counts into.
    static ToolOutcome run(const std::filesystem::path& ledgerFolder);
    static ToolOutcome run();
};

}  // namespace vantrel::mcp
