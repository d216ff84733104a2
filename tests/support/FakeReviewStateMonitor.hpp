// tests/support/FakeReviewStateMonitor.hpp
//
// A review-state monitor whose checks end only when the test says so: check() records its source
// and, unless a check runs, turns isChecking on; finish() ends the running check with the given
// outcome. setLastCheckAt and setLastError set the state as a finished check would. Header-only, for
// the application's tests.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>
#include <vector>

#include "Vantrel/Release/ReviewStateMonitoring.hpp"

namespace vantrel::testing {

class FakeReviewStateMonitor final : public app::ReviewStateMonitoring {
public:
    std::vector<QString> requestedSources;  // every call of check(), also the dropped ones

    bool isChecking() const override { return checking_; }
    std::optional<QDateTime> lastCheckAt() const override { return lastCheckAt_; }
    std::optional<QString> lastError() const override { return lastError_; }

    void check(const QString& source) override {
        requestedSources.push_back(source);
        if (checking_)
            return;
        checking_ = true;
        Q_EMIT isCheckingChanged(true);
    }

    // Ends the running check (if any) as one that covered an app: sets both values, then isChecking
    // false, then checkFinished.
    void finish(const QDateTime& at, std::optional<QString> error = std::nullopt) {
        setLastError(std::move(error));
        setLastCheckAt(at);
        if (checking_) {
            checking_ = false;
            Q_EMIT isCheckingChanged(false);
        }
        Q_EMIT checkFinished();
    }

    void setLastCheckAt(std::optional<QDateTime> at) {
        if (at == lastCheckAt_)
            return;
        lastCheckAt_ = std::move(at);
        Q_EMIT lastCheckAtChanged();
    }

    void setLastError(std::optional<QString> error) {
        if (error == lastError_)
            return;
        lastError_ = std::move(error);
        Q_EMIT lastErrorChanged();
    }

private:
    bool checking_ = false;
    std::optional<QDateTime> lastCheckAt_;
    std::optional<QString> lastError_;
};

}  // namespace vantrel::testing
