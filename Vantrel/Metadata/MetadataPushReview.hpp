// Vantrel/Metadata/MetadataPushReview.hpp
//
// The pending-changes review's view of an app's metadata controller: its pending changes, status,
// selected context and app name, each change signal passed on, and the push. It keeps the live values
// of the changes its pushes held back for as long as the review is open (a later push finds them
// again). Its busy state is the session's whole one: a screenshot transfer holds back its push as
// the controller's own operations do. The controller must outlive it.
//
// Thread-safety: GUI thread only.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "Vantrel/Metadata/MetadataController.hpp"
#include "Vantrel/Metadata/PushReviewController.hpp"

namespace vantrel::app {

class MetadataPushReview final : public PushReviewController {
    Q_OBJECT
public:
    explicit MetadataPushReview(MetadataController& controller, QObject* parent = nullptr);

    std::vector<PendingChange> pending() const override;
    const OperationStatus& status() const override;
    std::optional<PlatformContext> selectedContext() const override;
    QString appDisplayName() const override;
    bool isBusy() const override;
    bool push(const std::vector<PendingChange>& changes) override;
    std::map<std::string, std::string> changedOnASC() const override;
    bool pullLiveValue(const std::string& id) override;
    bool overwrite(const std::string& id) override;

private:
    bool push(const std::vector<PendingChange>& changes, const std::set<std::string>& overwrite);
    void adopt(const std::vector<PushOutcome>& outcomes);
    void forgetSettled();
    void keep(std::map<std::string, std::string> held);
    std::optional<PendingChange> pendingChange(const std::string& id) const;

    MetadataController& controller_;
    std::map<std::string, std::string> changedOnASC_;
};

}  // namespace vantrel::app
