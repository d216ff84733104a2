// tests/support/FakePushReviewController.hpp
//
// A metadata controller as the pending-changes review sees it: pending changes, status, context and
// name and held-back live values set by the test (each setter but the last signals only a real change),
// and a push, pull and overwrite that record what they were given and do nothing else, so the test
// plays the controller's answer. A transfer set by the test makes it busy beside its status; while
// busy the three are refused (recorded all the same) as the session refuses them.
//
// Thread-safety: GUI thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Vantrel/Metadata/PushReviewController.hpp"

namespace vantrel::testing {

class FakePushReviewController final : public app::PushReviewController {
public:
    std::vector<PendingChange> pending() const override { return pending_; }
    const app::OperationStatus& status() const override { return status_; }
    std::optional<PlatformContext> selectedContext() const override { return context_; }
    QString appDisplayName() const override { return name_; }
    bool isBusy() const override { return status_.isBusy() || transferring_; }
    bool push(const std::vector<PendingChange>& changes) override {
        pushes.push_back(changes);
        return !isBusy();
    }
    std::map<std::string, std::string> changedOnASC() const override { return changedOnASC_; }
    bool pullLiveValue(const std::string& id) override {
        pulledLive.push_back(id);
        return !isBusy();
    }
    bool overwrite(const std::string& id) override {
        overwritten.push_back(id);
        return !isBusy();
    }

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
    // A screenshot transfer beside the status, as the session marks it.
    void setTransferring(bool transferring) {
        if (transferring == transferring_)
            return;
        transferring_ = transferring;
        Q_EMIT statusChanged();
    }
    void setName(QString name) { name_ = std::move(name); }
    void setChangedOnASC(std::map<std::string, std::string> held) {
        changedOnASC_ = std::move(held);
        Q_EMIT changedOnASCChanged();
    }

    std::vector<std::vector<PendingChange>> pushes;
    std::vector<std::string> pulledLive;
    std::vector<std::string> overwritten;

private:
    std::vector<PendingChange> pending_;
    app::OperationStatus status_;
    std::optional<PlatformContext> context_;
    QString name_ = QStringLiteral("Notes");
    std::map<std::string, std::string> changedOnASC_;
    bool transferring_ = false;
};

}  // namespace vantrel::testing
