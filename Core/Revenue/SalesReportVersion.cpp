/*
 * Maps a report type and sub-type, whatever their letter case, to the version to request, and
 * pulls the version an API error's detail names as the latest out of its text.
 */
#include "Revenue/SalesReportVersion.hpp"

#include <regex>

#include "Foundation/Text.hpp"

namespace vantrel::SalesReportVersion {

namespace {

const std::regex& latestVersionPattern() {
    // Built on the first call and shared afterwards, since compiling a regex costs far more than a
    // search with it.
    static const std::regex pattern(R"(latest version for this report is (\d+_\d+))",
                                    std::regex::ECMAScript | std::regex::icase);
    return pattern;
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

// Errors without a detail are skipped and the first match wins: "latest version for this report is
// 1_3" gives "1_3".
std::optional<std::string> latestVersion(const std::vector<ASCError::APIError>& errors) {
    for (const auto& error : errors) {
        if (!error.detail)
            continue;
        std::smatch match;
        if (std::regex_search(*error.detail, match, latestVersionPattern()) && match[1].matched) {
            return match[1].str();
        }
    }
    return std::nullopt;
}

}  // namespace vantrel::SalesReportVersion
