// tests/support/FakeScreenshotsController.hpp
//
// The screenshot side of a metadata controller for the Screenshots tab's tests: every observed value
// and guard is a public field the test sets (announce() then tells the observers), every operation is
// recorded by name in `calls`, and the pushes' edits in `pushedEdits`. Pull and push keep their
// completion until the test runs finishPull() or finishPush(); stop() keeps its `ended` likewise.
// Header-only.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include "Vantrel/Session/ScreenshotsControllerInterface.hpp"

namespace vantrel::testing {

class FakeScreenshotsController final : public app::ScreenshotsControllerInterface {
public:
    std::optional<ScreenshotsCatalog> catalog;
    app::OperationStatus status;
    std::optional<std::string> pullError;
    std::optional<PlatformContext> context;
    std::optional<std::filesystem::path> folder;
    bool pullAllowed = true;
    bool pushAllowed = true;
    std::optional<QString> pushReason;
    std::vector<std::string> calls;
    std::vector<std::vector<ScreenshotSetEdit>> pushedEdits;
    std::function<void()> ended;

    void announce() {
        // Observers made while announcing (an editor the tab builds) hear the next change.
        const auto observers = observers_;
        for (const auto& [context, changed] : observers)
            if (context)
                changed();
    }
    void finishPull() {
        if (auto done = std::exchange(pullDone_, {}))
            done();
    }
    void finishPush(std::optional<ScreenshotPushSummary> summary) {
        if (auto done = std::exchange(pushDone_, {}))
            done(std::move(summary));
    }

    const std::optional<ScreenshotsCatalog>& screenshotsCatalog() const override { return catalog; }
    const app::OperationStatus& screenshotsStatus() const override { return status; }
    const std::optional<std::string>& screenshotsPullError() const override { return pullError; }
    const std::optional<PlatformContext>& selectedContext() const override { return context; }
    const std::optional<std::filesystem::path>& resolvedFolderURL() const override { return folder; }

    void reloadScreenshotsCatalog() override { calls.push_back("reloadScreenshotsCatalog"); }
    bool pullScreenshots(std::function<void()> done) override {
        calls.push_back("pullScreenshots");
        pullDone_ = std::move(done);
        return true;
    }
    bool pushScreenshots(const std::vector<ScreenshotSetEdit>& edits,
                         std::function<void(std::optional<ScreenshotPushSummary>)> done) override {
        calls.push_back("pushScreenshots");
        pushedEdits.push_back(edits);
        pushDone_ = std::move(done);
        return true;
    }
    void clearScreenshotsStatus() override {
        calls.push_back("clearScreenshotsStatus");
        status = app::OperationStatus::idle();
        announce();
    }

    bool canPull() const override { return pullAllowed; }
    bool canPushScreenshots() const override { return pushAllowed; }
    std::optional<QString> screenshotsPushDisabledReason() const override { return pushReason; }

    void observeScreenshots(QObject* context, std::function<void()> changed) override {
        observers_.emplace_back(context, std::move(changed));
    }
    void stop(std::function<void()> whenEnded) override {
        calls.push_back("stop");
        ended = std::move(whenEnded);
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> observers_;
    std::function<void()> pullDone_;
    std::function<void(std::optional<ScreenshotPushSummary>)> pushDone_;
};

}  // namespace vantrel::testing
