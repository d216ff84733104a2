// Server/Tools/ToolError.hpp
//
// The tools' own failure: bad input and selection problems. Tools throw it; the registry turns it
// into an error outcome whose text is description().
#pragma once

#include <exception>
#include <string>

namespace vantrel::mcp {

class ToolError : public std::exception {
public:
    enum class Kind { badArgument, appNotFound, missingSource, noEditableVersion };

    static ToolError badArgument(std::string text) { return ToolError(Kind::badArgument, std::move(text)); }
    static ToolError appNotFound(std::string query) { return ToolError(Kind::appNotFound, std::move(query)); }
    static ToolError missingSource(std::string text) {
        return ToolError(Kind::missingSource, std::move(text));
    }
    static ToolError noEditableVersion() { return ToolError(Kind::noEditableVersion, {}); }

    Kind kind() const noexcept { return kind_; }
    const std::string& payload() const noexcept { return payload_; }
    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    ToolError(Kind kind, std::string payload);

    Kind kind_;
    std::string payload_;
    std::string description_;
};

}  // namespace vantrel::mcp
