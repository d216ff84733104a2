// tests/Vantrel/Release/TestFlightTestSupport.hpp
//
// Records and an app for the TestFlight controller's tests.
#pragma once

#include <optional>
#include <string>

#include "Core/Records/BuildRecords.hpp"
#include "Core/Stores/ManagedModels.hpp"

namespace vantrel::app::testing {

// A nullopt state leaves processingState unset, unlike an empty string. Left out, the number is
// "1" and the marketing version is absent.
inline ASCBuildSummary buildSummary(std::string id, std::optional<std::string> state,
                                    std::optional<std::string> number = "1",
                                    std::optional<std::string> marketingVersion = std::nullopt) {
    ASCBuildSummary summary;
    summary.build = {std::move(id), "builds", {}};
    summary.build.attributes.processingState = std::move(state);
    summary.build.attributes.version = std::move(number);
    summary.marketingVersion = std::move(marketingVersion);
    return summary;
}

inline ASCResource<BetaGroupAttributes> betaGroup(std::string id, std::optional<std::string> name,
                                                  std::optional<bool> internal, bool fullAccess = false) {
    // The braces set the id and the resource type and value-initialise the attributes, so whatever
    // is not assigned below keeps its default.
    ASCResource<BetaGroupAttributes> group{std::move(id), "betaGroups", {}};
    group.attributes.name = std::move(name);
    group.attributes.isInternalGroup = internal;
    // False leaves the attribute at its default instead of writing an explicit false, so a group
    // without full access looks like one where the answer was never given.
    if (fullAccess)
        group.attributes.hasAccessToAllBuilds = true;
    return group;
}

// Apps from two calls differ in appStoreId alone; the id, slug and bundle id are fixed.
inline ManagedApp testFlightApp(std::string appStoreId = "100") {
    ManagedApp app;
    app.id = "00000000-0000-4000-8000-000000000053";
    app.slug = "notes";
    app.displayName = "Notes";
    app.bundleId = "com.example.notes";
    app.appStoreId = std::move(appStoreId);
    return app;
}

}  // namespace vantrel::app::testing
