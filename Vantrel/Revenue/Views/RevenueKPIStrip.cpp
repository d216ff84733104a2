/*
 * Turns the controller's derived figures into a list of plain card values and then draws each
 * value as a tile. All formatting and comparison with the earlier window happens in the first
 * stage, so the drawing stage needs no controller. A tile's badge and sparkline are optional and
 * are left out when the card has no value for them. The strip does not follow the controller's
 * signals; new figures need a new strip.
 */
#include "Vantrel/Revenue/Views/RevenueKPIStrip.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Core/Foundation/LocaleFormat.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Revenue/RevenueController.hpp"
#include "Vantrel/Revenue/RevenueMoney.hpp"
#include "Vantrel/Revenue/Views/RevenueSparkline.hpp"
#include "Vantrel/Revenue/Views/RevenueWidgets.hpp"

namespace vantrel::app {

using Rules = RevenueTabRules;

// The result's order is the order of the tiles from left to right.
std::vector<KPICard> RevenueKPIStrip::cards(const RevenueController& controller) {
    const auto& derived = controller.derived();
    const LocaleFormat locale;
    // Both lists follow the order of the daily series, one entry per point, with units widened to
    // double for the sparkline.
    std::vector<double> proceeds;
    std::vector<double> units;
    for (const auto& point : derived.dailySeries) {
        proceeds.push_back(point.proceeds);
        units.push_back(double(point.units));
    }
    // Proceeds and units carry a change against the previous totals and a daily series. Countries
    // has neither, so its two empty optionals give a tile with no badge and no chart.
    return {
        {QStringLiteral("Proceeds"),
         qtext(RevenueMoney::full(derived.totalProceeds, controller.selectedCurrency(), locale)),
         qtext(Rules::proceedsSubtitle(controller.publishedDayCount(), controller.selectedCurrency(),
                                       controller.isShowingConvertedTotals())),
         QStringLiteral("creditcard.fill"), RevenueTint::accent,
         Rules::change(derived.totalProceeds, derived.previousTotalProceeds), proceeds},
        {QStringLiteral("Units"), qtext(RevenueMoney::count(derived.totalUnits, locale)),
         QStringLiteral("downloads + redownloads + updates"), QStringLiteral("arrow.down.circle.fill"),
         RevenueTint::info, Rules::change(double(derived.totalUnits), double(derived.previousTotalUnits)),
         units},
        {QStringLiteral("Countries"), QString::number(derived.activeCountryCount),
         QStringLiteral("with at least one download or sale"), QStringLiteral("globe"), RevenueTint::success,
         std::nullopt, std::nullopt},
    };
}

// The direction is decided once, and arrow and colour both derive from it, so they cannot
// disagree. `points` sizes the arrow and the text alike.
QWidget* RevenueKPIStrip::deltaBadge(double change, double points, QWidget* parent) {
    const bool up = Rules::isUp(change);
    const RevenueTint tint = up ? RevenueTint::success : RevenueTint::danger;
    auto* badge = new TintSurface({tint, 0.12, std::nullopt, 0, 0}, parent);
    badge->setObjectName(QStringLiteral("deltaBadge"));
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(3);
    row->addWidget(new TintSymbol(up ? QStringLiteral("arrow.up.right") : QStringLiteral("arrow.down.right"),
                                  points, tint, badge));
    auto* text =
        textLabel(qtext(Rules::deltaText(change)), points, QFont::DemiBold, tintRole(tint), badge, true);
    text->setObjectName(QStringLiteral("deltaText"));
    row->addWidget(text);
    badge->setToolTip(QStringLiteral("Change vs the equal-length window just before this one."));
    // Holds the badge at its natural size; otherwise a layout with spare room could stretch the
    // tinted surface.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

QWidget* KPICard::make(QWidget* parent) const {
    auto* card = new TintSurface({std::nullopt, 0.5, std::nullopt, 0.4, 12}, parent);
    // Built from the title as written, not the upper-cased one shown: "kpi-Proceeds".
    card->setObjectName(QStringLiteral("kpi-") + title);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new TintSymbol(systemImage, 12, tint, card));
    header->addWidget(textLabel(title.toUpper(), captionPoints, QFont::DemiBold,
                                &DesignTokens::Palette::textDim, card, true));
    header->addStretch(1);
    if (delta)
        header->addWidget(RevenueKPIStrip::deltaBadge(*delta, captionPoints, card));
    column->addLayout(header);
    auto* figure = textLabel(value, 20, QFont::DemiBold, &DesignTokens::Palette::text, card);
    figure->setObjectName(QStringLiteral("kpiValue"));
    column->addWidget(figure);
    auto* note = textLabel(subtitle, captionPoints, QFont::Normal, &DesignTokens::Palette::textFaint, card);
    // Caps the note's height, so a long subtitle cannot make its tile grow without limit.
    note->setMaximumLines(2);
    note->setObjectName(QStringLiteral("kpiSubtitle"));
    column->addWidget(note);
    // The optional is tested before it is dereferenced. A series the rule turns down leaves no
    // gap, as the extra spacing is added only along with the chart.
    if (sparkline && Rules::showsSparkline(*sparkline)) {
        auto* chart = new RevenueSparkline(*sparkline, tint, 28, card);
        chart->setObjectName(QStringLiteral("kpiSparkline"));
        column->addSpacing(2);
        column->addWidget(chart);
    }
    return card;
}

// Equal stretch gives each tile the same share of the width. The cards live only as long as the
// loop, so the widgets must not keep references into them.
QWidget* RevenueKPIStrip::make(const RevenueController& controller, QWidget* parent) {
    auto* strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("kpiStrip"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (const auto& card : cards(controller))
        row->addWidget(card.make(strip), 1);
    return strip;
}

}  // namespace vantrel::app
