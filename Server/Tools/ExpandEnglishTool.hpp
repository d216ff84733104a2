// Server/Tools/ExpandEnglishTool.hpp
//
// "vantrel_expand_english": copies an app's en-US texts (description, keywords and promotional text of
// the editable iOS version; name and subtitle of the app info) to en-AU, en-CA and en-GB, creating
// the localizations that are missing. Stops at the first App Store Connect error; writes made before
// it stay.
#pragma once

#include "Core/Client/ASCClientProtocol.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

class ExpandEnglishTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

}  // namespace vantrel::mcp
