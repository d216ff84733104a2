/*
 * Fills three lists, by country, SKU and source, from the controller's derived figures; their rows
 * act as filters. A click on an unselected row sets the filter of its own list, and a click on the
 * selected row clears all three through clearFilters. Rows are built from the figures and
 * selection of the moment and do not follow later changes, so a list has to be built again after
 * the controller changes.
 */
#include "Vantrel/Revenue/Views/RevenueBreakdowns.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Core/Foundation/LocaleFormat.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Revenue/RevenueController.hpp"
#include "Vantrel/Revenue/RevenueMoney.hpp"
#include "Vantrel/Revenue/RevenueTabRules.hpp"
#include "Vantrel/Revenue/Views/RevenueWidgets.hpp"

namespace vantrel::app {

using Rules = RevenueTabRules;

namespace {

// Passing the widget to the constructor installs the layout on it and gives it ownership. The
// margins start at zero; a row that needs padding sets it after this call, or it would be
// overwritten.
QVBoxLayout* column(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

RowButton* rowButton(bool selected, bool enabled, const std::string& help, QWidget* parent) {
    auto* row = new RowButton(selected, parent);
    row->setEnabled(enabled);
    setPlainToolTip(*row, help);
    return row;
}

// A right-aligned number. The minimum width lets figures line up from row to row when their texts
// differ in length; 0 leaves the label at its natural width.
QLabel* figure(const QString& text, double points, DesignTokens::ColorRole role, QWidget* parent,
               int minimum = 0) {
    auto* label = textLabel(text, points, QFont::Normal, role, parent, true);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (minimum > 0)
        label->setMinimumWidth(minimum);
    return label;
}

}  // namespace

void RevenueBreakdowns::clearFilters(RevenueController& controller) {
    controller.setSelectedCountry(std::nullopt);
    controller.setSelectedSKU(std::nullopt);
    controller.setSelectedSource(std::nullopt);
}

QWidget* RevenueBreakdowns::countryList(RevenueController& controller, QWidget* parent) {
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("countryList"));
    auto* rows = column(list, 6);
    const auto& countries = controller.derived().topCountries;
    // The bars take the first row as their reference, not the total, so the list is expected to
    // come with the largest first. An empty list has no front to read.
    const double first = countries.empty() ? 0 : countries.front().proceeds;
    const LocaleFormat locale;
    const auto& currency = controller.selectedCurrency();
    for (std::size_t rank = 0; rank < countries.size(); ++rank) {
        const auto& slice = countries[rank];
        // "Other" stands for the tail, not for one country, so its row is disabled and cannot
        // become a filter. It also gets a globe for a flag, a muted bar and its own help text.
        const bool other = slice.country == "Other";
        // With no country selected the optional is empty and equals no code, so no row is marked.
        const bool selected = controller.selectedCountry() == slice.country;
        const std::string name = RevenueDerivation::countryName(slice.country);
        auto* row =
            rowButton(selected, !other, other ? Rules::countryTailHelp : Rules::scopeHelp(name), list);
        row->setObjectName(QStringLiteral("country-") + qtext(slice.country));
        auto* inner = column(row, 6);
        inner->setContentsMargins(8, 6, 8, 6);
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(textLabel(
            other ? QStringLiteral("\U0001F310") : qtext(RevenueDerivation::flagEmoji(slice.country)),
            calloutPoints, QFont::Normal, &DesignTokens::Palette::text, row));
        auto* nameLabel =
            textLabel(qtext(name), calloutPoints, QFont::Normal, &DesignTokens::Palette::text, row);
        nameLabel->setElideMode(Qt::ElideRight);
        line->addWidget(nameLabel, 1);
        line->addWidget(figure(qtext(RevenueMoney::count(slice.units, locale)), captionPoints,
                               &DesignTokens::Palette::textDim, row));
        line->addWidget(figure(qtext(RevenueMoney::compact(slice.proceeds, currency)), calloutPoints,
                               &DesignTokens::Palette::text, row, 64));
        inner->addLayout(line);
        inner->addWidget(new ShareBar(Rules::shareFraction(slice.proceeds, first),
                                      other ? RevenueTint::secondary : RevenueTint::accent,
                                      other ? 0.45 : Rules::countryTintOpacity(rank), row));
        // The code and the selected flag are captured by value, so the handler does not depend on
        // the slice outliving the build. The flag is the one from building time: a row built as
        // selected clears the filters, any other sets its country. The list as context ends the
        // connection with the list.
        QObject::connect(row, &RowButton::clicked, list, [&controller, code = slice.country, selected] {
            if (selected)
                clearFilters(controller);
            else
                controller.setSelectedCountry(code);
        });
        rows->addWidget(row);
    }
    return list;
}

QWidget* RevenueBreakdowns::skuList(RevenueController& controller, QWidget* parent) {
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("skuList"));
    auto* rows = column(list, 4);
    const auto& skus = controller.derived().skuBreakdown;
    // This list says so in words when there is nothing to show; the country and source lists come
    // back without rows.
    if (skus.empty()) {
        rows->addWidget(textLabel(QString::fromUtf8(Rules::noSKUActivity), calloutPoints, QFont::Normal,
                                  &DesignTokens::Palette::textDim, list));
        return list;
    }
    const LocaleFormat locale;
    for (const auto& slice : skus) {
        const bool selected = controller.selectedSKU() == slice.sku;
        auto* row = rowButton(selected, true, Rules::scopeHelp(slice.title), list);
        row->setObjectName(QStringLiteral("sku-") + qtext(slice.sku));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        line->setSpacing(8);
        // SKUs of the current app get a full accent dot, others a faint secondary one; the
        // proceeds further down are dimmed by the same flag.
        auto* dot = new TintSurface({slice.matchesCurrentApp ? RevenueTint::accent : RevenueTint::secondary,
                                     slice.matchesCurrentApp ? 1.0 : 0.4, std::nullopt, 0, 0},
                                    row);
        dot->setFixedSize(8, 8);
        line->addWidget(dot);
        auto* names = new QVBoxLayout;
        names->setSpacing(1);
        auto* title =
            textLabel(qtext(slice.title), calloutPoints, QFont::Normal, &DesignTokens::Palette::text, row);
        title->setElideMode(Qt::ElideRight);
        names->addWidget(title);
        auto* code = textLabel(qtext(slice.sku), captionPoints, QFont::Normal,
                               &DesignTokens::Palette::textDim, row, true);
        code->setElideMode(Qt::ElideRight);
        names->addWidget(code);
        line->addLayout(names, 1);
        auto* figures = new QVBoxLayout;
        figures->setSpacing(1);
        figures->addWidget(figure(
            qtext(RevenueMoney::compact(slice.proceeds, controller.selectedCurrency())), calloutPoints,
            slice.matchesCurrentApp ? &DesignTokens::Palette::text : &DesignTokens::Palette::textDim, row));
        figures->addWidget(figure(qtext(RevenueMoney::count(slice.units, locale) + " units"), captionPoints,
                                  &DesignTokens::Palette::textFaint, row));
        line->addLayout(figures);
        // Works as in the country list, but captures the SKU and not the title shown, since the
        // selection is compared with the SKU.
        QObject::connect(row, &RowButton::clicked, list, [&controller, sku = slice.sku, selected] {
            if (selected)
                clearFilters(controller);
            else
                controller.setSelectedSKU(sku);
        });
        rows->addWidget(row);
    }
    return list;
}

