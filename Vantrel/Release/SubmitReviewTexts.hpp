// Vantrel/Release/SubmitReviewTexts.hpp
//
// The review submission sheet's own rules and texts: the notice about unpushed edits, the "Build"
// tile's value, the progress line while the controller submits, and the test of a failure message
// that points at a missing build.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "Vantrel/Foundation/OperationStatus.hpp"

namespace vantrel::app::SubmitReviewTexts {

// "1 local change hasn't been pushed. …", "2 local changes haven't been pushed. …".
std::string unpushedNotice(std::size_t pending);
// "attached", "missing", or while not known "checking…", or "check failed" after a failed check.
std::string buildValue(std::optional<bool> ready, bool checkFailed = false);
// "completed/total · message" while the status is pushing; else empty.
std::string progressText(const OperationStatus& status);
// Whether the lower-cased message names a missing or invalid build.
bool messageSuggestsMissingBuild(const std::string& message);

}  // namespace vantrel::app::SubmitReviewTexts
