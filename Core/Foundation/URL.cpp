/*
 * Percent-encodes text byte by byte for use in addresses, and decodes such escapes again.
 * encodeQuery and encodeSegment both rest on encodeQueryComponent, so a path segment and a query
 * value follow the same escaping rule, apart from segments made only of dots. No state is shared
 * between calls.
 */
#include "Core/Foundation/URL.hpp"

namespace vantrel::url {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// The high four bits pick the first digit and the low four the second, so "/" (0x2F) becomes
// "%2F". The unsigned parameter keeps the shift in the range 0 to 15 for bytes above 0x7F.
void appendEscaped(std::string& out, unsigned char c) {
    static constexpr char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 0x0F];
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string encodeQueryComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            appendEscaped(out, c);
        }
    }
    return out;
}

std::string encodeSegment(std::string_view text) {
    // A lone "." or ".." would be removed or climb a level when the address is normalised.
    if (text == "." || text == "..") {
        std::string out;
        for (unsigned char c : text)
            appendEscaped(out, c);
        return out;
    }
    return encodeQueryComponent(text);
}

std::string encodeQuery(const QueryItems& items) {
    std::string out;
    // Escaping turns "&" and "=" inside a name or value into "%26" and "%3D", so the bare ones
    // added here are purely separators.
    for (const auto& [name, value] : items) {
        if (!out.empty())
            out += '&';
        out += encodeQueryComponent(name);
        out += '=';
        out += encodeQueryComponent(value);
    }
    return out;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%41" has size 3 and passes at index 0, while a
        // trailing "%4" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                // Skips the two digits, so output is never decoded twice: "%2541" gives "%41", not
                // "A".
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace vantrel::url
