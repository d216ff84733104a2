// Server/Tools/TestFlightTools.hpp
//
// The TestFlight tools: "vantrel_list_beta_groups" lists an app's beta groups (read-only) and
// "vantrel_submit_for_beta_review" sends one build to testers through the TestFlight submission.
// Every argument is read before the app is resolved.
//
// Errors: ToolError (arguments, unknown app, the submission's own texts); App Store Connect errors
// unchanged.
#pragma once

#include "Core/Build/MCPBuildConfigStore.hpp"
#include "Core/Client/ASCClientProtocol.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/Release/SubmissionSteps.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

class ListBetaGroupsTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

class SubmitForBetaReviewTool {
public:
    static ToolDescriptor descriptor();
    // `store` holds the app's Build & Ship settings, which may leave export compliance to the user.
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments,
                           const MCPBuildConfigStore& store = MCPBuildConfigStore(),
                           const PollPacing& pacing = {});
};

}  // namespace vantrel::mcp
