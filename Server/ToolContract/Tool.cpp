/*
 * Builds the text of a tool error once, at construction, so that description() and what() only
 * hand out the stored string.
 */
#include "Server/ToolContract/Tool.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel::mcp {

std::string argumentExcerpt(std::string_view argument) {
    static constexpr std::size_t kCharacters = 80;
    return text::abbreviated(argument, kCharacters);
}

// The switch reads payload_, because the parameter has been moved from by then.
ToolError::ToolError(Kind kind, std::string payload) : kind_(kind), payload_(std::move(payload)) {
    switch (kind_) {
        case Kind::badArgument:
            description_ = "Invalid argument: " + payload_;
            break;
        case Kind::appNotFound:
            description_ = "Could not find an ASC app matching '" + argumentExcerpt(payload_) + "'.";
            break;
        case Kind::missingSource:
            description_ = "Source locale unavailable: " + payload_;
            break;
        case Kind::noEditableVersion:
            // This kind is created with an empty payload, so the text stands alone.
            description_ = "No editable App Store version for this app — there's nothing to read or write.";
            break;
        case Kind::unencodableResult:
            description_ = "The result could not be encoded as JSON: " + payload_ + ".";
            break;
    }
}

}  // namespace vantrel::mcp
