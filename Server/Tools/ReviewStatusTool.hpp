// Server/Tools/ReviewStatusTool.hpp
//
// "vantrel_review_status": an app's recent App Store versions and newest customer reviews, read at
// the same time, the latest version's rejection explained from a fixed table of the four rejection
// states, and the two App Store Connect web pages where the reviewer's own words stand. The pages
// start at VANTREL_ASC_WEB_BASE_URL (default https://appstoreconnect.apple.com) and are never fetched.
//
// Errors: the "app" argument's and the resolution's ToolError; a failed versions read fails the call
// with its error, a failed reviews read is dropped (no reviews).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

struct RejectionInfo {
    std::string state;
    std::string label;
    std::string explanation;
    std::vector<std::string> commonCauses;
    std::vector<std::string> nextSteps;
};

class ReviewStatusTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
    // The explanation of the version's state; absent without a version, a state or a rejection.
    static std::optional<RejectionInfo> classify(const ASCResource<AppStoreVersionAttributes>* version);
};

// The App Store Connect web site's address without a trailing slash.
std::string ascWebBaseURL();

}  // namespace vantrel::mcp
