// tests/support/StandInCustomerReviews.hpp
//
// Customer reviews and the developer's responses to them, behind StandInMetadataWorld, from two flat
// lists of the world document:
//   "customerReviews": [{"id": "r1", "app": "100", "rating": 2, "title": "…", "body": "…",
//                        "reviewerNickname": "…", "territory": "USA",
//                        "createdDate": "2026-12-10T08:00:00Z"}]
//   "customerReviewResponses": [{"id": "resp1", "review": "r1", "responseBody": "…",
//                                "lastModifiedDate": "2026-12-11T09:00:00Z", "state": "PUBLISHED"}]
// Reads: an app's reviews (newest first unless "sort" says otherwise, "filter[territory]",
// "include=response" adding each review's response, paged as StandInPaging pages), one review, a review's
// response (null data when it has none) and one response. Writes: POST /v1/customerReviewResponses replaces
// the review's response with a new one, PENDING_PUBLISH and modified now; DELETE removes one. Unknown apps,
// reviews and responses get App Store Connect's 404; a response without a body is refused (409).
//
// Thread-safety: none; the world calls it under its lock.
#pragma once

#include <optional>

#include "Core/Foundation/JSON.hpp"
#include "tests/support/LoopbackServer.hpp"

namespace vantrel::testing {

class StandInCustomerReviews {
public:
    // The answer to `request` from and into `world`; absent for a path of another family.
    std::optional<ScriptedAnswer> answer(JSON& world, const RecordedRequest& request);

private:
    std::optional<ScriptedAnswer> read(JSON& world, const RecordedRequest& request) const;
    ScriptedAnswer respond(JSON& world, const std::string& body);
    int created_ = 0;
};

}  // namespace vantrel::testing
