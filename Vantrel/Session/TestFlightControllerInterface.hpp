// Vantrel/Session/TestFlightControllerInterface.hpp
//
// What the app screen's sheet routing reads of an app's TestFlight controller and asks of it: the
// platform it lists builds for, the preselected build, and a refresh whose completion runs on the GUI
// thread whatever its outcome (never when `context` was destroyed first). The TestFlight controller
// implements it; tests use a fake.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Core/Records/ASCPlatform.hpp"

class QObject;

namespace vantrel::app {

class TestFlightControllerInterface {
public:
    virtual ~TestFlightControllerInterface() = default;
    virtual ASCPlatform platform() const = 0;
    // Another platform clears the builds, the selected build and the outcome; the same one changes nothing.
    virtual void setPlatform(ASCPlatform platform) = 0;
    virtual void setSelectedBuildId(std::optional<std::string> buildId) = 0;
    virtual void refresh(QObject* context, std::function<void()> done) = 0;
};

}  // namespace vantrel::app
