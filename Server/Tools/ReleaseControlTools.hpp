// Server/Tools/ReleaseControlTools.hpp
//
// The last stretch after App Review: "vantrel_release_now" releases the first version of the platform
// waiting in PENDING_DEVELOPER_RELEASE, "vantrel_set_release_strategy" sets the editable version's
// release type and creates or removes its phased release to match, and
// "vantrel_phased_release_control" reads or changes a phased rollout. The control tool's changes
// (pause, resume, release to all, cancel) go to the first version whose rollout is ACTIVE or PAUSED,
// so an INACTIVE rollout prepared on a newer version never hides the running one; without a running
// one they go to the first version that has a phased release, as "status" does.
//
// Errors: ToolError::badArgument with the texts the user reads, raised before the first change;
// App Store Connect errors unchanged (a later failure leaves earlier changes in place).
#pragma once

#include "Core/Client/ASCClientProtocol.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

class ReleaseNowTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

class SetReleaseStrategyTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

class PhasedReleaseControlTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

}  // namespace vantrel::mcp
