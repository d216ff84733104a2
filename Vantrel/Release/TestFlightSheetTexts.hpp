// Vantrel/Release/TestFlightSheetTexts.hpp
//
// How the TestFlight sheet reads a build: its row in the build picker ("v2.1.0 (57) · Ready · " and the
// upload date) and that upload date. A timestamp in App Store Connect's form with milliseconds and a
// zone offset ("2025-03-03T10:11:12.000-08:00") shows as the medium date in the process locale and
// zone (ICU); any other text shows its first 10 characters, the date part of an ISO 8601 text.
//
// Thread-safety: free functions.
#pragma once

#include <string>

#include "Core/Records/BuildRecords.hpp"

namespace vantrel::app::TestFlightSheetTexts {

std::string buildRowLabel(const ASCBuildSummary& summary);
std::string uploadedDateText(const std::string& uploadedDate);

}  // namespace vantrel::app::TestFlightSheetTexts
