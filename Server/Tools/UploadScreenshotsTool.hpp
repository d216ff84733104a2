// Server/Tools/UploadScreenshotsTool.hpp
//
// "vantrel_upload_screenshots": uploads local PNG and JPEG files as screenshots of the app's editable
// version, for any number of locale and display-type groups, through the shared screenshot pusher.
// The tool checks the request and each file first; problems confined to one set or file are reported
// in the result, progress goes to the server log. A replace deletes a set's earlier screenshots only
// after its new ones arrived (see ScreenshotPusher); a call that deleted screenshots and uploaded none
// answers an error naming them. A stop ends the push at its next step.
#pragma once

#include <stop_token>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

class UploadScreenshotsTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments,
                           std::stop_token stop = {});
};

}  // namespace vantrel::mcp
