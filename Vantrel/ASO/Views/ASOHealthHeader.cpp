/*
 * Lays out one line with the health score, three metric tiles and a freshness count, and fills it
 * on demand. The constructor builds every label once and leaves the changing ones empty; show()
 * then writes the texts and the score's colour into those same labels. Captions and tooltips are
 * set only at construction, so healthTiles() has to return the same tiles in the same order for
 * any score.
 */
#include "Vantrel/ASO/Views/ASOHealthHeader.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Vantrel/ASO/ASOHealthTexts.hpp"
#include "Vantrel/ASO/Views/ASOTabLook.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

// Returns a pointer to a palette member and not a colour, so the label can resolve it against its
// own palette. The return after the switch only serves a value outside the enumerators.
DesignTokens::ColorRole toneRole(aso::HealthTone tone) {
    switch (tone) {
        case aso::HealthTone::poor:
            return &DesignTokens::Palette::danger;
        case aso::HealthTone::average:
            return &DesignTokens::Palette::warning;
        case aso::HealthTone::good:
            return &DesignTokens::Palette::success;
    }
    return &DesignTokens::Palette::text;
}

}  // namespace

ASOHealthHeader::ASOHealthHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("asoHealthHeader"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* scoreBlock = new QVBoxLayout;
    scoreBlock->setSpacing(4);
    scoreBlock->addWidget(new TokenLabel(QStringLiteral("ASO HEALTH"), sectionFont(10.5),
                                         &DesignTokens::Palette::textFaint, this));
    // The danger role is just a starting value; the text is empty until show() sets both.
    score_ = new TokenLabel(QString(), designFont(26, QFont::Bold), &DesignTokens::Palette::danger, this);
    score_->setObjectName(QStringLiteral("healthScore"));
    scoreBlock->addWidget(score_);
    layout->addLayout(scoreBlock);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(36);
    layout->addWidget(divider);

    // A default score is enough here, since only the label and help of each tile are read and the
    // values wait for show().
    const auto tiles = aso::healthTiles(ASOHealthScore());
    // The loop runs over what healthTiles() returns, while tiles_ has room for three. A fourth
    // tile needs a larger array in the header.
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        auto* tile = new QVBoxLayout;
        tile->setSpacing(2);
        tile->addWidget(new TokenLabel(tiles[i].label.toUpper(), sectionFont(9.5),
                                       &DesignTokens::Palette::textFaint, this));
        tiles_[i] =
            new TokenLabel(QString(), designFont(calloutPoints, QFont::Normal, FontDesign::monospaced),
                           &DesignTokens::Palette::text, this);
        tiles_[i]->setToolTip(tiles[i].help);
        tile->addWidget(tiles_[i]);
        layout->addLayout(tile);
    }
    // The stretch takes the free width and pushes the freshness block to the right edge.
    layout->addStretch(1);

    auto* freshBlock = new QVBoxLayout;
    freshBlock->setSpacing(2);
    freshness_ = new TokenLabel(QString(), designFont(10.5, QFont::Normal, FontDesign::monospaced),
                                &DesignTokens::Palette::textDim, this);
    freshness_->setAlignment(Qt::AlignRight);
    freshBlock->addWidget(freshness_);
    auto* window = new TokenLabel(QStringLiteral("(within 7 days)"), designFont(9.5),
                                  &DesignTokens::Palette::textFaint, this);
    window->setAlignment(Qt::AlignRight);
    freshBlock->addWidget(window);
    layout->addLayout(freshBlock);
}

// This overload hides QWidget::show() in this class, so making the widget visible through an
// ASOHealthHeader pointer needs setVisible(true) or a qualified call. It can be called repeatedly,
// as it replaces texts and creates no widgets.
void ASOHealthHeader::show(const ASOHealthScore& health) {
    score_->setText(aso::healthScoreText(health));
    score_->setColorRole(toneRole(aso::healthTone(health.score)));
    const auto tiles = aso::healthTiles(health);
    for (std::size_t i = 0; i < tiles.size(); ++i)
        tiles_[i]->setText(tiles[i].value);
    freshness_->setText(aso::freshnessLine(health));
}

}  // namespace vantrel::app
