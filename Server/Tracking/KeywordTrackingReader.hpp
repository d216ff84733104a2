// Server/Tracking/KeywordTrackingReader.hpp
//
// Reads the bytes of "keyword-tracking.json" into its blob as they stream by, never holding the whole
// document as a tree: a year of hourly history is read several times faster, and in a fraction of the
// memory. The form is strict: an object with an integer "version" and an array "entries"; each entry
// an object with the strings "bundleId", "keyword", "country" and "addedAt" (a whole-second UTC time)
// and an array "snapshots"; each snapshot an object with the time "ts" and an optional integer or null
// "rank". Other members are passed over; of a member written twice, the last counts.
//
// Errors: none; absent for anything not of that form, malformed JSON included.
//
// Thread-safety: pure function.
#pragma once

#include <optional>
#include <string_view>

#include "Server/Tracking/KeywordTrackingStore.hpp"

namespace vantrel::mcp {

std::optional<KeywordTrackingBlob> readKeywordTracking(std::string_view bytes);

}  // namespace vantrel::mcp
