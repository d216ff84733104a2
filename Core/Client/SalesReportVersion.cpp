#include "Core/Client/SalesReportVersion.hpp"

#include <string_view>

#include "Core/Foundation/Text.hpp"

namespace vantrel::SalesReportVersion {

namespace {

constexpr std::string_view kPhrase = "latest version for this report is ";
// A version part longer than this is no version; it also bounds the work on a hostile detail.
constexpr std::size_t kMaxDigits = 9;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool phraseAt(std::string_view text, std::size_t position) {
    if (text.size() - position < kPhrase.size())
        return false;
    for (std::size_t i = 0; i < kPhrase.size(); ++i) {
        if (lower(text[position + i]) != kPhrase[i])
            return false;
    }
    return true;
}

// Length of the run of digits at `position`, or 0 when it is longer than kMaxDigits.
std::size_t digitsAt(std::string_view text, std::size_t position) {
    std::size_t length = 0;
    while (position + length < text.size() && isDigit(text[position + length])) {
        if (++length > kMaxDigits)
            return 0;
    }
    return length;
}

// The version after the first occurrence of the phrase that is followed by digits, "_" and digits.
// A hand scan: std::regex recurses once per character and a long run of digits overflows the stack.
std::optional<std::string> versionIn(std::string_view text) {
    for (std::size_t position = 0; position < text.size(); ++position) {
        if (!phraseAt(text, position))
            continue;
        const std::size_t major = position + kPhrase.size();
        const std::size_t majorLength = digitsAt(text, major);
        const std::size_t underscore = major + majorLength;
        if (majorLength == 0 || underscore >= text.size() || text[underscore] != '_')
            continue;
        const std::size_t minorLength = digitsAt(text, underscore + 1);
        if (minorLength == 0)
            continue;
        return std::string(text.substr(major, majorLength + 1 + minorLength));
    }
    return std::nullopt;
}

}  // namespace

std::string current(const std::string& reportType, const std::string& reportSubType) {
    const std::string type = text::uppercased(reportType);
    if (type == "SUBSCRIPTION" || type == "SUBSCRIPTION_EVENT" || type == "SUBSCRIBER")
        return "1_4";
    if (type == "INSTALLS") {
        const std::string subType = text::uppercased(reportSubType);
        return subType == "SUMMARY" || subType == "DETAILED" ? "1_2" : "1_1";
    }
    return "1_0";
}

std::optional<std::string> latestVersion(const std::vector<ASCError::APIError>& errors) {
    for (const auto& error : errors) {
        if (!error.detail)
            continue;
        if (auto version = versionIn(*error.detail))
            return version;
    }
    return std::nullopt;
}

}  // namespace vantrel::SalesReportVersion
