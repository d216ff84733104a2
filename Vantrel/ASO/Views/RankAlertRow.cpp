/*
 * Builds one alert row in a single pass: the severity becomes a tone, the tone a palette colour,
 * and that colour marks the panel, its outline, the symbol and the summary. The texts are set in
 * the constructor and nothing here updates them later, so a changed alert needs a new row.
 */
#include "Vantrel/ASO/Views/RankAlertRow.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Vantrel/ASO/ASOHealthTexts.hpp"
#include "Vantrel/ASO/Views/ToneSymbol.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

// Returns a pointer to a palette member, not a colour, so the receiving widget can look it up in
// its own palette. A value outside the three tones falls back to dim text.
DesignTokens::ColorRole toneRole(aso::AlertTone tone) {
    switch (tone) {
        case aso::AlertTone::bad:
            return &DesignTokens::Palette::danger;
        case aso::AlertTone::good:
            return &DesignTokens::Palette::success;
        case aso::AlertTone::neutral:
            return &DesignTokens::Palette::textDim;
    }
    return &DesignTokens::Palette::textDim;
}

}  // namespace

// The base is initialised before the body runs, so it cannot use the local role below. A bad tone
// gives a danger fill at 0.08 and outline at 0.3.
RankAlertRow::RankAlertRow(const RankVelocityDetector::Alert& alert, QWidget* parent)
    : RoundedPanel(toneRole(aso::alertTone(alert.severity)), 0.08,
                   Outline{toneRole(aso::alertTone(alert.severity)), 0.3, 1}, 8, parent) {
    setObjectName(QStringLiteral("rankAlert"));
    const auto role = toneRole(aso::alertTone(alert.severity));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    layout->addWidget(new ToneSymbol(aso::alertSymbol(alert.severity), role, 16, this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(
        new TokenLabel(QLatin1Char('"') + QString::fromStdString(alert.keywordTerm) + QLatin1Char('"'),
                       designFont(calloutPoints, QFont::Bold), &DesignTokens::Palette::text, this));
    summary_ = new TokenLabel(QString::fromStdString(alert.summary), designFont(calloutPoints), role, this);
    line->addWidget(summary_);
    line->addStretch(1);
    texts->addLayout(line);
    detail_ = new TokenLabel(QString::fromStdString(alert.detail), designFont(10.5),
                             &DesignTokens::Palette::textDim, this);
    detail_->setWordWrap(true);
    texts->addWidget(detail_);
    layout->addLayout(texts, 1);
}

}  // namespace vantrel::app
