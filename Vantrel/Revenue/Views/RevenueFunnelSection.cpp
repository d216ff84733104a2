/*
 * Produces the analytics section as one widget, in one pass over the controller's current state.
 * The entry point first reduces the status and the totals to a single case; each case but one ends
 * in a note. The remaining case builds a row of step tiles with a conversion column between
 * neighbours and wraps it in a card. Nothing here connects to a signal or keeps the controller, so
 * the result is a snapshot and later changes need a fresh call.
 */
#include "Vantrel/Revenue/Views/RevenueFunnelSection.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Core/Foundation/LocaleFormat.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Revenue/RevenueController.hpp"
#include "Vantrel/Revenue/RevenueMoney.hpp"
#include "Vantrel/Revenue/RevenueTabRules.hpp"
#include "Vantrel/Revenue/Views/RevenueCards.hpp"
#include "Vantrel/Revenue/Views/RevenueSparkline.hpp"
#include "Vantrel/Revenue/Views/RevenueWidgets.hpp"

namespace vantrel::app {

using Rules = RevenueTabRules;

namespace {

// What one tile shows. The total and the series are filled from different sources, so the tile
// prints the total as given and does not add up the series.
struct Step {
    QString label;
    QString symbol;
    RevenueTint tint;
    std::int64_t total;
    std::vector<std::pair<TimePoint, double>> series;
};

// Keeps the order of the input and widens each count to double, the type the sparkline takes. An
// empty list gives an empty series.
std::vector<std::pair<TimePoint, double>> valuesOf(
    const std::vector<AnalyticsReportService::DailyValue>& values) {
    std::vector<std::pair<TimePoint, double>> out;
    for (const auto& value : values)
        out.emplace_back(value.date, double(value.total));
    return out;
}

// The rule looks at the bare values, so the dates are dropped first. The KPI tiles ask the same
// rule, which keeps both places consistent about when a trend is drawn.
bool showsTrend(const std::vector<std::pair<TimePoint, double>>& series) {
    std::vector<double> values;
    for (const auto& entry : series)
        values.push_back(entry.second);
    return Rules::showsSparkline(values);
}

QWidget* stepTile(const Step& step, const std::vector<TimePoint>& eventDays, QWidget* parent) {
    auto* tile = new TintSurface({step.tint, 0.08, step.tint, 0.3, 10}, parent);
    // Uses the label as written, before the upper-casing below: the second tile is
    // "funnelStep-Page Views".
    tile->setObjectName(QStringLiteral("funnelStep-") + step.label);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(5);
    header->addWidget(new TintSymbol(step.symbol, captionPoints, step.tint, tile));
    auto* label = textLabel(step.label.toUpper(), caption2Points, QFont::Bold,
                            &DesignTokens::Palette::textDim, tile, true);
    // A long label such as "FIRST-TIME DOWNLOADS" is cut with an ellipsis when the tile gets
    // narrow. The stretch below hands it the width the symbol leaves.
    label->setElideMode(Qt::ElideRight);
    header->addWidget(label, 1);
    column->addLayout(header);
    auto* total = textLabel(qtext(RevenueMoney::count(step.total, LocaleFormat())), title3Points,
                            QFont::DemiBold, &DesignTokens::Palette::text, tile);
    total->setObjectName(QStringLiteral("funnelTotal"));
    column->addWidget(total);
    QWidget* strip = nullptr;
    if (showsTrend(step.series)) {
        // The height of 22 has to stay equal to the placeholder's in the other branch.
        strip = new RevenueSparkline(step.series, eventDays, step.tint, 22, tile);
    } else {
        strip = new QWidget(tile);  // keeps the four tiles one height
        strip->setFixedHeight(22);
    }
    // Either branch ends up under the same name, so a lookup finds one strip per tile whether or
    // not a trend is drawn.
    strip->setObjectName(QStringLiteral("funnelTrend"));
    column->addWidget(strip);
    return tile;
}

// The fixed width keeps the rate's text from changing the share of the row left to the tiles. Both
// totals go to the rule unchecked, a zero in `previous` included.
QWidget* conversionColumn(std::int64_t previous, std::int64_t next, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setFixedWidth(60);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(
        new TintSymbol(QStringLiteral("arrow.right"), captionPoints, RevenueTint::secondary, box), 0,
        Qt::AlignHCenter);
    auto* pill = new TintSurface({std::nullopt, 0.7, std::nullopt, 0, 0}, box);
    auto* inner = new QHBoxLayout(pill);
    inner->setContentsMargins(8, 3, 8, 3);
    auto* text = textLabel(qtext(Rules::conversion(previous, next)), captionPoints, QFont::DemiBold,
                           &DesignTokens::Palette::textDim, pill, true);
    text->setObjectName(QStringLiteral("funnelConversion"));
    inner->addWidget(text);
    column->addWidget(pill, 0, Qt::AlignHCenter);
    return box;
}

// Three of the series come from the funnel's own chart lists; paid units have none there and are
// picked out of the general daily series.
QWidget* funnelRow(const RevenueController& controller, const Rules::FunnelTotals& totals, QWidget* parent) {
    const auto& derived = controller.derived();
    std::vector<std::pair<TimePoint, double>> paid;
    for (const auto& point : derived.dailySeries)
        paid.emplace_back(point.date, double(point.paidUnits));
    // Stays empty while events are switched off, so the sparklines then get no days to mark. The
    // same list serves all four tiles.
    std::vector<TimePoint> eventDays;
    if (controller.showEvents())
        for (const auto& event : controller.events())
            eventDays.push_back(event.date);
    // The order matters: the loop below computes each rate from neighbouring entries, so moving a
    // step changes what the rates mean.
    const Step steps[] = {
        {QStringLiteral("Impressions"), QStringLiteral("eye.fill"), RevenueTint::info, totals.impressions,
         valuesOf(derived.funnelImpressionsForChart)},
        {QStringLiteral("Page Views"), QStringLiteral("rectangle.portrait.fill"), RevenueTint::purple,
         totals.pageViews, valuesOf(derived.funnelPageViewsForChart)},
        {QStringLiteral("First-time Downloads"), QStringLiteral("arrow.down.circle.fill"),
         RevenueTint::success, totals.downloads, valuesOf(derived.funnelFirstTimeDownloadsForChart)},
        {QStringLiteral("Paid Units"), QStringLiteral("creditcard.fill"), RevenueTint::accent,
         totals.paidUnits, paid}};
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("funnelRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        // Four steps give three rates. At i = 1 the column compares impressions with page views;
        // at i = 0 there is no step before, and the guard keeps the index from running below the
        // array.
        if (i > 0)
            layout->addWidget(conversionColumn(steps[i - 1].total, steps[i].total, row));
        layout->addWidget(stepTile(steps[i], eventDays, row), 1);
    }
    return row;
}

}  // namespace

QWidget* RevenueFunnelSection::make(const RevenueController& controller, QWidget* parent) {
    const auto totals = Rules::funnelTotals(controller.derived(), controller.selectedSource().has_value());
    // Every case except `funnel` returns at once. There is no default, so an enumerator added
    // without a case here would fall out of the switch and show the funnel card.
    switch (Rules::analyticsShown(controller.funnelStatus(), totals)) {
        case Rules::AnalyticsShown::justCreated:
            return analyticsNote(
                QStringLiteral("Analytics access requested"),
                QStringLiteral(
                    "Vantrel just asked App Store Connect to start producing daily analytics reports for "
                    "this app. Apple typically begins generating reports within 24-48 hours; come back "
                    "tomorrow and the funnel will populate. Once Apple's caught up, we keep pulling daily."),
                parent);
        case Rules::AnalyticsShown::propagating:
            return analyticsNote(
                QStringLiteral("Analytics still propagating"),
                QStringLiteral(
                    "An analytics request exists for this app but Apple hasn't produced reports for the "
                    "selected window yet. This is normal for the first ~48 hours after the request was "
                    "created, or for very small-volume apps. The funnel will populate as soon as "
                    "instances appear \u2014 refresh in a few hours."),
                parent);
        case Rules::AnalyticsShown::failed:
            // The only note whose text comes from the status itself; the others are fixed.
            return analyticsFailureNote(qtext(controller.funnelStatus().message()), parent);
        case Rules::AnalyticsShown::noActivity:
            return analyticsNote(
                QStringLiteral("No analytics activity yet"),
                QStringLiteral(
                    "Apple's reports came back with zero impressions, page views, and downloads for this "
                    "window. Either the app is brand-new with no Store visibility yet, or the window "
                    "predates the first analytics report Apple generated for this app."),
                parent);
        case Rules::AnalyticsShown::funnel:
            break;
    }
    // The row is built without a parent because it is handed to the card as its content.
    auto* card = sectionCard(
        QStringLiteral("Conversion funnel"),
        QStringLiteral("Impressions \u2192 product page views \u2192 downloads \u2192 paid units. "
                       "Hover a step for the daily breakdown."),
        funnelRow(controller, totals, nullptr), parent);
    card->setObjectName(QStringLiteral("funnelCard"));
    return card;
}

}  // namespace vantrel::app