// The rows and their order come from the impressions. Downloads are a second list, joined by
// source name to give the ratio, so a source with downloads but no impression entry gets no row.
QWidget* RevenueBreakdowns::sourceList(RevenueController& controller, QWidget* parent) {
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("sourceList"));
    auto* rows = column(list, 6);
    const auto& derived = controller.derived();
    const auto downloads = Rules::downloadsBySource(derived.topDownloadSources);
    const auto& sources = derived.topImpressionSources;
    const double first = sources.empty() ? 0 : double(sources.front().value);
    const LocaleFormat locale;
    for (const auto& slice : sources) {
        const bool other = slice.source == "Other";
        const bool selected = controller.selectedSource() == slice.source;
        const RevenueTint tint = other ? RevenueTint::secondary : RevenueTint::info;
        const double opacity = other ? 0.5 : 1;
        auto* row = rowButton(selected, !other,
                              other ? Rules::sourceTailHelp : Rules::sourceHelp(slice.source), list);
        row->setObjectName(QStringLiteral("source-") + qtext(slice.source));
        auto* inner = column(row, 6);
        inner->setContentsMargins(8, 6, 8, 6);
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* symbol = new TintSymbol(qtext(Rules::sourceSymbol(slice.source)), 13, tint, row, opacity);
        // A fixed width makes the names start at the same x, whatever the width of the symbol.
        symbol->setFixedWidth(18);
        line->addWidget(symbol);
        auto* name =
            textLabel(qtext(slice.source), calloutPoints, QFont::Normal, &DesignTokens::Palette::text, row);
        name->setElideMode(Qt::ElideRight);
        line->addWidget(name, 1);
        // A source without a download entry counts as 0: 1000 impressions and no match ask for the
        // ratio of 1000 and 0. When the rules return no ratio the label is left out, and the
        // stretched name takes its space.
        const auto found = downloads.find(slice.source);
        if (const auto ratio =
                Rules::downloadRatio(slice.value, found == downloads.end() ? 0 : found->second))
            line->addWidget(figure(qtext(*ratio), captionPoints, &DesignTokens::Palette::textDim, row));
        line->addWidget(figure(qtext(RevenueMoney::count(slice.value, locale)), calloutPoints,
                               &DesignTokens::Palette::text, row, 64));
        inner->addLayout(line);
        // The symbol and the bar share tint and opacity, so the tail row looks muted in both
        // places.
        inner->addWidget(new ShareBar(Rules::shareFraction(double(slice.value), first), tint, opacity, row));
        QObject::connect(row, &RowButton::clicked, list, [&controller, source = slice.source, selected] {
            if (selected)
                clearFilters(controller);
            else
                controller.setSelectedSource(source);
        });
        rows->addWidget(row);
    }
    return list;
}

}  // namespace vantrel::app
