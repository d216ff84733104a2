// tests/support/FakeTestFlightController.hpp
//
// A TestFlight controller for the app screen's routing tests: it records the platform and build it is
// given and keeps each refresh's completion until the test runs it with finishRefresh(). Header-only.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QPointer>

#include "Vantrel/Session/TestFlightControllerInterface.hpp"

namespace vantrel::testing {

class FakeTestFlightController final : public app::TestFlightControllerInterface {
public:
    ASCPlatform platformValue = ASCPlatform::iOS;
    std::optional<std::string> selectedBuild;
    int refreshes = 0;

    ASCPlatform platform() const override { return platformValue; }
    void setPlatform(ASCPlatform platform) override {
        if (platform == platformValue)
            return;
        platformValue = platform;
        selectedBuild.reset();
    }
    void setSelectedBuildId(std::optional<std::string> buildId) override {
        selectedBuild = std::move(buildId);
    }
    void refresh(QObject* context, std::function<void()> done) override {
        ++refreshes;
        context_ = context;
        done_ = std::move(done);
    }
    bool refreshing() const { return static_cast<bool>(done_); }
    void finishRefresh() {
        auto done = std::move(done_);
        done_ = nullptr;
        if (done && context_)
            done();
    }

private:
    QPointer<QObject> context_;
    std::function<void()> done_;
};

}  // namespace vantrel::testing
