/*
 * Shows the controller's state as one page of a stack under a fixed header. The spinner page and
 * the dashboard are built once and stay; the other panels are built from the current state
 * whenever they are chosen, with at most one kept at a time. Controller signals all lead to
 * refreshContent, which asks RevenueTabRules for the panel and switches the stack. Showing the tab
 * starts the work whose results come back through those signals.
 */
#include "Vantrel/Revenue/Views/RevenueTab.hpp"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Home/FXRatesModel.hpp"
#include "Vantrel/Revenue/RevenueController.hpp"
#include "Vantrel/Revenue/Views/RevenueDashboard.hpp"
#include "Vantrel/Revenue/Views/RevenueHeader.hpp"
#include "Vantrel/Revenue/Views/RevenuePanels.hpp"
#include "Vantrel/Revenue/Views/RevenueWidgets.hpp"

namespace vantrel::app {

using Rules = RevenueTabRules;

RevenueTab::RevenueTab(Dependencies dependencies, QWidget* parent)
    : QWidget(parent),
      controller_(dependencies.controller),
      rates_(dependencies.rates),
      openSettings_(std::move(dependencies.openSettings)) {
    setObjectName(QStringLiteral("revenueTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new RevenueHeader(controller_, rates_, dependencies.settings, this, dependencies.scheduler);
    layout->addWidget(header_);
    auto* divider = new TintSurface({RevenueTint::secondary, 0.25, std::nullopt, 0, 0.01}, this);
    divider->setFixedHeight(1);
    layout->addWidget(divider);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_, 1);
    // Must be the first page added: refreshContent reaches it by index 0.
    auto* spinnerPage = new QWidget(stack_);
    auto* centre = new QVBoxLayout(spinnerPage);
    spinner_ = new Spinner(24, &DesignTokens::Palette::textDim, spinnerPage);
    spinner_->setObjectName(QStringLiteral("firstPullSpinner"));
    centre->addWidget(spinner_, 0, Qt::AlignCenter);
    stack_->addWidget(spinnerPage);
    dashboard_ = new RevenueDashboard(controller_, stack_);
    stack_->addWidget(dashboard_);

    // The braced list needs one common type, so a signal with another signature needs a connect of
    // its own.
    for (auto signal : {&RevenueController::statusChanged, &RevenueController::dayResultsChanged,
                        &RevenueController::derivedChanged, &RevenueController::selectedCountryChanged,
                        &RevenueController::selectedSKUChanged})
        connect(&controller_, signal, this, &RevenueTab::refreshContent);
    // The page stays in the app screen's stack, so this is made once.
    connect(&rates_, &FXRatesModel::ratesChanged, &controller_, &RevenueController::recomputeDerived);
    // Sets the first page from the state the controller already holds, since no signal has reached
    // the tab yet.
    refreshContent();
}

QWidget* RevenueTab::content() const {
    return stack_->currentWidget();
}

void RevenueTab::showEvent(QShowEvent* event) {
    // Runs at each return to the tab, not just the first; the tab keeps no flag and leaves it to
    // the two objects whether there is anything to do.
    QWidget::showEvent(event);
    rates_.refreshIfStale();
    controller_.pullIfNeeded();
}

void RevenueTab::refreshContent() {
    const auto diagnostic = controller_.pullDiagnostic();
    const auto& status = controller_.status();
    // Filled by position, so the order must follow the fields of PanelInput: swapping neighbours
    // such as totalDays and okDays could still compile and choose a wrong panel. A selected
    // country or a selected SKU alone is enough to count as a filter.
    const Rules::PanelInput in{status.kind,
                               !controller_.dayResults().empty(),
                               controller_.derived().hasData,
                               controller_.selectedCountry() || controller_.selectedSKU(),
                               diagnostic.totalDays,
                               diagnostic.okDays,
                               controller_.vendorRowSummary().rowCount};
    const Rules::Panel panel = Rules::panel(in);
    if (panel == Rules::Panel::dashboard) {
        // An earlier built panel stays hidden in the stack here; it is not shown again, as the
        // next such panel replaces it.
        panel_ = panel;
        stack_->setCurrentWidget(dashboard_);
        return;
    }
    if (panel == Rules::Panel::firstPull) {
        panel_ = panel;
        stack_->setCurrentIndex(0);
        return;
    }
    // The page holding these callbacks is a descendant of the tab, so the captured this outlives
    // its buttons.
    const RevenuePanels::Actions actions{[this] { controller_.pull(); },
                                         [this] {
                                             // openSettings is optional, and calling an empty
                                             // std::function throws.
                                             if (openSettings_)
                                                 openSettings_();
                                         }};
    QWidget* page = nullptr;
    // Each panel that gets past the returns above needs a case that sets page; otherwise a null
    // page would reach the stack.
    switch (panel) {
        case Rules::Panel::vendorSetup:
            page = RevenuePanels::vendorSetup(actions, stack_);
            break;
        case Rules::Panel::noData:
            page = RevenuePanels::noData(Rules::failureMessage(status), actions, stack_);
            break;
        case Rules::Panel::pullDiagnostics:
            page = RevenuePanels::pullDiagnostics(controller_, actions, stack_);
            break;
        case Rules::Panel::noSales:
            page = RevenuePanels::noSales(controller_, stack_);
            break;
        case Rules::Panel::unmatchedRows:
            page = RevenuePanels::unmatchedRows(controller_, stack_);
            break;
        case Rules::Panel::firstPull:
        case Rules::Panel::dashboard:
            break;
    }
    panel_ = panel;
    // The page is replaced even when the panel is the same, so that its text follows the
    // controller; a text selection in the old one is lost. Deletion is deferred because this call
    // may come from a button on that very page, through pull() and a signal. Removing first keeps
    // the built panel at index 2, after the spinner and the dashboard.
    if (panelPage_) {
        stack_->removeWidget(panelPage_);
        panelPage_->deleteLater();
    }
    panelPage_ = page;
    stack_->addWidget(page);
    stack_->setCurrentWidget(page);
}

}  // namespace vantrel::app
