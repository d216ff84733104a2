// Server/Tools/RespondToReviewTool.hpp
//
// "vantrel_respond_to_review": posts the developer's public reply to one customer review. The body is
// sent unchanged after its length is checked here (at most 5970 user-perceived characters); a review
// that already has a reply (an error code containing INVALID.DUPLICATE) gets a plain text pointing to
// the App Store Connect web site, since replies cannot be edited through this tool.
//
// Errors: ToolError::badArgument for missing arguments, an over-long body and a duplicate reply;
// every other App Store Connect error passes through.
#pragma once

#include "Core/Client/ASCClientProtocol.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

class RespondToReviewTool {
public:
    static constexpr std::int64_t bodyLimit = 5970;

    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

}  // namespace vantrel::mcp
