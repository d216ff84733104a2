/*
 * Checks a text code point by code point and throws at the first control character other than tab,
 * line feed or carriage return. The reply check runs that same scan first and then refuses a text
 * that is blank.
 */
#include "Server/ToolSupport/PublicText.hpp"

#include <cstdio>

#include "Core/Foundation/Text.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

namespace {

// General category Cc: C0, DEL and C1.
bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool isAllowedControl(char32_t c) {
    return c == '\t' || c == '\n' || c == '\r';
}

std::string codePointName(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

}  // namespace

void requirePublicText(const std::string& what, std::string_view text) {
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto leading = text::leadingCodePoint(rest);
        // Where no value was decoded, the test is skipped and the scan moves on by the reported
        // length.
        if (leading.value && isControl(*leading.value) && !isAllowedControl(*leading.value)) {
            const std::size_t before = text.size() - rest.size();
            // The position counts from 1 in graphemes, not bytes: in "é" followed by a bell, one
            // grapheme stands before the bell, so the message says character 2.
            const std::size_t position = text::graphemeCount(text.substr(0, before)) + 1;
            throw ToolError::badArgument(
                what + " holds the control character " + codePointName(*leading.value) + " at character " +
                std::to_string(position) +
                "; a public text may hold tabs and line breaks only. Nothing was sent.");
        }
        rest.remove_prefix(leading.length);
    }
}

void requireReplyText(const std::string& what, std::string_view text) {
    requirePublicText(what, text);
    if (text::trimmedWhiteSpace(text).empty())
        throw ToolError::badArgument(what + " is empty once white space is trimmed. Nothing was sent.");
}

}  // namespace vantrel::mcp
