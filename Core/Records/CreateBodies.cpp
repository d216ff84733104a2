/*
 * Turns the create records, the beta bodies and seven patch attributes records into JSON trees,
 * working from the inside out. An identifier is wrapped in a box, boxes are gathered under
 * relationship names, and these join the type and any attributes in a resource that ends up under
 * "data". The attributes overloads return only the inner object; the envelope templates in the
 * headers pick them by overload on the record type and add the wrapping. Nothing is shared between
 * calls, and the records are only read.
 */
#include "Core/Records/CreateBodies.hpp"

namespace vantrel {

namespace {

// Adds the box under `key` when it holds a value. Testing first keeps the key of an absent
// relationship out of the object, so the body never mentions it.
void putBox(JSON& object, const char* key, const std::optional<ASCRelationshipBox>& box) {
    if (box)
        object[key] = toJSON(*box);
}

}  // namespace

JSON toJSON(const ASCRelationshipRef& ref) {
    return JSON{{"type", ref.type}, {"id", ref.id}};
}

// The "data" level is what separates a to-one relationship from the bare identifier the overload
// above returns: {"data": {"type": "apps", "id": "1"}}.
JSON toJSON(const ASCRelationshipBox& box) {
    return JSON{{"data", toJSON(box.data)}};
}

// With only `app` set to type "apps" and id "1", the result is {"app": {"data": {"type": "apps",
// "id": "1"}}}. The key comes from here and the type from the caller; nothing checks that they
// agree.
JSON toJSON(const ASCCreateRelationships& relationships) {
    JSON json = JSON::object();
    putBox(json, "appStoreVersion", relationships.appStoreVersion);
    putBox(json, "appInfo", relationships.appInfo);
    putBox(json, "appStoreVersionLocalization", relationships.appStoreVersionLocalization);
    putBox(json, "appScreenshotSet", relationships.appScreenshotSet);
    putBox(json, "app", relationships.app);
    putBox(json, "reviewSubmission", relationships.reviewSubmission);
    putBox(json, "review", relationships.review);
    return json;
}

// Built by hand, not through ASCCreateResource, because that template always writes "attributes".
// "relationships" is written even when no box is set, then as {}.
JSON toJSON(const ASCRelationshipOnlyCreateEnvelope& envelope) {
    JSON resource = JSON::object();
    resource["type"] = envelope.data.type;
    resource["relationships"] = toJSON(envelope.data.relationships);
    return JSON{{"data", resource}};
}

// Only `locale` is unconditional. An optional text holding "" is still sent, so a caller must
// leave it absent to omit the key.
JSON toJSON(const VersionLocalizationCreateAttributes& attributes) {
    JSON json = JSON::object();
    json["locale"] = attributes.locale;
    putIfPresent(json, "description", attributes.description);
    putIfPresent(json, "keywords", attributes.keywords);
    putIfPresent(json, "promotionalText", attributes.promotionalText);
    putIfPresent(json, "whatsNew", attributes.whatsNew);
    putIfPresent(json, "supportUrl", attributes.supportUrl);
    putIfPresent(json, "marketingUrl", attributes.marketingUrl);
    return json;
}

JSON toJSON(const AppInfoLocalizationCreateAttributes& attributes) {
    JSON json = JSON::object();
    json["locale"] = attributes.locale;
    putIfPresent(json, "name", attributes.name);
    putIfPresent(json, "subtitle", attributes.subtitle);
    putIfPresent(json, "privacyPolicyUrl", attributes.privacyPolicyUrl);
    putIfPresent(json, "privacyChoicesUrl", attributes.privacyChoicesUrl);
    putIfPresent(json, "privacyPolicyText", attributes.privacyPolicyText);
    return json;
}

JSON toJSON(const AppScreenshotSetCreateAttributes& attributes) {
    return JSON{{"screenshotDisplayType", attributes.screenshotDisplayType}};
}

// Both values go out as they stand, so a record left at its defaults sends a size of 0 and an
// empty name.
JSON toJSON(const AppScreenshotCreateAttributes& attributes) {
    JSON json = JSON::object();
    json["fileSize"] = attributes.fileSize;
    json["fileName"] = attributes.fileName;
    return json;
}

JSON toJSON(const AppStoreVersionCreateAttributes& attributes) {
    JSON json = JSON::object();
    json["platform"] = attributes.platform;
    json["versionString"] = attributes.versionString;
    putIfPresent(json, "releaseType", attributes.releaseType);
    return json;
}

// Starting from an explicit object matters here, as the only field is optional: without a state
// the result is {}, still an object for the envelope's "attributes".
JSON toJSON(const PhasedReleaseCreateAttributes& attributes) {
    JSON json = JSON::object();
    putIfPresent(json, "phasedReleaseState", attributes.phasedReleaseState);
    return json;
}

JSON toJSON(const CustomerReviewResponseCreateAttributes& attributes) {
    return JSON{{"responseBody", attributes.responseBody}};
}

JSON toJSON(const ReviewSubmissionCreateAttributes& attributes) {
    return JSON{{"platform", attributes.platform}};
}

JSON toJSON(const AnalyticsReportRequestCreateAttributes& attributes) {
    return JSON{{"accessType", attributes.accessType}};
}

JSON toJSON(const BetaBuildLocalizationCreateAttributes& attributes) {
    JSON json = JSON::object();
    json["locale"] = attributes.locale;
    putIfPresent(json, "whatsNew", attributes.whatsNew);
    return json;
}

// Every field is optional, so setting just `releaseType` sends that key alone, and setting neither
// gives {}.
JSON toJSON(const AppStoreVersionPatchAttributes& attributes) {
    JSON json = JSON::object();
    putIfPresent(json, "releaseType", attributes.releaseType);
    putIfPresent(json, "earliestReleaseDate", attributes.earliestReleaseDate);
    return json;
}

// Both keys are written together every time; a default record sends false and an empty checksum.
JSON toJSON(const AppScreenshotPatchAttributes& attributes) {
    JSON json = JSON::object();
    json["uploaded"] = attributes.uploaded;
    json["sourceFileChecksum"] = attributes.sourceFileChecksum;
    return json;
}

JSON toJSON(const PhasedReleasePatchAttributes& attributes) {
    return JSON{{"phasedReleaseState", attributes.phasedReleaseState}};
}

// The flag defaults to false and is written regardless, so a caller that means to submit has to
// set it.
JSON toJSON(const ReviewSubmissionPatchAttributes& attributes) {
    return JSON{{"submitted", attributes.submitted}};
}

// Here the default is true, so a default-built record already asks for the cancellation.
JSON toJSON(const ReviewSubmissionCancelAttributes& attributes) {
    return JSON{{"canceled", attributes.canceled}};
}

JSON toJSON(const ReviewSubmissionItemPatchAttributes& attributes) {
    return JSON{{"resolved", attributes.resolved}};
}

// The build relationship is a plain box, not an optional one, so it is written even if its type
// and id were never filled in.
JSON toJSON(const BetaBuildLocalizationCreateEnvelope& envelope) {
    JSON resource = JSON::object();
    resource["type"] = envelope.data.type;
    resource["attributes"] = toJSON(envelope.data.attributes);
    resource["relationships"] = JSON{{"build", toJSON(envelope.data.relationships.build)}};
    return JSON{{"data", resource}};
}

JSON toJSON(const BetaAppReviewSubmissionCreateEnvelope& envelope) {
    JSON resource = JSON::object();
    resource["type"] = envelope.data.type;
    resource["relationships"] = JSON{{"build", toJSON(envelope.data.relationships.build)}};
    return JSON{{"data", resource}};
}

// Identifiers keep their order and any duplicates.
JSON toJSON(const BetaGroupAddBuildsEnvelope& envelope) {
    // An explicit array makes an empty list encode as {"data": []}.
    JSON refs = JSON::array();
    for (const auto& ref : envelope.data)
        refs.push_back(toJSON(ref));
    return JSON{{"data", refs}};
}

}  // namespace vantrel
