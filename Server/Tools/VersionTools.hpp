// Server/Tools/VersionTools.hpp
//
// The tools between a planned release and App Review: "vantrel_create_version" creates the App Store
// version of a marketing version on one platform or returns the one that exists (safe to repeat),
// "vantrel_list_builds" lists the recent builds with counts per processing state, and
// "vantrel_submit_for_review" runs the App Review submission over the newest valid build. Every
// argument is read (and the create tool's platform checked) before the app is resolved.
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

class CreateVersionTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

class ListBuildsTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

class SubmitForReviewTool {
public:
    static ToolDescriptor descriptor();
    // `store` holds the app's Build & Ship settings, which may leave export compliance to the user.
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments,
                           const MCPBuildConfigStore& store = MCPBuildConfigStore(),
                           const PollPacing& pacing = {});
};

}  // namespace vantrel::mcp
