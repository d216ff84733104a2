/*
 * Brings search results and chart entries into one common form and draws that form as a row. The
 * two from() functions leave empty whatever their source lacks, and the constructor skips the
 * widget for an empty field, so it need not know where the content came from. The row is built
 * once for a given end cell and has no way to change it; another state calls for a new row. It
 * does not track anything itself: a click on the button is passed on as trackRequested.
 */
#include "Vantrel/Competitors/Views/CompetitorResultRow.hpp"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Core/Foundation/LocaleFormat.hpp"
#include "Core/Foundation/Text.hpp"
#include "Vantrel/Competitors/Views/CompetitorViewParts.hpp"
#include "Vantrel/Design/AppIconView.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

using namespace competitorviews;

// The numeric track id becomes text here, so that both sources yield the same kind of id. The rank
// stays empty, and with it the rank chip.
ResultRowContent ResultRowContent::from(const ITunesAppResult& result) {
    ResultRowContent content;
    content.appId = std::to_string(result.trackId);
    content.iconURL = result.artworkUrl100;
    content.name = result.trackName;
    content.category = result.primaryGenreName;
    // The seller is preferred, and the artist stands in only when no seller name is present.
    content.byLine = result.sellerName ? result.sellerName : result.artistName;
    // An empty description is treated as none, so the row gets no blank line. The cut counts
    // graphemes, which keeps it from splitting a character made of several code points.
    if (result.description && !result.description->empty())
        content.description =
            text::graphemePrefix(*result.description, CompetitorResultRow::descriptionLength);
    content.rating = result.averageUserRating;
    content.ratingCount = result.userRatingCount;
    return content;
}

// Fills neither description nor rating, so a chart row goes from its by-line straight to the id.
ResultRowContent ResultRowContent::from(const ChartApp& entry) {
    ResultRowContent content;
    content.appId = entry.id;
    content.iconURL = entry.artworkUrl100;
    content.rank = entry.rank;
    content.name = entry.name;
    // front() on an empty list is undefined, hence the test. Further genres are dropped, as the
    // row has room for one category chip.
    if (!entry.genres.empty())
        content.category = entry.genres.front().name;
    content.byLine = entry.artistName;
    return content;
}

// Lays out three parts from left to right: the icon, a column of text that takes the free width,
// and the end cell.
CompetitorResultRow::CompetitorResultRow(const ResultRowContent& content, competitors::EndCell end,
                                         AppIconSource& icons, QWidget* parent)
    : QWidget(parent), end_(end) {
    setObjectName(QStringLiteral("resultRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    auto* icon = new AppIconView(qt(content.iconURL.value_or("")), 12, icons, this);
    icon->setFixedSize(56, 56);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    if (content.rank)
        title->addWidget(chip(QStringLiteral("#") + QString::number(*content.rank), 10.5,
                              &DesignTokens::Palette::textFaint, this));
    auto* name = plainLabel(qt(content.name), designFont(calloutPoints, QFont::DemiBold),
                            &DesignTokens::Palette::text, this);
    // The name gives way when the line is too narrow: it ends in an ellipsis, while the rank and
    // category chips beside it are kept.
    name->setElideMode(Qt::ElideRight);
    title->addWidget(name, 1);
    if (content.category)
        title->addWidget(chip(qt(*content.category), 9.5, &DesignTokens::Palette::textDim, this));
    title->addStretch(0);
    column->addLayout(title);
    if (content.byLine)
        column->addWidget(plainLabel(QStringLiteral("by ") + qt(*content.byLine), designFont(10.5),
                                     &DesignTokens::Palette::textDim, this));
    if (content.description) {
        auto* description =
            plainLabel(qt(*content.description), designFont(10.5), &DesignTokens::Palette::textFaint, this);
        description->setObjectName(QStringLiteral("resultDescription"));
        description->setWordWrap(true);
        // A second limit after the cut in from(): in a narrow sheet even 120 characters could wrap
        // to more than two lines and make the rows uneven.
        description->setMaximumLines(2);
        column->addWidget(description);
    }
    auto* meta = new QHBoxLayout;
    meta->setSpacing(12);
    const QFont mono = designFont(10.5, QFont::Normal, FontDesign::monospaced);
    // A rating of 0 counts as no rating and drops the whole group, its count included. A rating of
    // 4.5 with a count of 0 shows the star and the figure alone, and with a count of 12 the count
    // follows after the multiplication sign.
    if (content.rating && *content.rating > 0) {
        auto* rating = new QHBoxLayout;
        rating->setSpacing(3);
        rating->addWidget(
            new SymbolView(QStringLiteral("star.fill"), 11, &DesignTokens::Palette::warning, this));
        rating->addWidget(plainLabel(qt(competitors::ratingFigure(*content.rating)), mono,
                                     &DesignTokens::Palette::text, this));
        if (content.ratingCount && *content.ratingCount >= 1)
            rating->addWidget(plainLabel(qt("\u00D7 " + LocaleFormat().integer(*content.ratingCount)), mono,
                                         &DesignTokens::Palette::textDim, this));
        meta->addLayout(rating);
    }
    meta->addWidget(plainLabel(QStringLiteral("id ") + qt(content.appId),
                               designFont(9.5, QFont::Normal, FontDesign::monospaced),
                               &DesignTokens::Palette::textFaint, this));
    // Pushes the rating and the id to the left, so the id moves to the start of the line when
    // there is no rating.
    meta->addStretch(1);
    column->addLayout(meta);
    row->addLayout(column, 1);

    auto* endCell = new QWidget(this);
    // The same width for badge, spinner and button keeps the text column from changing its width
    // when one takes the place of another.
    endCell->setFixedWidth(80);
    auto* endLayout = new QHBoxLayout(endCell);
    endLayout->setContentsMargins(0, 0, 0, 0);
    endLayout->setAlignment(Qt::AlignCenter);
    // Only the trackButton case sets track_. In the other two trackButton() returns null, and
    // callers must test for that.
    switch (end) {
        case competitors::EndCell::tracked: {
            endLayout->setSpacing(4);
            endLayout->addWidget(new SymbolView(QStringLiteral("checkmark.circle.fill"), 11,
                                                &DesignTokens::Palette::success, endCell));
            auto* badge =
                plainLabel(QStringLiteral("Tracked"), designFont(10.5, QFont::Normal, FontDesign::monospaced),
                           &DesignTokens::Palette::success, endCell);
            badge->setObjectName(QStringLiteral("trackedBadge"));
            endLayout->addWidget(badge);
            // The effect is set on the row and not on the end cell, so icon, texts and badge fade
            // together. A widget holds one graphics effect at a time and owns it; setting another
            // here would delete this one.
            auto* faded = new QGraphicsOpacityEffect(this);
            faded->setOpacity(0.65);
            setGraphicsEffect(faded);
            break;
        }
        case competitors::EndCell::spinner:
            endLayout->addWidget(new Spinner(16, &DesignTokens::Palette::textDim, endCell));
            break;
        case competitors::EndCell::trackButton:
            track_ = textButton(QStringLiteral("Track"), "plus", endCell);
            track_->setObjectName(QStringLiteral("trackButton"));
            setButtonStyle(*track_, ButtonStyleKind::ship);
            setControlSize(*track_, ControlSize::small);
            // Signal is tied to signal, so the row stays free of any knowledge of the controller;
            // whoever builds the row connects trackRequested.
            connect(track_, &QPushButton::clicked, this, &CompetitorResultRow::trackRequested);
            endLayout->addWidget(track_);
            break;
    }
    row->addWidget(endCell, 0, Qt::AlignVCenter);
}

}  // namespace vantrel::app
