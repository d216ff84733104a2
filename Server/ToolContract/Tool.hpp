// Server/ToolContract/Tool.hpp
//
// What every tool is made of, below the tools, the job worker and the registry alike: the descriptor
// "tools/list" announces, the call a tool is given, the outcome it answers with, and ToolError, the
// tools' own failure (bad input, selection problems, a result that cannot be encoded). Tools throw
// ToolError; the registry turns it into an error outcome whose text is description().
//
// Thread-safety: values only.
#pragma once

#include <exception>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "Server/Foundation/JSONValue.hpp"

namespace vantrel {
class ASCClient;
class ClaudeClient;
}  // namespace vantrel

namespace vantrel::mcp {

struct ToolDescriptor {
    std::string name;
    std::string description;
    JSONValue inputSchema;
};

struct ToolCall {
    const JSONValue& arguments;
    std::shared_ptr<ASCClient> client;     // set for every tool given the client
    std::shared_ptr<ClaudeClient> claude;  // set for the tool given the AI client
    std::string model;                     // the AI model identifier, with `claude`
    // Requested when the caller gives up on the call; `client` already stops with it, a tool that
    // waits or polls on its own stops there too.
    std::stop_token stop;
};

// The result of one tool run: a success text or an error text. The loop sends it as one text content
// item; the job worker records it as the job's result or failure.
struct ToolOutcome {
    enum class Kind { success, error };

    Kind kind = Kind::success;
    std::string text;

    static ToolOutcome success(std::string text) { return {Kind::success, std::move(text)}; }
    static ToolOutcome error(std::string text) { return {Kind::error, std::move(text)}; }
    bool isError() const noexcept { return kind == Kind::error; }
};

// What an error text quotes of an argument the caller gave: the whole text when short, else its start
// and "…", so no refusal is ever as long as what it refuses.
std::string argumentExcerpt(std::string_view argument);

class ToolError : public std::exception {
public:
    enum class Kind { badArgument, appNotFound, missingSource, noEditableVersion, unencodableResult };

    static ToolError badArgument(std::string text) { return ToolError(Kind::badArgument, std::move(text)); }
    // The description quotes the query's argumentExcerpt; the payload keeps it whole.
    static ToolError appNotFound(std::string query) { return ToolError(Kind::appNotFound, std::move(query)); }
    static ToolError missingSource(std::string text) {
        return ToolError(Kind::missingSource, std::move(text));
    }
    static ToolError noEditableVersion() { return ToolError(Kind::noEditableVersion, {}); }
    // `why` is the encoder's reason ("string is not valid UTF-8").
    static ToolError unencodableResult(std::string why) {
        return ToolError(Kind::unencodableResult, std::move(why));
    }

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
