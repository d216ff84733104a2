/*
 * Shows the controller's revenue figures as one column of sections and replaces that whole column
 * when something it shows changes. Controller signals lead to scheduleRebuild, which folds a burst
 * of them into one deferred rebuild; rebuild then reads the controller afresh and decides which
 * sections appear. Nothing is patched in place, so no section has to track single changes. The
 * hover date and the hovered event live on the dashboard itself, outlast a rebuild and are
 * announced through hoverChanged without causing one.
 */
#include "Vantrel/Revenue/Views/RevenueDashboard.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "Core/Foundation/LocaleFormat.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Revenue/RevenueChartRules.hpp"
#include "Vantrel/Revenue/RevenueController.hpp"
#include "Vantrel/Revenue/RevenueImpact.hpp"
#include "Vantrel/Revenue/RevenueTabRules.hpp"
#include "Vantrel/Revenue/Views/ProceedsChart.hpp"
#include "Vantrel/Revenue/Views/RevenueAICard.hpp"
#include "Vantrel/Revenue/Views/RevenueBreakdowns.hpp"
#include "Vantrel/Revenue/Views/RevenueCards.hpp"
#include "Vantrel/Revenue/Views/RevenueEventsCard.hpp"
#include "Vantrel/Revenue/Views/RevenueFunnelSection.hpp"
#include "Vantrel/Revenue/Views/RevenueKPIStrip.hpp"
#include "Vantrel/Revenue/Views/RevenueWidgets.hpp"

