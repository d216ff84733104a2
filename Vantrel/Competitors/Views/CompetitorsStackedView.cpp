/*
 * Shows the user's own app and its tracked competitors as one scrolling column of cards. The model
 * signals a change, rebuild empties the column, and ourCard and rivalCard reduce their different
 * sources to the same Card value. makeCard then turns that value into widgets without knowing
 * where it came from, apart from the `ours` flag that picks colours and a few fallbacks. makeStrip
 * adds the screenshots, whose clicks end in openLightbox. The column has to exist before the first
 * rebuild, and the model is connected before it is told to load.
 */
#include "Vantrel/Competitors/Views/CompetitorsStackedView.hpp"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "Core/Foundation/Text.hpp"
#include "Core/PublicStore/PublicStore.hpp"
#include "Vantrel/Competitors/Views/CompetitorViewParts.hpp"
#include "Vantrel/Competitors/Views/ScreenshotThumbnail.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Foundation/DesktopServices.hpp"
#include "Vantrel/Screenshots/Views/ScreenshotLightbox.hpp"

namespace vantrel::app {

using namespace competitorviews;

namespace {

bool isPlaceholderSubtitle(const std::string& subtitle) {
    return subtitle.starts_with("(no");
}

QWidget* roleBadge(bool ours, QWidget* parent) {
    auto* badge = new RoundedPanel(ours ? &DesignTokens::Palette::ship : &DesignTokens::Palette::textDim,
                                   ours ? 1 : 0.6, std::nullopt, 8, parent);
    auto* layout = new QHBoxLayout(badge);
    layout->setContentsMargins(6, 2, 6, 2);
    QFont font = designFont(9.5, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    layout->addWidget(plainLabel(ours ? QStringLiteral("OURS") : QStringLiteral("RIVAL"), font,
                                 &DesignTokens::Palette::textOnShip, badge));
    // Stops the badge from growing to the height of the title, subtitle and meta lines beside it.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

QWidget* metaItem(const QString& label, const std::string& value, QWidget* parent) {
    auto* item = new QWidget(parent);
    auto* layout = new QHBoxLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    const QFont mono = designFont(10.5, QFont::Normal, FontDesign::monospaced);
    layout->addWidget(plainLabel(label, mono, &DesignTokens::Palette::textFaint, item));
    // The value takes the stretch, so spare width goes to it and the short label before it stays
    // tight.
    layout->addWidget(TokenLabel::paragraph(qt(value), mono, &DesignTokens::Palette::textDim, item), 1);
    return item;
}

}  // namespace

CompetitorsStackedView::CompetitorsStackedView(CompetitorsController& controller, DesktopServices* desktop,
                                               AppIconCache& icons, QWidget* parent)
    : QWidget(parent), model_(controller), desktop_(desktop), icons_(icons) {
    setObjectName(QStringLiteral("competitorsStacked"));
    // rebuild writes into column_, so this must come before both the connection and the first
    // rebuild.
    column_ = scrollingColumn(*this, 20, 0);
    connect(&model_, &StackedComparisonModel::changed, this, &CompetitorsStackedView::rebuild);
    // Draws what the model holds already, so the page is not blank while loading. load comes last,
    // when `changed` is already connected and even a signal sent during the call would be handled.
    rebuild();
    model_.load();
}

QString CompetitorsStackedView::title() const {
    return QStringLiteral("Stacked comparison \u00B7 ") + qt(model_.app().displayName);
}

CompetitorsStackedView::Card CompetitorsStackedView::ourCard() const {
    Card card;
    card.ours = true;
    const auto& lookup = model_.ourLookup();
    const auto& page = model_.ourPage();
    // The lookup may not have answered yet; until then the card carries the app's own display name
    // and leaves seller, genre, rating and description unset.
    card.title = lookup ? lookup->trackName : model_.app().displayName;
    card.subtitle = page && page->subtitle ? *page->subtitle : "(no subtitle)";
    if (lookup) {
        // The artist name stands in when the lookup has no seller name.
        card.seller = lookup->sellerName ? lookup->sellerName : lookup->artistName;
        card.genre = lookup->primaryGenreName;
        card.rating = lookup->averageUserRating;
        card.description = lookup->description;
    }
    // The count from the store page wins over the lookup's, even when it is 0, because the test is
    // for presence and not for size. If the page has a count but there is no lookup, the count is
    // stored while the rating stays empty, and makeCard then shows no rating at all.
    card.ratingCount = page && page->aggregateRatingCount ? page->aggregateRatingCount
                       : lookup                           ? lookup->userRatingCount
                                                          : std::nullopt;
    card.screenshots = model_.ourScreenshots();
    card.country = model_.ourCountry();
    card.appId = model_.app().appStoreId;
    return card;
}

CompetitorsStackedView::Card CompetitorsStackedView::rivalCard(const CompetitorEntry& entry) const {
    Card card;
    const auto& snapshot = entry.latest;
    // Title and subtitle fall back separately: a snapshot with a name but no subtitle shows the
    // captured name over the placeholder. Without a snapshot the title is the tracked display
    // name.
    card.title = snapshot && snapshot->name ? *snapshot->name : entry.competitor.displayName;
    card.subtitle = snapshot && snapshot->subtitle ? *snapshot->subtitle : "(no subtitle yet \u2014 refresh)";
    if (snapshot) {
        card.seller = snapshot->sellerName;
        card.genre = snapshot->primaryGenre;
        card.rating = snapshot->averageRating;
        // As in ourCard, the aggregate count is preferred and the plain one is the fallback.
        card.ratingCount =
            snapshot->aggregateRatingCount ? snapshot->aggregateRatingCount : snapshot->ratingCount;
        card.description = snapshot->appDescription;
    }
    card.screenshots = model_.rivalScreenshots(entry.competitor.id);
    card.country = entry.competitor.country;
    card.appId = entry.competitor.appStoreId;
    return card;
}

void CompetitorsStackedView::rebuild() {
    // Removes everything, including the closing stretch, which is added again at the end. Every
    // card is made anew, so no widget pointer into the column may be kept across a rebuild.
    clearLayout(*column_);
    // The column's parent is the scroll area's body, not this view; new widgets need it as parent
    // to scroll with the rest.
    auto* body = column_->parentWidget();
    column_->addWidget(plainLabel(QStringLiteral("Stacked comparison"), designFont(17, QFont::DemiBold),
                                  &DesignTokens::Palette::text, body));
    column_->addSpacing(4);
    auto* intro =
        plainLabel(QStringLiteral("Your app at the top, every tracked competitor underneath. Compare titles, "
                                  "subtitles, ratings, and screenshots in one scroll."),
                   designFont(calloutPoints), &DesignTokens::Palette::textDim, body);
    intro->setWordWrap(true);
    column_->addWidget(intro);
    column_->addSpacing(12);
    column_->addWidget(makeCard(ourCard(), body));
    const auto entries = model_.entries();
    // The column was created with spacing 0, so gaps are added by hand. Two rivals give: our card,
    // divider, rival, divider, rival, divider.
    const auto spacedDivider = [&] {
        column_->addSpacing(8);
        column_->addWidget(divider(body));
        column_->addSpacing(8);
    };
    spacedDivider();
    // With no entries the note takes the place of the cards, and the loop below adds nothing.
    if (entries.empty()) {
        auto* empty = plainLabel(QStringLiteral("Add competitors to see them stacked here."),
                                 designFont(calloutPoints), &DesignTokens::Palette::textDim, body);
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(40, 40, 40, 40);
        column_->addWidget(empty);
    }
    for (const auto& entry : entries) {
        column_->addWidget(makeCard(rivalCard(entry), body));
        spacedDivider();
    }
    column_->addStretch(1);
}

QWidget* CompetitorsStackedView::makeCard(const Card& card, QWidget* parent) {
    auto* panel =
        card.ours ? new RoundedPanel(&DesignTokens::Palette::ship, 0.08,
                                     RoundedPanel::Outline{&DesignTokens::Palette::ship, 0.5, 2}, 12, parent)
                  : new RoundedPanel(&DesignTokens::Palette::chip, 0.4,
                                     RoundedPanel::Outline{&DesignTokens::Palette::border, 1, 1}, 12, parent);
    panel->setObjectName(card.ours ? QStringLiteral("ourCard") : QStringLiteral("rivalCard"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(roleBadge(card.ours, panel), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    titleLine->addWidget(TokenLabel::paragraph(qt(card.title), designFont(15, QFont::DemiBold),
                                               &DesignTokens::Palette::text, panel));
    titleLine->addWidget(
        counterLabel(text::graphemeCount(card.title), StackedComparisonModel::titleLimit, false, panel));
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    auto* subtitleLine = new QHBoxLayout;
    subtitleLine->setSpacing(8);
    const bool placeholder = isPlaceholderSubtitle(card.subtitle);
    subtitleLine->addWidget(TokenLabel::paragraph(
        qt(card.subtitle), designFont(calloutPoints),
        placeholder ? &DesignTokens::Palette::textFaint : &DesignTokens::Palette::text, panel));
    // A counter on the placeholder would measure our own wording instead of a real subtitle.
    if (!placeholder)
        subtitleLine->addWidget(counterLabel(text::graphemeCount(card.subtitle),
                                             StackedComparisonModel::titleLimit, false, panel));
    subtitleLine->addStretch(1);
    texts->addLayout(subtitleLine);
    auto* meta = new QHBoxLayout;
    meta->setContentsMargins(0, 2, 0, 0);
    meta->setSpacing(12);
    // Items without a value are left out entirely, so the line closes up and shows no empty "by"
    // or "in".
    if (card.seller)
        meta->addWidget(metaItem(QStringLiteral("by"), *card.seller, panel));
    if (card.genre)
        meta->addWidget(metaItem(QStringLiteral("in"), *card.genre, panel));
    // An unset rating and a rating of 0 are treated alike: neither gets a star.
    if (card.rating && *card.rating > 0)
        meta->addWidget(metaItem(QStringLiteral("\u2605"),
                                 competitors::ratingSummary(*card.rating, card.ratingCount), panel));
    meta->addStretch(1);
    texts->addLayout(meta);
    top->addLayout(texts, 1);
    auto* link = symbolOnlyButton("arrow.up.right.square", QStringLiteral("Open in App Store"), panel);
    // Country and id are copied into the handler because `card` may be a temporary, as it is in
    // rebuild, and is gone by the time of a click.
    connect(link, &QPushButton::clicked, this, [this, country = card.country, appId = card.appId] {
        const std::string address =
            competitors::productLink(publicstore::appStoreWebBaseURL(), country, appId);
        // A missing desktop service or an address that does not parse makes the click do nothing.
        if (desktop_ && QUrl(qt(address)).isValid())
            desktop_->openURL(qt(address));
    });
    top->addWidget(link, 0, Qt::AlignTop);
    layout->addLayout(top);
    if (card.description && !card.description->empty()) {
        auto* description = plainLabel(
            qt(competitors::descriptionPrefix(*card.description, StackedComparisonModel::descriptionLength)),
            designFont(calloutPoints), &DesignTokens::Palette::textDim, panel);
        description->setParagraph(true);
        layout->addWidget(description);
    }
    // makeStrip reads the first element, so an empty list must not reach it. A rival then gets a
    // note in place of the strip, while our own card simply ends.
    if (!card.screenshots.empty())
        layout->addWidget(makeStrip(card.screenshots, panel));
    else if (!card.ours)
        layout->addWidget(plainLabel(QStringLiteral("No screenshots in lookup."), designFont(10.5),
                                     &DesignTokens::Palette::textFaint, panel));
    return panel;
}

QWidget* CompetitorsStackedView::makeStrip(const std::vector<std::string>& screenshots, QWidget* parent) {
    auto* strip = new QWidget(parent);
    auto* layout = new QVBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The first screenshot decides for the whole strip. No scheme, as in "/shots/a.png", or a file
    // URL counts as local; an https address counts as live.
    const bool local =
        QUrl(qt(screenshots.front())).scheme().isEmpty() || QUrl(qt(screenshots.front())).isLocalFile();
    const DesignTokens::ColorRole role =
        local ? &DesignTokens::Palette::ship : &DesignTokens::Palette::textDim;
    auto* marker = new QHBoxLayout;
    marker->setSpacing(4);
    marker->addWidget(
        new SymbolView(local ? QStringLiteral("internaldrive") : QStringLiteral("cloud"), 11, role, strip));
    marker->addWidget(plainLabel(local ? QStringLiteral("LOCAL") : QStringLiteral("LIVE (App Store CDN)"),
                                 designFont(9.5, QFont::Normal, FontDesign::monospaced), role, strip));
    marker->addStretch(1);
    layout->addLayout(marker);
    auto* scroll = new QScrollArea(strip);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The extra 8 matches the row's top and bottom margins of 4 each. With both scroll bars off, a
    // smaller height would clip the thumbnails.
    scroll->setFixedHeight(ScreenshotThumbnail::boxHeight + 8);
    auto* row = new QWidget(scroll);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 4, 0, 4);
    rowLayout->setSpacing(8);
    const auto& services = model_.services();
    TaskPool& pool = services.pool;
    // Caps the number of thumbnails: with a cap of ten, 13 screenshots give ten and 4 give four.
    const std::size_t shown = std::min(screenshots.size(), competitors::maxThumbnails);
    for (std::size_t i = 0; i < shown; ++i) {
        const QString address = local && !QUrl(qt(screenshots[i])).isLocalFile()
                                    ? QUrl::fromLocalFile(qt(screenshots[i])).toString()
                                    : qt(screenshots[i]);
        auto* thumbnail = new ScreenshotThumbnail(address, services.http, pool, row);
        // Captures the original string by value, not the converted address; openLightbox does its
        // own conversion, and the list may be gone when the click comes.
        connect(thumbnail, &ScreenshotThumbnail::clicked, this,
                [this, address = screenshots[i]] { openLightbox(address); });
        rowLayout->addWidget(thumbnail);
    }
    // Takes the full number of screenshots, not the remainder, and an empty answer means that no
    // tile is needed.
    const std::string overflow = competitors::overflowTileText(screenshots.size());
    if (!overflow.empty()) {
        auto* tile = new RoundedPanel(&DesignTokens::Palette::chip, 1, std::nullopt, 8, row);
        tile->setObjectName(QStringLiteral("overflowTile"));
        tile->setFixedSize(ScreenshotThumbnail::boxWidth, ScreenshotThumbnail::boxHeight);
        auto* tileLayout = new QVBoxLayout(tile);
        tileLayout->addWidget(
            plainLabel(qt(overflow), designFont(10.5, QFont::Normal, FontDesign::monospaced),
                       &DesignTokens::Palette::textDim, tile),
            0, Qt::AlignCenter);
        rowLayout->addWidget(tile);
    }
    rowLayout->addStretch(1);
    scroll->setWidget(row);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    return strip;
}

void CompetitorsStackedView::openLightbox(const std::string& address) {
    // Repeats the rule for bare paths, since the clicked address arrives unconverted.
    const QUrl url =
        QUrl(qt(address)).scheme().isEmpty() ? QUrl::fromLocalFile(qt(address)) : QUrl(qt(address));
    // The caption is the last part of the path, so "/shots/home.png" is shown as "home.png".
    const QString caption = QFileInfo(url.path()).fileName();
    ScreenshotLightbox::present(LightboxItem{url, caption}, icons_, model_.services().pool, this);
}

}  // namespace vantrel::app
