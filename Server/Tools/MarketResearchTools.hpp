// Server/Tools/MarketResearchTools.hpp
//
// Two tools over the public App Store that need no App Store Connect credentials:
// "vantrel_competitor_intel" (any app's public listing by store id, product-page link or bundle id)
// and "vantrel_discover_keywords" (a sweep of the store's search autocomplete over seed prefixes, one
// prefix at a time with a pause of 1.5 seconds). Neither stores anything.
//
// Errors: ToolError::badArgument for missing or unusable arguments and a failed sweep;
// ToolError::appNotFound when the listing cannot be looked up; a failed bundle-id lookup passes through.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Core/PublicStore/AppStoreRecords.hpp"
#include "Core/PublicStore/ITunesSearchClient.hpp"
#include "Core/Tracking/AutocompleteSweep.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

class CompetitorIntelTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ITunesSearchClient& search, const JSONValue& arguments);
    static ToolOutcome run(const JSONValue& arguments);  // over the process's shared HTTP client

    // The first path component "id" + ASCII digits, without "id"; absent otherwise.
    static std::optional<std::string> extractAppId(const std::string& url);
    static std::string makeSummary(const ITunesAppResult& app, const std::string& country);
};

class DiscoverKeywordsTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const AutocompleteSweep& sweep, const JSONValue& arguments);
    static ToolOutcome run(const JSONValue& arguments);
};

}  // namespace vantrel::mcp
