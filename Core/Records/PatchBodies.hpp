// Core/Records/PatchBodies.hpp
//
// The bodies of every PATCH the client sends: the generic single-resource update document, the
// category document of an app info, and the attributes records of the localized texts. Encode-only.
//
// A field that holds a value is written (the empty string included) and an absent one is left out,
// which leaves it unchanged on the server: no body can write null, clear a field or empty a
// relationship. `type`, `id`, `attributes`, `data` and `relationships` are always written.
//
// Thread-safety: plain values.
#pragma once

#include <optional>
#include <string>

#include "Core/Foundation/JSON.hpp"
#include "Core/Records/CreateBodies.hpp"

namespace vantrel {

template <class A>
struct ASCPatchResource {
    std::string type{};
    std::string id{};  // the same id that ends the request path
    A attributes{};
};

template <class A>
struct ASCPatchEnvelope {
    ASCPatchResource<A> data{};
};

struct VersionLocalizationPatchAttributes {
    std::optional<std::string> description{};
    std::optional<std::string> keywords{};
    std::optional<std::string> promotionalText{};
    std::optional<std::string> whatsNew{};
    std::optional<std::string> supportUrl{};
    std::optional<std::string> marketingUrl{};
};

struct AppInfoLocalizationPatchAttributes {
    std::optional<std::string> name{};
    std::optional<std::string> subtitle{};
};

struct AppInfoLocalizationPrivacyPatchAttributes {
    std::optional<std::string> privacyPolicyUrl{};
    std::optional<std::string> privacyChoicesUrl{};
    std::optional<std::string> privacyPolicyText{};
};

struct BetaBuildLocalizationPatchAttributes {
    std::optional<std::string> whatsNew{};
};

// Sets an app info's categories (boxes of type "appCategories"); an absent box leaves that category
// unchanged, and there is no way to remove one.
struct AppInfoCategoryPatchEnvelope {
    struct Relationships {
        std::optional<ASCRelationshipBox> primaryCategory{};
        std::optional<ASCRelationshipBox> secondaryCategory{};
    };
    struct Resource {
        std::string type{};
        std::string id{};
        Relationships relationships{};
    };
    Resource data{};
};

JSON toJSON(const VersionLocalizationPatchAttributes& attributes);
JSON toJSON(const AppInfoLocalizationPatchAttributes& attributes);
JSON toJSON(const AppInfoLocalizationPrivacyPatchAttributes& attributes);
JSON toJSON(const BetaBuildLocalizationPatchAttributes& attributes);
JSON toJSON(const AppInfoCategoryPatchEnvelope& envelope);

template <class A>
JSON toJSON(const ASCPatchResource<A>& resource) {
    JSON json = JSON::object();
    json["type"] = resource.type;
    json["id"] = resource.id;
    json["attributes"] = toJSON(resource.attributes);
    return json;
}

template <class A>
JSON toJSON(const ASCPatchEnvelope<A>& envelope) {
    JSON json = JSON::object();
    json["data"] = toJSON(envelope.data);
    return json;
}

}  // namespace vantrel
