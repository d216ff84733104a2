// tests/support/FakePushReviewController.hpp
//
// A metadata controller as the pending-changes review sees it: pending changes, status, context and
// name set by the test (each setter signals only a real change), and a push that records what it was
// given and does nothing else, so the test plays the controller's answer.
//
// Thread-safety: GUI thread only.
#pragma once

#include <vector>

#include "Vantrel/Metadata/PushReviewController.hpp"

namespace vantrel::testing {

class FakePushReviewController final : public app::PushReviewController {
public:
    std::vector<PendingChange> pending() const override { return pending_; }
    const app::OperationStatus& status() const override { return status_; }
    std::optional<PlatformContext> selectedContext() const override { return context_; }
    QString appDisplayName() const override { return name_; }
    void push(const std::vector<PendingChange>& changes) override { pushes.push_back(changes); }

    void setPending(std::vector<PendingChange> pending) {
        if (pending == pending_)
            return;
        pending_ = std::move(pending);
        Q_EMIT pendingChanged();
    }
    void setStatus(app::OperationStatus status) {
        if (status == status_)
            return;
        status_ = std::move(status);
        Q_EMIT statusChanged();
    }
    void setContext(std::optional<PlatformContext> context) {
        context_ = std::move(context);
        Q_EMIT selectedContextChanged();
    }
    void setName(QString name) { name_ = std::move(name); }

    std::vector<std::vector<PendingChange>> pushes;

private:
    std::vector<PendingChange> pending_;
    app::OperationStatus status_;
    std::optional<PlatformContext> context_;
    QString name_ = QStringLiteral("Notes");
};

}  // namespace vantrel::testing
