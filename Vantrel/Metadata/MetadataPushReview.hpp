// Vantrel/Metadata/MetadataPushReview.hpp
//
// The pending-changes review's view of an app's metadata controller: its pending changes, status,
// selected context and app name, each change signal passed on, and the push. The controller must
// outlive it.
//
// Thread-safety: GUI thread only.
#pragma once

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
    void push(const std::vector<PendingChange>& changes) override;

private:
    MetadataController& controller_;
};

}  // namespace vantrel::app
