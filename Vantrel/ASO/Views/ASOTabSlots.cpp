/*
 * Creates the cards, pages and sheets placed in or opened from the ASO tab, turning one shared
 * context into the arguments each of them needs. Services come from the context's workspace model,
 * and the two sub-tab pages fall back to a named placeholder when their controller is absent. Each
 * maker returns a new widget under the given parent, and the sheets come back unopened.
 */
#include "Vantrel/ASO/Views/ASOTabSlots.hpp"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "Vantrel/ASO/ASOWorkspaceModel.hpp"
#include "Vantrel/ASO/Views/ASOAuditSheet.hpp"
#include "Vantrel/ASO/Views/CurrentStateCard.hpp"
#include "Vantrel/ASO/Views/SuggestKeywordsSheet.hpp"
#include "Vantrel/Competitors/Views/CompetitorsTab.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/PlaceholderSheet.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"
#include "Vantrel/Reviews/Views/ReviewsTab.hpp"

namespace vantrel::app::asoslots {

namespace {

// The object name lets a lookup find the page. A height of 0 sets no minimum of its own, so the
// layout decides.
QWidget* namedPlaceholder(const QString& name, const QString& objectName, int height, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(objectName);
    page->setMinimumHeight(height);
    auto* layout = new QVBoxLayout(page);
    auto* label =
        new TokenLabel(name, designFont(13, QFont::DemiBold), &DesignTokens::Palette::textDim, page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

}  // namespace

// Needs a workspace in the context, since its services are read without a test.
QWidget* makeCurrentStateCard(const ASOTabContext& context, QWidget* parent) {
    const auto& services = context.workspace->services();
    auto* card = new CurrentStateCard(context.app, context.country,
                                      CurrentStateCardModel::Services::standard(
                                          services.http, services.pool, services.store, services.clock),
                                      AppIconCache::shared(), parent, services.scheduler);
    // The card's model is the receiver, so Qt drops the connection when either the workspace or
    // the card goes away.
    QObject::connect(context.workspace, &ASOWorkspaceModel::listingChanged, &card->model(),
                     &CurrentStateCardModel::reload);
    return card;
}

QWidget* makeCompetitorsPage(const ASOTabContext& context, QWidget* parent) {
    if (!context.competitors)
        return namedPlaceholder(QStringLiteral("Competitors"), QStringLiteral("competitorsPlaceholder"), 0,
                                parent);
    // Unlike the other makers, this one accepts a context without a workspace and then passes a
    // null desktop.
    DesktopServices* desktop = context.workspace ? context.workspace->services().desktop : nullptr;
    return new CompetitorsTab(context.competitors, desktop, AppIconCache::shared(), parent);
}

// The placeholder and the real page carry the same object name, so a lookup of "reviewsPage" works
// either way. With a controller present, the workspace and its changes object must be set too, as
// both are dereferenced.
QWidget* makeReviewsPage(const ASOTabContext& context, QWidget* parent) {
    if (!context.reviews)
        return namedPlaceholder(QStringLiteral("Reviews"), QStringLiteral("reviewsPage"), 0, parent);
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("reviewsPage"));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto& services = context.workspace->services();
    layout->addWidget(new ReviewsTab(services.store, *services.changes, context.reviews, holder));
    return holder;
}

// Nothing is requested yet; the sheet starts its run when it is first shown.
QDialog* makeAuditSheet(const ASOTabContext& context, QWidget* parent) {
    return new ASOAuditSheet(
        context.app,
        ASOAuditModel::Services::standard(context.app, context.workspace->services().store, context.country,
                                          context.workspace->services().pool),
        parent);
}

// The changes pointer must not be null, as it is passed on by reference. The model's services also
// hold the task pool by reference, so the pool has to outlive the sheet.
QDialog* makeSuggestKeywordsSheet(const ASOTabContext& context, QWidget* parent) {
    return new SuggestKeywordsSheet(
        context.app, context.country,
        SuggestKeywordsModel::Services::standard(context.app, context.workspace->services().store,
                                                 *context.workspace->services().changes, context.country,
                                                 context.workspace->services().pool),
        parent);
}

}  // namespace vantrel::app::asoslots
