// Server/Registry/ToolOutcome.hpp
//
// The result of one tool run: a success text or an error text. The loop sends it as one text content
// item; the job worker records it as the job's result or failure.
#pragma once

#include <string>
#include <utility>

namespace vantrel::mcp {

struct ToolOutcome {
    enum class Kind { success, error };

    Kind kind = Kind::success;
    std::string text;

    static ToolOutcome success(std::string text) { return {Kind::success, std::move(text)}; }
    static ToolOutcome error(std::string text) { return {Kind::error, std::move(text)}; }
    bool isError() const noexcept { return kind == Kind::error; }
};

}  // namespace vantrel::mcp
