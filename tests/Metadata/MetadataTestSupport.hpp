// Resources and contexts shared by the metadata store tests.
#pragma once

#include <optional>
#include <string>

#include "Core/Records/AppRecords.hpp"
#include "Core/Records/JSONAPIDocuments.hpp"
#include "Core/Stores/PlatformContext.hpp"

namespace vantrel::testing {

// The trailing parameters share one type and are told apart only by position, so swapping two
// still compiles. To set a later one, pass std::nullopt for those before it; what is left out
// stays absent in the attributes, which differs from an empty text.
inline ASCResource<AppStoreVersionLocalizationAttributes> versionLocalization(
    std::string id, std::string locale, std::optional<std::string> description = std::nullopt,
    std::optional<std::string> keywords = std::nullopt,
    std::optional<std::string> promotionalText = std::nullopt,
    std::optional<std::string> whatsNew = std::nullopt, std::optional<std::string> supportUrl = std::nullopt,
    std::optional<std::string> marketingUrl = std::nullopt) {
    ASCResource<AppStoreVersionLocalizationAttributes> resource;
    // Parameters are taken by value and moved on, so a caller's own string is left intact unless
    // it was moved in.
    resource.id = std::move(id);
    resource.type = "appStoreVersionLocalizations";
    resource.attributes.locale = std::move(locale);
    resource.attributes.description = std::move(description);
    resource.attributes.keywords = std::move(keywords);
    resource.attributes.promotionalText = std::move(promotionalText);
    resource.attributes.whatsNew = std::move(whatsNew);
    resource.attributes.supportUrl = std::move(supportUrl);
    resource.attributes.marketingUrl = std::move(marketingUrl);
    return resource;
}

// Name and subtitle belong to this resource, while description, keywords and the other texts sit
// on the version localization above.
inline ASCResource<AppInfoLocalizationAttributes> appInfoLocalization(
    std::string id, std::string locale, std::optional<std::string> name = std::nullopt,
    std::optional<std::string> subtitle = std::nullopt) {
    ASCResource<AppInfoLocalizationAttributes> resource;
    resource.id = std::move(id);
    resource.type = "appInfoLocalizations";
    resource.attributes.locale = std::move(locale);
    resource.attributes.name = std::move(name);
    resource.attributes.subtitle = std::move(subtitle);
    return resource;
}

// The optional return type is filled by conversion from the resource, so the result always holds a
// value; a test for a missing app info has to pass std::nullopt itself.
inline std::optional<ASCResource<AppInfoAttributes>> appInfo(
    std::string id, std::optional<std::string> state = std::nullopt) {
    ASCResource<AppInfoAttributes> resource;
    resource.id = std::move(id);
    resource.type = "appInfos";
    resource.attributes.appStoreState = std::move(state);
    return resource;
}

// The platform has no default: a version without one needs an explicit std::nullopt.
inline ASCResource<AppStoreVersionAttributes> appStoreVersion(std::string id,
                                                              std::optional<std::string> platform) {
    ASCResource<AppStoreVersionAttributes> resource;
    resource.id = std::move(id);
    resource.type = "appStoreVersions";
    resource.attributes.platform = std::move(platform);
    return resource;
}

// Only platform and appStoreState follow the arguments. The state class stays editable whatever
// state text is passed, so a test for another class must change stateClass on the result.
inline PlatformContext editableContext(ASCPlatform platform = ASCPlatform::iOS,
                                       std::string state = "PREPARE_FOR_SUBMISSION") {
    PlatformContext context;
    context.platform = platform;
    context.stateClass = AppStoreVersionStateClass::editable;
    context.versionString = "2.4";
    context.appStoreState = std::move(state);
    context.versionId = "ver-1";
    return context;
}

}  // namespace vantrel::testing
