/*
 * Supplies a callable that says, per bundle id and platform, whether builds are to be declared
 * exempt, by mapping the store platform to a build platform and loading its stored configuration.
 */
#include "Vantrel/BuildUpload/ComplianceSwitch.hpp"

#include <optional>

#include "Core/Build/TargetPlatform.hpp"
#include "Vantrel/BuildUpload/BuildConfigStore.hpp"

namespace vantrel::app {

namespace {

std::optional<TargetPlatform> buildPlatform(ASCPlatform platform) {
    switch (platform) {
        case ASCPlatform::iOS:
            return TargetPlatform::iOS;
        case ASCPlatform::macOS:
            return TargetPlatform::macOS;
        case ASCPlatform::tvOS:
        case ASCPlatform::visionOS:
            break;
    }
    return std::nullopt;
}

}  // namespace

ExportCompliance::Switch complianceSwitch(AppSettings& settings) {
    // Holds a pointer to the settings and loads at each call, so it keeps no configuration of its
    // own.
    return [settings = &settings](const std::string& bundleId, ASCPlatform platform) {
        const auto target = buildPlatform(platform);
        return !target || BuildConfigStore(*settings).load(bundleId, *target).autoDeclareEncryptionExempt;
    };
}

}  // namespace vantrel::app