namespace vantrel::app {

using Rules = RevenueTabRules;

RevenueDashboard::RevenueDashboard(RevenueController& controller, QWidget* parent)
    : QScrollArea(parent), controller_(controller) {
    setObjectName(QStringLiteral("revenueDashboard"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // This widget stays in the scroll area for the dashboard's whole life; rebuild swaps the
    // sections inside it. The QVBoxLayout set here is what rebuild later casts to.
    column_ = new QWidget;
    column_->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(column_);
    layout->setContentsMargins(0, 0, 0, 0);
    setWidget(column_);
    // The braced list deduces a single pointer type, so a signal added here must have the same
    // signature as the others. A new section that reads other controller state needs its change
    // signal in this list, or it keeps showing old values.
    for (auto signal : {&RevenueController::derivedChanged, &RevenueController::showEventsChanged,
                        &RevenueController::eventsChanged, &RevenueController::funnelChanged,
                        &RevenueController::funnelStatusChanged, &RevenueController::analysisChanged,
                        &RevenueController::analysisStatusChanged, &RevenueController::selectedCountryChanged,
                        &RevenueController::selectedSKUChanged, &RevenueController::selectedSourceChanged,
                        &RevenueController::selectedCurrencyChanged, &RevenueController::dayResultsChanged,
                        &RevenueController::convertsCurrenciesChanged, &RevenueController::ratesInUseChanged,
                        &RevenueController::rangeChanged})
        connect(&controller_, signal, this, &RevenueDashboard::scheduleRebuild);
    // The first build runs at once, since no signal has to arrive before the dashboard is shown.
    rebuild();
}

// Marks a rebuild as due and starts a timer for it unless one is already due. If three filter
// signals arrive in the same turn of the event loop, the first starts the timer, the other two
// return here, and the column is built once.
void RevenueDashboard::scheduleRebuild() {
    if (pending_)
        return;
    pending_ = true;
    // With `this` as the context the callback is dropped if the dashboard is destroyed first. The
    // second look at pending_ matters when rebuild was called directly in the meantime: it has
    // cleared the flag, and the timer then has nothing left to do.
    QTimer::singleShot(0, this, [this] {
        if (pending_)
            rebuild();
    });
}

// An unchanged value returns early, so hoverChanged means a real change and its listeners do not
// repaint for nothing. An empty date clears the hover.
void RevenueDashboard::setHoverDate(std::optional<TimePoint> date) {
    if (hoverDate_ == date)
        return;
    hoverDate_ = date;
    Q_EMIT hoverChanged();
}

// Works as setHoverDate does, with an empty event meaning that no row is pointed at. The two are
// independent: clearing one leaves the other as it is.
void RevenueDashboard::setHoveredEvent(std::optional<RevenueEvent> event) {
    if (hoveredEvent_ == event)
        return;
    hoveredEvent_ = std::move(event);
    Q_EMIT hoverChanged();
}

void RevenueDashboard::rebuild() {
    // Cleared before the controller is read, so a signal raised while building schedules another
    // pass instead of being swallowed.
    pending_ = false;
    if (sections_) {
        // The old sections are hidden at once and deleted later from the event loop. Hidden, they
        // take no room in the column's layout while they wait, and the late deletion lets a
        // handler of one of their own widgets finish first.
        sections_->hide();
        sections_->deleteLater();
    }
    sections_ = new QWidget(column_);
    sections_->setObjectName(QStringLiteral("dashboardSections"));
    auto* layout = new QVBoxLayout(sections_);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    const auto& derived = controller_.derived();

    // The funnel impact is worked out whether or not events are shown, while the event impact
    // below depends on the events group being visible.
    const auto funnelImpact = RevenueImpact::funnelImpact(controller_.events(), controller_.funnel());
    const bool showsEvents = Rules::showsEventsGroup(controller_.showEvents(), controller_.events().size());
    const auto eventImpact =
        showsEvents ? RevenueImpact::eventImpact(controller_.events(), controller_.selectedCurrency(),
                                                 derived.dailySeries)
                    : std::nullopt;
    // The impact cards' sums leave figures out as the tab's do; one note names them all.
    auto leftOutFigures = derived.leftOutFigures;
    // An impact that is absent contributes a null pointer and is skipped. With a funnel impact but
    // no event impact, only the funnel's figures are appended to the copy of the tab's own; the
    // controller's list stays untouched.
    for (const auto* impactLeftOut :
         {funnelImpact ? &funnelImpact->leftOut : nullptr, eventImpact ? &eventImpact->leftOut : nullptr})
        if (impactLeftOut)
            leftOutFigures.insert(leftOutFigures.end(), impactLeftOut->begin(), impactLeftOut->end());
    const std::string leftOut = Rules::leftOutNote(derived.leftOutRows, leftOutFigures, LocaleFormat());

    // filterBar dereferences the label without a test of its own, so it may be built only when
    // this condition holds.
    if (controller_.activeFilterLabel())
        layout->addWidget(filterBar(sections_));
    // An empty text means there is nothing to name, and the note is left out of the column.
    if (!leftOut.empty())
        layout->addWidget(leftOutNote(leftOut, sections_));
    layout->addWidget(RevenueKPIStrip::make(controller_, sections_));
    layout->addWidget(RevenueFunnelSection::make(controller_, sections_));
    if (Rules::showsDiscoverySources(controller_.funnelStatus(), derived)) {
        layout->addWidget(sectionCard(QStringLiteral("Discovery sources"),
                                      QStringLiteral("Where Apple is sending people to your page. Click to "
                                                     "filter the funnel + chart."),
                                      RevenueBreakdowns::sourceList(controller_, nullptr), sections_,
                                      QStringLiteral("discoverySourcesCard")));
    }
    if (funnelImpact)
        layout->addWidget(RevenueEventsCard::funnelImpactCard(*funnelImpact, sections_));
    layout->addWidget(dailyProceedsCard(sections_));
    if (showsEvents) {
        // The hooks connect the event rows to the hover state kept here. Pointing at a row sets or
        // clears the hovered event alone; a click also moves the hover date, which stays when the
        // pointer leaves the row.
        const RevenueEventsCard::Hooks hooks{
            [this](const std::optional<RevenueEvent>& event) { setHoveredEvent(event); },
            [this](const RevenueEvent& event) {
                // The day that holds the event, so the chart shows it.
                const auto& series = controller_.derived().dailySeries;
                // dayHolding gives an index into the series, or nothing. If entry 3 holds the
                // event, the hover date becomes series[3].date rather than the event's own time,
                // so it matches a point of the chart; without such a day the event's own date is
                // used.
                const auto day = RevenueChartRules::dayHolding(series, event.date);
                setHoverDate(day ? std::optional(series[*day].date) : std::optional(event.date));
                setHoveredEvent(event);
            }};
        layout->addWidget(RevenueEventsCard::eventsCard(controller_, hooks, sections_));
        if (eventImpact)
            layout->addWidget(
                RevenueEventsCard::eventImpactCard(*eventImpact, controller_.selectedCurrency(), sections_));
    }
    layout->addWidget(
        sectionCard(QStringLiteral("Ask Kestrio what happened"),
                    QStringLiteral("A short narrative interpretation of this window's revenue + "
                                   "events. Correlation framing \u2014 not causation."),
                    RevenueAICard::make(controller_, nullptr), sections_, QStringLiteral("aiSectionCard")));
    // Both cards get the same stretch and so share the width evenly. Top alignment leaves the
    // shorter one at its own height instead of pulling it down to the longer one.
    auto* breakdowns = new QWidget(sections_);
    auto* row = new QHBoxLayout(breakdowns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* countries =
        sectionCard(QStringLiteral("Top countries"),
                    QStringLiteral("By proceeds in this window. Click a row to filter the chart."),
                    RevenueBreakdowns::countryList(controller_, nullptr), breakdowns);
    countries->setObjectName(QStringLiteral("countriesCard"));
    auto* skus = sectionCard(QStringLiteral("By SKU"),
                             QStringLiteral("Click a row to scope the dashboard to one product."),
                             RevenueBreakdowns::skuList(controller_, nullptr), breakdowns);
    skus->setObjectName(QStringLiteral("skuCard"));
    row->addWidget(countries, 1, Qt::AlignTop);
    row->addWidget(skus, 1, Qt::AlignTop);
    layout->addWidget(breakdowns);
    layout->addWidget(asoContextNote(sections_));
    // The scroll area stretches the column to at least the viewport's height; this takes up the
    // spare room, so the sections stay together at the top.
    layout->addStretch(1);
    static_cast<QVBoxLayout*>(column_->layout())->addWidget(sections_);
    // A child added to a parent that is already visible starts hidden in Qt, which is the case on
    // each rebuild after the dashboard has been shown.
    sections_->show();
}

// Needs an active filter, since the label is dereferenced below.
QWidget* RevenueDashboard::filterBar(QWidget* parent) {
    auto* bar = new TintSurface({RevenueTint::accent, 0.10, RevenueTint::accent, 0.30, 10}, parent);
    bar->setObjectName(QStringLiteral("filterBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(new TintSymbol(QStringLiteral("line.3.horizontal.decrease.circle.fill"), 14,
                                  RevenueTint::accent, bar));
    row->addWidget(textLabel(QStringLiteral("Filtered:"), calloutPoints, QFont::Medium,
                             &DesignTokens::Palette::text, bar));
    auto* label = textLabel(qtext(*controller_.activeFilterLabel()), calloutPoints, QFont::Normal,
                            &DesignTokens::Palette::text, bar);
    label->setObjectName(QStringLiteral("filterLabel"));
    label->setElideMode(Qt::ElideMiddle);  // an SKU from the report may be of any length
    row->addWidget(label);
    row->addStretch(1);
    auto* clear =
        new QPushButton(symbolIcon(QStringLiteral("xmark.circle.fill")), QStringLiteral("Clear"), bar);
    clear->setObjectName(QStringLiteral("clearFilters"));
    clear->setFlat(true);
    clear->setToolTip(QStringLiteral("Show all countries and SKUs again."));
    // Change signals raised by this reach scheduleRebuild, which waits for the event loop. The
    // button is therefore not replaced while its own click is still being handled.
    connect(clear, &QPushButton::clicked, this, [this] { RevenueBreakdowns::clearFilters(controller_); });
    row->addWidget(clear);
    return bar;
}

// Expects a text that is not empty. It is a wrapping paragraph, so a long list of figures makes
// the note taller, not wider.
QWidget* RevenueDashboard::leftOutNote(const std::string& leftOut, QWidget* parent) {
    auto* note = new TintSurface({RevenueTint::warning, 0.08, RevenueTint::warning, 0.3, 10}, parent);
    note->setObjectName(QStringLiteral("leftOutNote"));
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(
        new TintSymbol(QStringLiteral("exclamationmark.triangle.fill"), 14, RevenueTint::warning, note), 0,
        Qt::AlignTop);
    auto* text =
        TokenLabel::paragraph(qtext(leftOut), designFont(calloutPoints), &DesignTokens::Palette::text, note);
    text->setObjectName(QStringLiteral("leftOutText"));
    row->addWidget(text, 1);
    return note;
}

// Fixed text that reads nothing from the controller, so it is the same after each rebuild.
QWidget* RevenueDashboard::asoContextNote(QWidget* parent) {
    auto* note = new TintSurface({RevenueTint::accent, 0.06, RevenueTint::accent, 0.18, 10}, parent);
    note->setObjectName(QStringLiteral("asoContextNote"));
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(new TintSymbol(QStringLiteral("info.circle.fill"), 14, RevenueTint::accent, note), 0,
                   Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    addCalloutBlock(
        *text, QStringLiteral("ASO context coming next"),
        QStringLiteral("Right now this is pure Apple data. A future release overlays metadata edits and "
                       "keyword rank shifts on top of the proceeds line so you can see which moves moved "
                       "the needle."),
        note);
    row->addLayout(text, 1);
    return note;
}

// The chart holds on to neither widget as a parent at first; sectionCard adopts it. The caption
// depends on the events and on whether they are shown, and stays right because both changes
// trigger a rebuild.
QWidget* RevenueDashboard::dailyProceedsCard(QWidget* parent) {
    auto* chart = new ProceedsChart(controller_, *this);
    auto* card =
        sectionCard(QStringLiteral("Daily proceeds"),
                    qtext(RevenueChartRules::caption(controller_.showEvents(), controller_.events().size())),
                    chart, parent);
    card->setObjectName(QStringLiteral("dailyProceedsCard"));
    return card;
}

}  // namespace vantrel::app
