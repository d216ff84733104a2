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

MetadataStatus MetadataPushReview::status() const {
    return statusOf(controller_.operationStatus());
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

MetadataStatus MetadataPushReview::statusOf(const MetadataController::OperationStatus& status) {
    using From = MetadataController::OperationStatus::Kind;
    using To = MetadataStatus::Kind;
    To kind = To::idle;
    switch (status.kind) {
        case From::idle:
            kind = To::idle;
            break;
        case From::pulling:
            kind = To::pulling;
            break;
        case From::translating:
            kind = To::translating;
            break;
        case From::pushing:
            kind = To::pushing;
            break;
        case From::completed:
            kind = To::completed;
            break;
        case From::failed:
            kind = To::failed;
            break;
    }
    return {kind, status.completed, status.total, QString::fromStdString(status.message)};
}

}  // namespace vantrel::app
