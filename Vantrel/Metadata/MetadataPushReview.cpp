// Vantrel/Metadata/MetadataPushReview.cpp
#include "Vantrel/Metadata/MetadataPushReview.hpp"

namespace vantrel::app {

MetadataPushReview::MetadataPushReview(MetadataController& controller, QObject* parent)
    : PushReviewController(parent), controller_(controller) {
    connect(&controller_, &MetadataController::pendingChanged, this, &PushReviewController::pendingChanged);
    connect(&controller_, &MetadataController::statusChanged, this, &PushReviewController::statusChanged);
    connect(&controller_, &MetadataController::selectedContextChanged, this,
            &PushReviewController::selectedContextChanged);
}

std::vector<PendingChange> MetadataPushReview::pending() const {
    return controller_.pending();
}

const OperationStatus& MetadataPushReview::status() const {
    return controller_.status();
}

std::optional<PlatformContext> MetadataPushReview::selectedContext() const {
    return controller_.selectedContext();
}

QString MetadataPushReview::appDisplayName() const {
    return QString::fromStdString(controller_.app().displayName);
}

void MetadataPushReview::push(const std::vector<PendingChange>& changes) {
    controller_.push(changes);
}

}  // namespace vantrel::app
