/*
 * Turns an App Store Connect error into text by switching on its kind and printing the payload
 * that kind carries. Strings go through debugText and optional ones through debugOptionalText,
 * while a list of API errors is built entry by entry. Quoted payloads have their control
 * characters escaped, so a line feed in a response body shows as \n instead of starting a new
 * line.
 */
#include "Server/ToolContract/ASCErrorRendering.hpp"

#include <charconv>
#include <cstdio>
#include <optional>

#include "Core/Client/ASCError.hpp"

namespace vantrel::mcp {

namespace {

// A text as a debugger shows it: quoted, with quotes, apostrophes, backslashes and control characters
// escaped.
std::string debugText(const std::string& text) {
    std::string out = "\"";
    // Unsigned, so the bytes of a multi-byte UTF-8 character stay above 0x7f and are copied as
    // they are; as negative chars they would pass the test for control characters below.
    for (const unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\'':
                out += "\\'";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\0':
                out += "\\0";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buffer[16];
                    std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

std::string debugOptionalText(const std::optional<std::string>& text) {
    // Absent and empty stay apart: nil for the first, Optional("") for the second.
    return text ? "Optional(" + debugText(*text) + ")" : "nil";
}

// Seconds with at least one decimal place: 30.0, 1.5.
std::string debugSeconds(double seconds) {
    char buffer[64];
    // to_chars gives the shortest digits that read back as the same double and ignores the locale;
    // it writes no terminator, so the end comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    std::string out(buffer, result.ptr);
    // 30 arrives as "30" and gains ".0", while 1.5 and 1e+30 stay as they are; the "n" keeps inf
    // and nan from becoming "inf.0" and "nan.0".
    if (out.find_first_of(".eEn") == std::string::npos)
        out += ".0";
    return out;
}

std::string debugAPIError(const ASCError::APIError& error) {
    return "Core.ASCError.APIError(status: " + debugOptionalText(error.status) +
           ", code: " + debugOptionalText(error.code) + ", title: " + debugOptionalText(error.title) +
           ", detail: " + debugOptionalText(error.detail) + ")";
}

}  // namespace

std::string renderASCError(const ASCError& error) {
    switch (error.kind()) {
        case ASCError::Kind::invalidPrivateKey:
            return "invalidPrivateKey(reason: " + debugText(error.text()) + ")";
        case ASCError::Kind::httpStatus:
            return "httpStatus(code: " + std::to_string(error.statusCode()) +
                   ", body: " + debugOptionalText(error.body()) + ")";
        case ASCError::Kind::apiErrors: {
            std::string list;
            for (const auto& item : error.errors()) {
                // Empty only before the first entry, since a rendered entry never is.
                if (!list.empty())
                    list += ", ";
                list += debugAPIError(item);
            }
            // A token refused for the computer's clock: the assistant reads what is really wrong.
            if (error.clockOffset())
                return "apiErrors([" + list + "]) (" + error.description() + ")";
            return "apiErrors([" + list + "])";
        }
        case ASCError::Kind::rateLimited:
            return "rateLimited(retryAfter: " +
                   (error.retryAfter() ? "Optional(" + debugSeconds(*error.retryAfter()) + ")"
                                       : std::string("nil")) +
                   ")";
        case ASCError::Kind::decodingFailed:
            return "decodingFailed(" + debugText(error.text()) + ")";
        case ASCError::Kind::networkFailure:
            return "networkFailure(" + debugText(error.text()) + ")";
        case ASCError::Kind::jwtEncodingFailed:
            return "jwtEncodingFailed";
        case ASCError::Kind::missingCredentials:
            return "missingCredentials";
        case ASCError::Kind::partialCredentials:
            return "partialCredentials";
        case ASCError::Kind::invalidResponse:
            return "invalidResponse";
        case ASCError::Kind::cancelled:
            return "cancelled";
        case ASCError::Kind::answerTooLarge:
            return "answerTooLarge(" + debugText(error.text()) + ")";
    }
    // Reached only by a value outside the kinds above; with no default label, a compiler can warn
    // when a new kind lacks a case.
    return "unknown";
}

}  // namespace vantrel::mcp
