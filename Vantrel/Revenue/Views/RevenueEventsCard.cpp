/*
 * Builds the three event sections of the dashboard: the list of events, the proceeds before and
 * after one event, and the funnel rates before and after one. The figures arrive computed, apart
 * from the daily averages, and the helpers at the top turn them into dots, rows, value columns and
 * badges. The cards hold no state of their own: pointing at a row or clicking it is passed to the
 * caller's hooks, and new data means building new cards.
 */
#include "Vantrel/Revenue/Views/RevenueEventsCard.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Core/Foundation/LocaleFormat.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Revenue/RevenueChartRules.hpp"
#include "Vantrel/Revenue/RevenueController.hpp"
#include "Vantrel/Revenue/RevenueMoney.hpp"
#include "Vantrel/Revenue/Views/RevenueCards.hpp"
#include "Vantrel/Revenue/Views/RevenueWidgets.hpp"

namespace vantrel::app {

using Chart = RevenueChartRules;

namespace {

// Fill and symbol share the tint of the event's kind. At full opacity the symbol would vanish into
// the fill, so it is white by default; a caller that passes a faint fill, such as 0.15, turns the
// white off and lets the tinted symbol show.
QWidget* kindDot(RevenueEvent::Kind kind, int size, double symbolSize, QWidget* parent,
                 double fillOpacity = 1, bool whiteSymbol = true) {
    auto* dot = new TintSurface({Chart::kindTint(kind), fillOpacity, std::nullopt, 0, 0}, parent);
    dot->setFixedSize(size, size);
    auto* layout = new QHBoxLayout(dot);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* symbol = new TintSymbol(qtext(Chart::kindSymbol(kind)), symbolSize, Chart::kindTint(kind), dot);
    symbol->setWhite(whiteSymbol);
    layout->addWidget(symbol, 0, Qt::AlignCenter);
    return dot;
}

// Makes one clickable row: dot, title with an optional summary, and the date at the right. The
// object name carries the event's id, so a row can be found by its event.
QWidget* eventRow(const RevenueEvent& event, const RevenueEventsCard::Hooks& hooks, QWidget* parent) {
    auto* row = new RowButton(false, parent, Chart::kindTint(event.kind));
    row->setObjectName(QStringLiteral("event-") + qtext(event.id));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 8, 6);
    line->setSpacing(10);
    line->addWidget(kindDot(event.kind, 24, 11, row));
    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    auto* title =
        textLabel(qtext(event.title), calloutPoints, QFont::Normal, &DesignTokens::Palette::text, row);
    // Titles and summaries are cut with an ellipsis on one line, so a long one cannot push the
    // date out of the row.
    title->setElideMode(Qt::ElideRight);
    text->addWidget(title);
    // Without a summary no label is added, and the row is just one line high.
    if (event.summary) {
        auto* summary = textLabel(qtext(*event.summary), captionPoints, QFont::Normal,
                                  &DesignTokens::Palette::textDim, row);
        summary->setElideMode(Qt::ElideRight);
        text->addWidget(summary);
    }
    line->addLayout(text, 1);
    line->addWidget(textLabel(qtext(Chart::eventDate(event.date, LocaleFormat())), captionPoints,
                              QFont::Normal, &DesignTokens::Palette::textDim, row, true));
    setPlainToolTip(*row, Chart::rowHelp(event));
    // The event and the hooks are captured by copy, because the row lives on after the caller's
    // hooks and possibly the controller's event list have gone. Leaving the row reports an empty
    // event, which is how the caller learns to clear its hover. Either hook may be unset and is
    // tested before the call.
    QObject::connect(row, &RowButton::hovered, row, [row, event, hooks](bool inside) {
        row->setHighlighted(inside);
        if (hooks.hover)
            hooks.hover(inside ? std::optional(event) : std::nullopt);
    });
    QObject::connect(row, &RowButton::clicked, row, [event, hooks] {
        if (hooks.select)
            hooks.select(event);
    });
    return row;
}

// Stacks a caption, a value and the number of days the value was averaged over, so the reader can
// judge how much data stands behind it.
QWidget* metric(const QString& label, const QString& value, std::int64_t days, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(textLabel(label.toUpper(), caption2Points, QFont::DemiBold,
                                &DesignTokens::Palette::textFaint, box, true));
    column->addWidget(
        textLabel(value, calloutPoints, QFont::Normal, &DesignTokens::Palette::text, box, true));
    column->addWidget(textLabel(qtext(RevenueImpact::dayCount(days)), caption2Points, QFont::Normal,
                                &DesignTokens::Palette::textFaint, box));
    return box;
}

// The value comes as finished text, so the formatting of a rate is decided where the funnel steps
// are made.
QWidget* rateColumn(const QString& label, const std::string& value, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(
        textLabel(label, caption2Points, QFont::Normal, &DesignTokens::Palette::textFaint, box));
    column->addWidget(
        textLabel(qtext(value), calloutPoints, QFont::Normal, &DesignTokens::Palette::text, box, true));
    return box;
}

// The sign of the change picks arrow and colour through isUp, and the text is formatted from the
// same number, so the three agree.
QWidget* signedBadge(double change, double points, QWidget* parent) {
    const bool up = RevenueTabRules::isUp(change);
    const RevenueTint tint = up ? RevenueTint::success : RevenueTint::danger;
    auto* badge = new TintSurface({tint, 0.12, std::nullopt, 0, 0}, parent);
    badge->setObjectName(QStringLiteral("changeBadge"));
    auto* row = new QHBoxLayout(badge);
    // The padding follows the text size. For captionPoints the comparison is false and the badge
    // gets margins of 6 and 2 with a spacing of 3; larger text gets 10 and 5 with a spacing of 4.
    row->setContentsMargins(points > captionPoints ? 10 : 6, points > captionPoints ? 5 : 2,
                            points > captionPoints ? 10 : 6, points > captionPoints ? 5 : 2);
    row->setSpacing(points > captionPoints ? 4 : 3);
    row->addWidget(new TintSymbol(up ? QStringLiteral("arrow.up.right") : QStringLiteral("arrow.down.right"),
                                  points, tint, badge));
    auto* text = textLabel(qtext(RevenueTabRules::signedPercent(change)), points, QFont::Bold, tintRole(tint),
                           badge, true);
    text->setObjectName(QStringLiteral("changeText"));
    row->addWidget(text);
    // The fixed policy keeps the badge at the size of its text when the row around it has room to
    // spare.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

}  // namespace

// Rows appear in the order in which the controller holds the events. With no events the card would
// still be built around an empty list, so the caller decides beforehand whether to show it.
QWidget* RevenueEventsCard::eventsCard(const RevenueController& controller, const Hooks& hooks,
                                       QWidget* parent) {
    // Created without a parent; sectionCard below takes it over.
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    for (const auto& event : controller.events())
        rows->addWidget(eventRow(event, hooks, list));
    auto* card =
        sectionCard(QStringLiteral("What happened in this window"),
                    QStringLiteral("Metadata pushes, keyword rank moves, and version events overlaid on the "
                                   "chart above."),
                    list, parent);
    card->setObjectName(QStringLiteral("eventsCard"));
    return card;
}

QWidget* RevenueEventsCard::eventImpactCard(const RevenueImpact::EventImpact& impact,
                                            const std::optional<std::string>& currency, QWidget* parent) {
    // The same surface values as the other cards use, but built here because the large dot stands
    // to the left of the heading, which sectionCard has no place for.
    auto* card = new TintSurface({std::nullopt, 0.45, std::nullopt, 0.4, 12}, parent);
    card->setObjectName(QStringLiteral("eventImpactCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    row->addWidget(kindDot(impact.event.kind, 44, 18, card, 0.15, false), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(textLabel(qtext(RevenueImpact::afterYourLast(impact.event.kind)), captionPoints,
                                QFont::DemiBold, &DesignTokens::Palette::textDim, card, true));
    column->addWidget(wrappingLabel(qtext(impact.event.title), calloutPoints, &DesignTokens::Palette::text,
                                    card, QFont::DemiBold));
    auto* figures = new QHBoxLayout;
    figures->setSpacing(14);
    // The stretches before and after the event can differ in length, so their totals are not
    // comparable and each is divided by its own days. For example, 140 over 7 days gives 20 a day
    // and 90 over 3 days gives 30, a rise although the total fell. Both day counts must be above
    // zero.
    const double before = impact.preProceeds / double(impact.preDays);
    const double after = impact.postProceeds / double(impact.postDays);
    figures->addWidget(metric(QStringLiteral("Daily avg before"),
                              qtext(RevenueMoney::compact(before, currency)), impact.preDays, card));
    figures->addWidget(metric(QStringLiteral("Daily avg after"),
                              qtext(RevenueMoney::compact(after, currency)), impact.postDays, card));
    figures->addStretch(1);
    // The change is optional. When there is none, a dash takes the place of the percentage in a
    // badge with the same object name, margins and spacing as the large signedBadge, so the layout
    // of the card does not shift.
    if (const auto change = RevenueImpact::averageChange(impact)) {
        figures->addWidget(signedBadge(*change, title3Points, card));
    } else {
        auto* badge = new TintSurface({RevenueTint::success, 0.12, std::nullopt, 0, 0}, card);
        badge->setObjectName(QStringLiteral("changeBadge"));
        auto* inner = new QHBoxLayout(badge);
        inner->setContentsMargins(10, 5, 10, 5);
        inner->setSpacing(4);
        inner->addWidget(
            new TintSymbol(QStringLiteral("arrow.up.right"), title3Points, RevenueTint::success, badge));
        inner->addWidget(textLabel(QStringLiteral("\u2014"), title3Points, QFont::Bold,
                                   &DesignTokens::Palette::success, badge, true));
        figures->addWidget(badge);
    }
    column->addLayout(figures);
    column->addWidget(
        wrappingLabel(QStringLiteral("Observed change, not necessarily caused. Compare a window with no "
                                     "events to gauge baseline noise."),
                      caption2Points, &DesignTokens::Palette::textFaint, card));
    row->addLayout(column, 1);
    return card;
}

// Draws one box for each funnel step, with the rate before, an arrow and the rate after. Title and
// subtitle are derived from the event the impact belongs to.
QWidget* RevenueEventsCard::funnelImpactCard(const RevenueImpact::FunnelImpact& impact, QWidget* parent) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    for (const auto& step : RevenueImpact::funnelSteps(impact)) {
        auto* box = new TintSurface({std::nullopt, 0.5, std::nullopt, 0, 8}, content);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(6);
        column->addWidget(textLabel(qtext(step.label).toUpper(), caption2Points, QFont::Bold,
                                    &DesignTokens::Palette::textDim, box, true));
        auto* values = new QHBoxLayout;
        values->setSpacing(8);
        values->addWidget(rateColumn(QStringLiteral("Before"), step.before, box));
        values->addWidget(
            new TintSymbol(QStringLiteral("arrow.right"), captionPoints, RevenueTint::secondary, box));
        values->addWidget(rateColumn(QStringLiteral("After"), step.after, box));
        // A step without a change to state shows its two rates and no badge, unlike the event
        // impact card, which puts a dash there.
        if (step.change)
            values->addWidget(signedBadge(*step.change, captionPoints, box));
        column->addLayout(values);
        row->addWidget(box);
    }
    // Takes the remaining width, so the boxes keep their natural size at the left instead of
    // spreading across the card.
    row->addStretch(1);
    auto* card = sectionCard(qtext(RevenueImpact::funnelTitle(impact.event)),
                             qtext(RevenueImpact::funnelSubtitle(impact.event)), content, parent);
    card->setObjectName(QStringLiteral("funnelImpactCard"));
    return card;
}

}  // namespace vantrel::app
