// tests/support/FakeReleaseReadiness.hpp
//
// A release readiness for the app screen's tests: the build state and the submit guard are public
// fields the test sets (announce() then signals the change); the refresh is recorded by name in `log`
// (its own `calls`, or another fake's to see the order across both) and keeps its completion until
// finish() runs it. stop() keeps its `ended` likewise. Header-only, for the application's tests.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include "Vantrel/Session/ReleaseReadinessInterface.hpp"

namespace vantrel::testing {

class FakeReleaseReadiness final : public app::ReleaseReadinessInterface {
public:
    std::optional<bool> buildReady;
    std::optional<bool> complianceAnswered;
    std::optional<ReviewInfoReadiness> review;
    std::optional<std::string> checkFailure;
    bool submitAllowed = false;
    std::optional<QString> submitReason;

    std::vector<std::string> calls;
    std::vector<std::string>* log = &calls;
    std::function<void()> ended;

    void announce() { Q_EMIT changed(); }
    // Runs the kept completion of the last refresh, unless its context is gone.
    void finish() {
        auto [context, done] = std::exchange(waiting_, {});
        if (context && done)
            done();
    }

    std::optional<bool> editableBuildIsReady() const override { return buildReady; }
    std::optional<bool> editableBuildComplianceAnswered() const override { return complianceAnswered; }
    const std::optional<ReviewInfoReadiness>& reviewInfo() const override { return review; }
    const std::optional<std::string>& buildCheckFailure() const override { return checkFailure; }
    bool canSubmitForReview() const override { return submitAllowed; }
    std::optional<QString> submitDisabledReason() const override { return submitReason; }
    void refreshEditableBuildStatus(QObject* context, std::function<void()> done) override {
        log->push_back("refreshEditableBuildStatus");
        waiting_ = {QPointer<QObject>(context), std::move(done)};
    }
    void stop(std::function<void()> whenEnded) override {
        log->push_back("stop");
        ended = std::move(whenEnded);
    }

private:
    std::pair<QPointer<QObject>, std::function<void()>> waiting_;
};

}  // namespace vantrel::testing
