/*
 * Builds one widget for the state the controller's analysis is in when make is called. The idle,
 * failed and result views each hold a button that calls analyze() on the controller; the running
 * view has none, so the card offers no second start during a run. Nothing here listens for the
 * outcome, so the owner of the card has to call make again to show a new state. The widgets belong
 * to the parent passed in.
 */
#include "Vantrel/Revenue/Views/RevenueAICard.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Revenue/RevenueController.hpp"
#include "Vantrel/Revenue/RevenueTabRules.hpp"
#include "Vantrel/Revenue/Views/RevenueWidgets.hpp"

namespace vantrel::app {

using Rules = RevenueTabRules;

namespace {

// Shared by Analyze, Retry and Re-analyze, which therefore carry the same object name; a card
// holds one of them at a time. An empty symbol gives a button with text alone. The controller is
// the connection's context object, so Qt drops the connection when the controller goes and the
// captured reference is not used after that.
QPushButton* runButton(RevenueController& controller, const QString& symbol, const QString& text,
                       QWidget* parent) {
    auto* button =
        symbol.isEmpty() ? new QPushButton(text, parent) : new QPushButton(symbolIcon(symbol), text, parent);
    button->setObjectName(QStringLiteral("aiRun"));
    QObject::connect(button, &QPushButton::clicked, &controller, [&controller] { controller.analyze(); });
    return button;
}

QWidget* idlePrompt(RevenueController& controller, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("aiIdle"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* badge = new TintSurface({RevenueTint::accent, 0.15, std::nullopt, 0, 0}, box);
    badge->setFixedSize(44, 44);
    auto* inner = new QHBoxLayout(badge);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(new TintSymbol(QStringLiteral("sparkles"), 18, RevenueTint::accent, badge), 0,
                     Qt::AlignCenter);
    row->addWidget(badge);
    // Created without a parent, because addLayout below hands it to the row. Its labels take `box`
    // as parent directly, so they are owned before the layouts are joined.
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(textLabel(QStringLiteral("Get a quick read on this window"), calloutPoints,
                              QFont::DemiBold, &DesignTokens::Palette::text, box));
    text->addWidget(
        wrappingLabel(QStringLiteral("Kestrio reads your daily proceeds, the previous-period comparison, "
                                     "your top countries and SKUs, and every event in the window \u2014 "
                                     "then writes 2 to 4 honest findings."),
                      captionPoints, &DesignTokens::Palette::textDim, box));
    // The stretch gives the text the spare width, which pushes the button to the right edge.
    row->addLayout(text, 1);
    auto* analyze = runButton(controller, QStringLiteral("sparkles"), QStringLiteral("Analyze"), box);
    setButtonStyle(*analyze, ButtonStyleKind::ship);
    row->addWidget(analyze);
    return box;
}

QWidget* runningRow(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("aiRunning"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new Spinner(14, &DesignTokens::Palette::textDim, box));
    row->addWidget(textLabel(QStringLiteral("Reading the window with Kestrio\u2026"), calloutPoints,
                             QFont::Normal, &DesignTokens::Palette::textDim, box));
    // Takes up the spare width, so the spinner and its text stay together on the left.
    row->addStretch(1);
    return box;
}

// Symbol and button are aligned to the top, so they stay level with the heading however tall the
// message below it grows. The message is shown as given, under its own object name, apart from the
// fixed heading.
QWidget* failureRow(RevenueController& controller, const std::string& message, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("aiFailed"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(
        new TintSymbol(QStringLiteral("exclamationmark.triangle.fill"), 14, RevenueTint::danger, box), 0,
        Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(textLabel(QStringLiteral("Couldn't run the analysis"), calloutPoints, QFont::DemiBold,
                              &DesignTokens::Palette::text, box));
    auto* detail = selectableLabel(qtext(message), captionPoints, &DesignTokens::Palette::textDim, box);
    detail->setObjectName(QStringLiteral("aiFailure"));
    text->addWidget(detail);
    row->addLayout(text, 1);
    auto* retry = runButton(controller, {}, QStringLiteral("Retry"), box);
    setControlSize(*retry, ControlSize::small);
    row->addWidget(retry, 0, Qt::AlignTop);
    return box;
}

// One tint from the rules colours the surface and the text, so a level of confidence looks the
// same throughout the pill. The inner call is qualified with Rules and reaches the function that
// picks text and tint, not this one.
QWidget* confidenceBadge(RevenueAnalysisService::AnalysisResult::Confidence confidence, QWidget* parent) {
    const auto badge = Rules::confidenceBadge(confidence);
    auto* pill = new TintSurface({badge.tint, 0.15, badge.tint, 0.3, 0}, parent);
    pill->setObjectName(QStringLiteral("confidenceBadge"));
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(7, 3, 7, 3);
    row->addWidget(
        textLabel(qtext(badge.text), caption2Points, QFont::Bold, tintRole(badge.tint), pill, true));
    pill->setToolTip(QStringLiteral("Kestrio's self-reported confidence in this analysis."));
    // Keeps the pill at the size of its text; a layout would otherwise be free to stretch it.
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

// The kind of the finding decides the symbol and its tint, and nothing else in the row. Title and
// detail both wrap, so the symbol is held at the top beside the title.
QWidget* findingRow(const RevenueAnalysisService::AnalysisResult::Finding& finding, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("finding"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const auto glyph = Rules::findingGlyph(finding.kind);
    auto* symbol = new TintSymbol(qtext(glyph.symbol), calloutPoints, glyph.tint, box);
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 1, 0, 0);
    text->setSpacing(2);
    text->addWidget(wrappingLabel(qtext(finding.title), calloutPoints, &DesignTokens::Palette::text, box,
                                  QFont::DemiBold));
    text->addWidget(
        wrappingLabel(qtext(finding.detail), calloutPoints, &DesignTokens::Palette::textDim, box));
    row->addLayout(text, 1);
    return box;
}

// Reads `result` only while building: the button's handler captures the controller alone, so the
// view keeps no reference to the analysis that a new run might replace.
QWidget* resultView(RevenueController& controller, const RevenueAnalysisService::AnalysisResult& result,
                    QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("aiResult"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* summary = new QHBoxLayout;
    summary->setSpacing(8);
    summary->addWidget(new TintSymbol(QStringLiteral("sparkles"), calloutPoints, RevenueTint::accent, box), 0,
                       Qt::AlignTop);
    auto* text = wrappingLabel(qtext(result.summary), calloutPoints, &DesignTokens::Palette::text, box);
    text->setObjectName(QStringLiteral("aiSummary"));
    // The summary takes the spare width and wraps within it, while the symbol and the confidence
    // pill keep their own.
    summary->addWidget(text, 1);
    summary->addWidget(confidenceBadge(result.confidence, box), 0, Qt::AlignTop);
    column->addLayout(summary);
    // With no findings the divider is left out too, so the footer follows the summary directly.
    if (!result.findings.empty()) {
        auto* divider = new TintSurface({RevenueTint::secondary, 0.2, std::nullopt, 0, 0.01}, box);
        divider->setFixedHeight(1);
        column->addWidget(divider);
        auto* findings = new QVBoxLayout;
        findings->setSpacing(10);
        for (const auto& finding : result.findings)
            findings->addWidget(findingRow(finding, box));
        column->addLayout(findings);
    }
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 4, 0, 0);
    footer->addWidget(
        textLabel(QStringLiteral("Generated by Kestrio. Correlations only \u2014 not proof of causation."),
                  caption2Points, QFont::Normal, &DesignTokens::Palette::textFaint, box));
    footer->addStretch(1);
    auto* again = runButton(controller, QStringLiteral("arrow.clockwise"), QStringLiteral("Re-analyze"), box);
    again->setFlat(true);
    setControlSize(*again, ControlSize::small);
    footer->addWidget(again);
    column->addLayout(footer);
    return box;
}

}  // namespace

// The rules weigh the run's status together with whether an analysis is there, and the switch
// turns their answer into a view.
QWidget* RevenueAICard::make(RevenueController& controller, QWidget* parent) {
    switch (Rules::aiState(controller.analysisStatus(), controller.analysis().has_value())) {
        case Rules::AIState::running:
            return runningRow(parent);
        case Rules::AIState::failed:
            return failureRow(controller, controller.analysisStatus().message, parent);
        case Rules::AIState::result:
            // The dereference relies on the rules answering `result` only when an analysis is
            // present, which is why has_value() is passed to them above.
            return resultView(controller, *controller.analysis(), parent);
        case Rules::AIState::idle:
            break;
    }
    // Idle leaves the switch by its break, so the prompt is also what any state without a case of
    // its own would get.
    return idlePrompt(controller, parent);
}

}  // namespace vantrel::app
