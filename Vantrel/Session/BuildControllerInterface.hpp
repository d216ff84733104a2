// Vantrel/Session/BuildControllerInterface.hpp
//
// What the app screen's sheet routing reads of an app's build controller and asks of it: the
// configuration of the selected build platform, the id of the build that finished processing, and the
// switch to another platform. The build controller implements it; tests use a fake.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>
#include <string>

#include "Core/Build/BuildConfig.hpp"
#include "Core/Build/TargetPlatform.hpp"

namespace vantrel::app {

class BuildControllerInterface {
public:
    virtual ~BuildControllerInterface() = default;
    virtual BuildConfig config() const = 0;
    // Absent until a build has finished processing.
    virtual std::optional<std::string> readyBuildId() const = 0;
    // Does nothing when `platform` is the configured one; otherwise loads that platform's stored
    // configuration.
    virtual void selectPlatform(TargetPlatform platform) = 0;
};

}  // namespace vantrel::app
