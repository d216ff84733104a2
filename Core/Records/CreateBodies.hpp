// Core/Records/CreateBodies.hpp
//
// The bodies of every POST the client sends: the generic create document, the JSON:API linkage
// records every relationship is made of, the relationship-only create document, the three beta
// bodies, and the attributes records of the creates (plus four patch attributes records that travel
// in ASCPatchEnvelope). Encode-only, built memberwise (designated initializers read best).
//
// Encoding (toJSON): a required field is always written, an optional field only when it holds a
// value; null is never written and "" is a value. Keys equal the field names. No record validates
// anything; encoding never fails on its own.
//
// Thread-safety: plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {

// A JSON:API resource identifier: {"type", "id"}.
struct ASCRelationshipRef {
    std::string type{};
    std::string id{};
};

// A to-one relationship: {"data": ref}. It has no null form, so no body can empty a relationship.
struct ASCRelationshipBox {
    ASCRelationshipRef data{};
};

// Seven optional to-one relationships; absent ones are left out, so none set gives {}. The keys are
// singular and the types plural ("review" holds "customerReviews").
struct ASCCreateRelationships {
    std::optional<ASCRelationshipBox> appStoreVersion{};              // "appStoreVersions"
    std::optional<ASCRelationshipBox> appInfo{};                      // "appInfos"
    std::optional<ASCRelationshipBox> appStoreVersionLocalization{};  // "appStoreVersionLocalizations"
    std::optional<ASCRelationshipBox> appScreenshotSet{};             // "appScreenshotSets"
    std::optional<ASCRelationshipBox> app{};                          // "apps"
    std::optional<ASCRelationshipBox> reviewSubmission{};             // "reviewSubmissions"
    std::optional<ASCRelationshipBox> review{};                       // "customerReviews"
};

template <class A>
struct ASCCreateResource {
    std::string type{};
    A attributes{};
    ASCCreateRelationships relationships{};
};

template <class A>
struct ASCCreateEnvelope {
    ASCCreateResource<A> data{};
};

// A create document whose resource has no "attributes" key at all.
struct ASCRelationshipOnlyCreateEnvelope {
    struct Resource {
        std::string type{};
        ASCCreateRelationships relationships{};
    };
    Resource data{};
};

// Attributes records of the creates.

struct VersionLocalizationCreateAttributes {
    std::string locale{};
    std::optional<std::string> description{};
    std::optional<std::string> keywords{};
    std::optional<std::string> promotionalText{};
    std::optional<std::string> whatsNew{};
    std::optional<std::string> supportUrl{};
    std::optional<std::string> marketingUrl{};
};

struct AppInfoLocalizationCreateAttributes {
    std::string locale{};
    std::optional<std::string> name{};
    std::optional<std::string> subtitle{};
    std::optional<std::string> privacyPolicyUrl{};
    std::optional<std::string> privacyChoicesUrl{};
    std::optional<std::string> privacyPolicyText{};
};

struct AppScreenshotSetCreateAttributes {
    std::string screenshotDisplayType{};
};

struct AppScreenshotCreateAttributes {
    std::int64_t fileSize = 0;
    std::string fileName{};
};

struct AppStoreVersionCreateAttributes {
    std::string platform{};
    std::string versionString{};
    std::optional<std::string> releaseType{};
};

struct PhasedReleaseCreateAttributes {
    std::optional<std::string> phasedReleaseState{};
};

struct CustomerReviewResponseCreateAttributes {
    std::string responseBody{};
};

struct ReviewSubmissionCreateAttributes {
    std::string platform{};
};

struct AnalyticsReportRequestCreateAttributes {
    std::string accessType{};
};

struct BetaBuildLocalizationCreateAttributes {
    std::string locale{};
    std::optional<std::string> whatsNew{};
};

// Attributes records of four patches (sent in ASCPatchEnvelope).

struct AppStoreVersionPatchAttributes {
    std::optional<std::string> releaseType{};
    std::optional<std::string> earliestReleaseDate{};  // text, passed through unchanged
};

struct AppScreenshotPatchAttributes {
    bool uploaded = false;
    std::string sourceFileChecksum{};
};

// Unlike PhasedReleaseCreateAttributes, the state is required here and always written.
struct PhasedReleasePatchAttributes {
    std::string phasedReleaseState{};
};

struct ReviewSubmissionPatchAttributes {
    bool submitted = false;
};

// App Store Connect deletes no review submission; one is withdrawn by cancelling it.
struct ReviewSubmissionCancelAttributes {
    bool canceled = true;
};

// An item App Review answered, marked as dealt with so its submission can go back to review.
struct ReviewSubmissionItemPatchAttributes {
    bool resolved = true;
};

// Beta bodies.

struct BetaBuildLocalizationCreateEnvelope {
    struct Relationships {
        ASCRelationshipBox build{};
    };
    struct Resource {
        std::string type{};
        BetaBuildLocalizationCreateAttributes attributes{};
        Relationships relationships{};
    };
    Resource data{};
};

struct BetaAppReviewSubmissionCreateEnvelope {
    struct Relationships {
        ASCRelationshipBox build{};
    };
    struct Resource {
        std::string type{};
        Relationships relationships{};
    };
    Resource data{};
};

// A to-many relationship document: "data" is an array of bare identifiers, not boxes.
struct BetaGroupAddBuildsEnvelope {
    std::vector<ASCRelationshipRef> data{};
};

JSON toJSON(const ASCRelationshipRef& ref);
JSON toJSON(const ASCRelationshipBox& box);
JSON toJSON(const ASCCreateRelationships& relationships);
JSON toJSON(const ASCRelationshipOnlyCreateEnvelope& envelope);
JSON toJSON(const VersionLocalizationCreateAttributes& attributes);
JSON toJSON(const AppInfoLocalizationCreateAttributes& attributes);
JSON toJSON(const AppScreenshotSetCreateAttributes& attributes);
JSON toJSON(const AppScreenshotCreateAttributes& attributes);
JSON toJSON(const AppStoreVersionCreateAttributes& attributes);
JSON toJSON(const PhasedReleaseCreateAttributes& attributes);
JSON toJSON(const CustomerReviewResponseCreateAttributes& attributes);
JSON toJSON(const ReviewSubmissionCreateAttributes& attributes);
JSON toJSON(const AnalyticsReportRequestCreateAttributes& attributes);
JSON toJSON(const BetaBuildLocalizationCreateAttributes& attributes);
JSON toJSON(const AppStoreVersionPatchAttributes& attributes);
JSON toJSON(const AppScreenshotPatchAttributes& attributes);
JSON toJSON(const PhasedReleasePatchAttributes& attributes);
JSON toJSON(const ReviewSubmissionPatchAttributes& attributes);
JSON toJSON(const ReviewSubmissionCancelAttributes& attributes);
JSON toJSON(const ReviewSubmissionItemPatchAttributes& attributes);
JSON toJSON(const BetaBuildLocalizationCreateEnvelope& envelope);
JSON toJSON(const BetaAppReviewSubmissionCreateEnvelope& envelope);
JSON toJSON(const BetaGroupAddBuildsEnvelope& envelope);

template <class A>
JSON toJSON(const ASCCreateResource<A>& resource) {
    JSON json = JSON::object();
    json["type"] = resource.type;
    json["attributes"] = toJSON(resource.attributes);
    json["relationships"] = toJSON(resource.relationships);
    return json;
}

template <class A>
JSON toJSON(const ASCCreateEnvelope<A>& envelope) {
    JSON json = JSON::object();
    json["data"] = toJSON(envelope.data);
    return json;
}

}  // namespace vantrel
