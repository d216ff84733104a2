// Server/Tools/DashboardTool.hpp
//
// "vantrel_dashboard": one app's executive summary in one document. Versions, builds and reviews are
// read at the same time (a failure of any fails the call, the others stopped and joined); then, one
// after another, the current version's phased release (a failure gives null), the app's tracked
// keywords from the server's tracking file, and yesterday's daily sales summary when a vendor number
// is known (a failure is reported inside the "sales" section).
//
// Errors: the "app" argument's and the resolution's ToolError; the three list reads' errors.
#pragma once

#include <memory>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Time.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/Tracking/KeywordTrackingStore.hpp"

namespace vantrel::mcp {

class DashboardTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments,
                           const KeywordTrackingStore& store, const Clock& clock);

    // The entry's latest rank, its movement against the last snapshot at least 30 days old, its count
    // and its last 60 snapshots.
    static JSON keywordItem(const TrackedKeywordEntry& entry, TimePoint now);
};

}  // namespace vantrel::mcp
