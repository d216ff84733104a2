// Server/Tools/KeywordTrackingTools.hpp
//
// The tools over the server's keyword tracking file: "vantrel_track_keyword" (add keywords of an app
// and storefront, by default with a first rank probe), "vantrel_untrack_keyword" (drop one entry with
// its history), "vantrel_list_tracked_keywords" (entries with latest rank, optionally the history)
// and "vantrel_refresh_tracked_ranks" (probe every selected entry and append one snapshot each), plus
// the one-shot "vantrel_keyword_rank". Ranks come from the public store search, the first 200 results.
//
// A failed probe stores no snapshot: its row has "rank": null and "error": "rank check failed: ...",
// so a failure is never recorded as "not in the top 200". The refresh probes without the file's
// lock, then appends each snapshot under the lock to the entry as the file holds it by then.
//
// Errors: argument and resolution ToolErrors; KeywordTrackingStoreError when the file cannot be
// written; App Store Connect errors pass through.
#pragma once

#include <memory>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/PublicStore/ITunesSearchClient.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/Tracking/KeywordTrackingStore.hpp"

namespace vantrel::mcp {

// What the keyword tools work with: the tracking file, the public search and the time of snapshots.
struct KeywordToolContext {
    KeywordTrackingStore store;
    std::shared_ptr<const ITunesSearchClient> search;
    std::shared_ptr<const Clock> clock;

    // The default file, the public search over the process's shared HTTP client, the system clock.
    static KeywordToolContext standard();
};

class KeywordRankTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const KeywordToolContext& context, const ASCClientProtocol& client,
                           const JSONValue& arguments);
};

class TrackKeywordTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const KeywordToolContext& context, const ASCClientProtocol& client,
                           const JSONValue& arguments);
};

class UntrackKeywordTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const KeywordToolContext& context, const ASCClientProtocol& client,
                           const JSONValue& arguments);
};

class ListTrackedKeywordsTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const KeywordToolContext& context, const ASCClientProtocol& client,
                           const JSONValue& arguments);
};

class RefreshTrackedRanksTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const KeywordToolContext& context, const ASCClientProtocol& client,
                           const JSONValue& arguments);
};

}  // namespace vantrel::mcp
