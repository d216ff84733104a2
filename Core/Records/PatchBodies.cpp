/*
 * Encodes the attributes of localized-text patches and the complete category document of an app
 * info. The attributes objects are wrapped by the ASCPatchResource and ASCPatchEnvelope templates,
 * while the category body builds its own "data" level.
 */
#include "Core/Records/PatchBodies.hpp"

namespace vantrel {

// The keys match those of the create record except "locale", which a patch cannot change.
JSON toJSON(const VersionLocalizationPatchAttributes& attributes) {
    JSON json = JSON::object();
    putIfPresent(json, "description", attributes.description);
    putIfPresent(json, "keywords", attributes.keywords);
    putIfPresent(json, "promotionalText", attributes.promotionalText);
    putIfPresent(json, "whatsNew", attributes.whatsNew);
    putIfPresent(json, "supportUrl", attributes.supportUrl);
    putIfPresent(json, "marketingUrl", attributes.marketingUrl);
    return json;
}

JSON toJSON(const AppInfoLocalizationPatchAttributes& attributes) {
    JSON json = JSON::object();
    putIfPresent(json, "name", attributes.name);
    putIfPresent(json, "subtitle", attributes.subtitle);
    return json;
}

// Kept apart from name and subtitle, so one patch carries either those or the privacy texts.
JSON toJSON(const AppInfoLocalizationPrivacyPatchAttributes& attributes) {
    JSON json = JSON::object();
    putIfPresent(json, "privacyPolicyUrl", attributes.privacyPolicyUrl);
    putIfPresent(json, "privacyChoicesUrl", attributes.privacyChoicesUrl);
    putIfPresent(json, "privacyPolicyText", attributes.privacyPolicyText);
    return json;
}

JSON toJSON(const BetaBuildLocalizationPatchAttributes& attributes) {
    JSON json = JSON::object();
    putIfPresent(json, "whatsNew", attributes.whatsNew);
    return json;
}

// The boxes are encoded by the toJSON overload declared in CreateBodies.hpp.
JSON toJSON(const AppInfoCategoryPatchEnvelope& envelope) {
    JSON relationships = JSON::object();
    const auto& boxes = envelope.data.relationships;
    if (boxes.primaryCategory)
        relationships["primaryCategory"] = toJSON(*boxes.primaryCategory);
    if (boxes.secondaryCategory)
        relationships["secondaryCategory"] = toJSON(*boxes.secondaryCategory);
    JSON resource = JSON::object();
    resource["type"] = envelope.data.type;
    resource["id"] = envelope.data.id;
    // Written even with neither category set, then as {}.
    resource["relationships"] = relationships;
    return JSON{{"data", resource}};
}

}  // namespace vantrel
