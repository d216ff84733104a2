// Core/Client/SalesReportVersion.hpp
//
// The report version a sales-report request names: the default for a report type and subtype, and
// the version App Store Connect asks for when it refuses a stale one (read from the details of its
// error answer, "The latest version for this report is 1_3", the phrase in any letter case). Each part
// of a version is 1 to 9 digits; a longer run is no version. Never fails; work is linear in the details.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Core/Client/ASCError.hpp"

namespace vantrel::SalesReportVersion {

// "1_4" for subscription reports, "1_2" or "1_1" for installs, "1_0" for everything else.
std::string current(const std::string& reportType, const std::string& reportSubType);

// The version named by the first error whose detail matches, in list order; absent when none does.
std::optional<std::string> latestVersion(const std::vector<ASCError::APIError>& errors);

}  // namespace vantrel::SalesReportVersion
