// Vantrel/ASO/Views/ASOTabSlots.hpp
//
// The neighbours the ASO tab hosts, each made in one place: the current-state card at the top of the
// keyword workspace, the Competitors and Reviews sub-tabs, and the audit and keyword-suggestion
// sheets. Until their own views exist each of them is a placeholder naming it.
//
// Every maker gets the app, the storefront of its sheets (the tab's default country) and the
// workspace model, whose services() carry the store, the HTTP client, the clock, the scheduler and
// the task pool.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "Core/Stores/ManagedModels.hpp"

class QDialog;
class QWidget;

namespace vantrel::app {

class ASOWorkspaceModel;
class CompetitorsController;
class ReviewsController;

struct ASOTabContext {
    ManagedApp app;
    std::string country;
    ASOWorkspaceModel* workspace = nullptr;
    std::shared_ptr<CompetitorsController> competitors = {};  // the session's; none in galleries
    std::shared_ptr<ReviewsController> reviews = {};          // likewise
};

namespace asoslots {

// The widget above the health card ("Current state"); it loads again on the workspace's
// listingChanged().
QWidget* makeCurrentStateCard(const ASOTabContext& context, QWidget* parent);
// The page of the Competitors sub-tab.
QWidget* makeCompetitorsPage(const ASOTabContext& context, QWidget* parent);
// The page of the Reviews sub-tab.
QWidget* makeReviewsPage(const ASOTabContext& context, QWidget* parent);
// "Honest review (audit)…"; the caller opens it window-modal and it deletes itself when closed.
QDialog* makeAuditSheet(const ASOTabContext& context, QWidget* parent);
// "Suggest keywords…"; likewise.
QDialog* makeSuggestKeywordsSheet(const ASOTabContext& context, QWidget* parent);

}  // namespace asoslots

}  // namespace vantrel::app
