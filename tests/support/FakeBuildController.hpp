// tests/support/FakeBuildController.hpp
//
// A build controller for the app screen's routing tests: the configuration and the ready build id are
// fields the test sets; selectPlatform records its argument and, for another platform, switches the
// configuration to an empty one of that platform, as loading a stored one that was never set would.
// Header-only.
//
// Thread-safety: GUI thread only.
#pragma once

#include <vector>

#include "Vantrel/Session/BuildControllerInterface.hpp"

namespace vantrel::testing {

class FakeBuildController final : public app::BuildControllerInterface {
public:
    BuildConfig configValue;
    std::optional<std::string> readyBuild;
    std::vector<TargetPlatform> selectedPlatforms;  // only the calls that switched

    BuildConfig config() const override { return configValue; }
    std::optional<std::string> readyBuildId() const override { return readyBuild; }
    void selectPlatform(TargetPlatform platform) override {
        if (platform == configValue.platform)
            return;
        selectedPlatforms.push_back(platform);
        configValue = BuildConfig{};
        configValue.platform = platform;
    }
};

}  // namespace vantrel::testing
