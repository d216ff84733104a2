// Vantrel/Release/ReviewNotificationTexts.hpp
//
// How a review-state change is worded and keyed. The transition key ("<APP UUID IN UPPER CASE>|IOS|
// 1.1|IN_REVIEW"; the old state is not part of it) names a transition of one review cycle across
// runs; its version key is the part before the last "|". The title is "<app> <version> · <phrase>";
// the phrase and the body go by the new state exactly, any state without an entry reading as its words
// in lower case. Apple's three rejections are urgent; a version the developer took out of review
// (DEVELOPER_REJECTED) is told as that, with no word of a verdict, at normal urgency.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

#include "Vantrel/Release/ReviewTransitions.hpp"

namespace vantrel::app::ReviewNotificationTexts {

std::string transitionKey(const ReviewTransitions::Change& change);
std::string versionKey(const ReviewTransitions::Change& change);
// Whether a stored transition key belongs to the version with this version key.
bool isOfVersion(std::string_view key, std::string_view version);
std::string statePhrase(std::string_view state);
std::string title(const ReviewTransitions::Change& change);
std::string body(const ReviewTransitions::Change& change);
bool isRejection(std::string_view state);

}  // namespace vantrel::app::ReviewNotificationTexts
