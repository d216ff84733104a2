/*
 * Turns the state of a ComparisonModel into a page of widgets, which is torn down and built again
 * when that state changes. The model's changed signal and the full texts toggle both lead to
 * rebuild(), which reads one entry and hands it to the make functions in turn; our own app's side
 * they read from the model. What outlives a rebuild is the column layout that is refilled and the
 * flag that tells whether the full texts are open. The minute refresh takes a shorter path and
 * only sets the caption's text. Our lookup can be absent, so it is tested before each use.
 */
#include "Vantrel/Competitors/Views/CompetitorComparisonView.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "Core/Foundation/Text.hpp"
#include "Vantrel/Competitors/Views/CompetitorViewParts.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/SheetNotice.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Foundation/MinuteRefresh.hpp"

namespace vantrel::app {

using namespace competitorviews;

namespace {

// Title and subtitle are both measured against this one limit, in graphemes rather than bytes, so
// an accented letter or an emoji counts as one.
constexpr std::size_t titleLimit = 30;
const char* noSubtitle = "(no subtitle)";

// The table rows fill this by position, and both flags are bool: {text, true} asks for a counter,
// and only a third value makes the text emphasised. Swapping the two fields would still compile
// and change the look of the rows.
struct Cell {
    std::string text;
    bool counted = false;
    bool emphasised = false;
};

// Only an absent value becomes the dash; a value that is present but empty is returned as it is.
std::string orDash(const std::optional<std::string>& value) {
    return value.value_or(competitors::emDash);
}

// Stacks the text over an optional length counter. The counter measures the very text shown, so a
// caller must leave counted off when the text is a placeholder.
QWidget* valueCell(const Cell& cell, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* value = plainLabel(
        qt(cell.text), designFont(calloutPoints, cell.emphasised ? QFont::DemiBold : QFont::Normal),
        cell.emphasised ? &DesignTokens::Palette::ship : &DesignTokens::Palette::text, box, true);
    value->setParagraph(true);
    layout->addWidget(value);
    if (cell.counted)
        layout->addWidget(counterLabel(text::graphemeCount(cell.text), titleLimit, true, box));
    return box;
}

QWidget* hairline(QWidget* parent) {
    auto* line = new RoundedPanel(&DesignTokens::Palette::border, 0.4, std::nullopt, 0, parent);
    line->setFixedHeight(1);
    return line;
}

}  // namespace

// The order matters: column_ has no initial value and rebuild() dereferences it, so it is set
// first. The signal is connected before load(), so that a change announced during that call is not
// missed, and the rebuild() in between fills the page with what the model already holds.
CompetitorComparisonView::CompetitorComparisonView(CompetitorsController& controller,
                                                   TrackedCompetitor competitor, QWidget* parent)
    : QWidget(parent), model_(controller, std::move(competitor)) {
    setObjectName(QStringLiteral("competitorComparison"));
    column_ = scrollingColumn(*this, 24, 24);
    connect(&model_, &ComparisonModel::changed, this, &CompetitorComparisonView::rebuild);
    new MinuteRefresh(
        *this, [this] { showCaption(); }, controller.services().scheduler);
    rebuild();
    model_.load();
}

// Sets the text on the label that stands, so the minute refresh costs no rebuild and leaves the
// rest of the page alone. The label is replaced with each new header; the QPointer turns null when
// a label is destroyed, hence the test. makeHeader() composes the same caption, so a change to its
// arguments belongs in both places.
void CompetitorComparisonView::showCaption() {
    if (!caption_)
        return;
    const CompetitorEntry entry = model_.entry();
    caption_->setText(
        qt(competitors::comparisonCaption(entry.competitor.country, entry.latest, model_.now())));
}

QString CompetitorComparisonView::title() const {
    return qt(model_.ourApp().displayName + " vs " + model_.entry().competitor.displayName);
}

// Empties the column and fills it from a single local entry, so the header, table, descriptions
// and full texts of one pass agree with each other. Pointers to widgets of the earlier pass must
// not be kept across this call.
void CompetitorComparisonView::rebuild() {
    clearLayout(*column_);
    auto* body = column_->parentWidget();
    const CompetitorEntry entry = model_.entry();
    column_->addWidget(makeHeader(entry, body));
    // makeTable() takes the snapshot by reference and so can run only when there is one. Without
    // it the notice takes the place of the whole card, descriptions included; the full texts still
    // follow, since our own description may be known.
    if (entry.latest) {
        auto* card =
            new RoundedPanel(&DesignTokens::Palette::chip, 0.4,
                             RoundedPanel::Outline{&DesignTokens::Palette::border, 0.5, 1}, 12, body);
        card->setObjectName(QStringLiteral("comparisonCard"));
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(makeTable(*entry.latest, entry, card));
        layout->addWidget(makeDescriptions(entry, card));
        column_->addWidget(card);
    } else {
        auto* notice = new SheetNotice(SheetNotice::Kind::warning,
                                       QStringLiteral("Competitor hasn't been refreshed yet \u2014 go back "
                                                      "and run Refresh All to capture metadata."),
                                       std::nullopt, body);
        notice->setObjectName(QStringLiteral("notRefreshedNotice"));
        column_->addWidget(notice);
    }
    column_->addWidget(makeFullTexts(entry, body));
    // The stretch comes last and takes the spare height, which keeps the parts together at the top
    // when the page is short.
    column_->addStretch(1);
}

// Everything here is a picture of the model at the time of the build. The spinner, for one, has no
// link to the model: it appears if isLoading() holds now and goes with the next rebuild.
QWidget* CompetitorComparisonView::makeHeader(const CompetitorEntry& entry, QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    const QFont big = designFont(20, QFont::Bold);
    titleLine->addWidget(
        TokenLabel::paragraph(qt(model_.ourApp().displayName), big, &DesignTokens::Palette::text, header));
    titleLine->addWidget(plainLabel(QStringLiteral("vs"), designFont(designBodyPoints),
                                    &DesignTokens::Palette::textDim, header));
    titleLine->addWidget(TokenLabel::paragraph(qt(entry.competitor.displayName), big,
                                               &DesignTokens::Palette::textDim, header));
    if (model_.isLoading())
        titleLine->addWidget(new Spinner(14, &DesignTokens::Palette::textDim, header));
    titleLine->addStretch(1);
    layout->addLayout(titleLine);
    // Kept in caption_ so that showCaption() can renew the text between rebuilds.
    caption_ =
        plainLabel(qt(competitors::comparisonCaption(entry.competitor.country, entry.latest, model_.now())),
                   designFont(10.5), &DesignTokens::Palette::textFaint, header);
    caption_->setObjectName(QStringLiteral("comparisonCaption"));
    layout->addWidget(caption_);
    if (const auto& problem = model_.fetchError()) {
        auto* notice = new SheetNotice(SheetNotice::Kind::warning, qt(*problem), std::nullopt, header);
        notice->setObjectName(QStringLiteral("fetchError"));
        layout->addWidget(notice);
    }
    return header;
}

// Collects all rows as plain data first and lays them out in one loop afterwards, so a new row
// needs only a new entry in the list. Our side draws on two sources that can be absent
// independently: the subtitle comes from our snapshot, and rating, price, version and date come
// from our lookup.
QWidget* CompetitorComparisonView::makeTable(const CompetitorSnapshot& snapshot, const CompetitorEntry& entry,
                                             QWidget* parent) {
    const auto& lookup = model_.ourLookup();
    const auto& page = model_.ourSnapshot();
    const std::optional<std::string> ourSubtitle = page ? page->subtitle : std::nullopt;
    // The captured store name wins over the name kept with the tracked competitor. With "Memo:
    // Notes" captured and "Memo" tracked, the cell shows the former and counts 11 of 30.
    const std::string theirTitle = snapshot.name.value_or(entry.competitor.displayName);
    // Takes a pointer to the wanted field, so that a missing lookup and a missing field within it
    // both end as the same dash.
    const auto lookupText = [&](const std::optional<std::string> ITunesAppResult::*field) {
        return lookup ? orDash((*lookup).*field) : std::string(competitors::emDash);
    };
    struct Row {
        const char* label;
        const char* hint;
        Cell ours;
        Cell theirs;
    };
    // The list order is the order on screen. A missing subtitle passes has_value() as the counted
    // flag, so "(no subtitle)" gets no counter; otherwise its own 13 characters would be counted.
    // Seller and genre have a fixed dash on our side. The competitor's rating goes with the
    // aggregate count when that is set, and with the plain rating count otherwise.
    const std::vector<Row> rows = {
        {"TITLE", nullptr, {model_.ourApp().displayName, true}, {theirTitle, true}},
        {"SUBTITLE",
         "ASO subtitle \u2014 Apple indexes this for search",
         {ourSubtitle.value_or(noSubtitle), ourSubtitle.has_value()},
         {snapshot.subtitle.value_or(noSubtitle), snapshot.subtitle.has_value(), true}},
        {"SELLER", nullptr, {competitors::emDash}, {orDash(snapshot.sellerName)}},
        {"GENRE", nullptr, {competitors::emDash}, {orDash(snapshot.primaryGenre)}},
        {"RATING",
         nullptr,
         {lookup ? competitors::ratingText(lookup->averageUserRating, lookup->userRatingCount)
                 : std::string(competitors::emDash)},
         {competitors::ratingText(snapshot.averageRating, snapshot.aggregateRatingCount
                                                              ? snapshot.aggregateRatingCount
                                                              : snapshot.ratingCount)}},
        {"PRICE",
         nullptr,
         {lookupText(&ITunesAppResult::formattedPrice)},
         {competitors::priceText(snapshot.price, snapshot.currency)}},
        {"VERSION", nullptr, {lookupText(&ITunesAppResult::version)}, {orDash(snapshot.version)}},
        {"LAST UPDATE",
         nullptr,
         {lookup && lookup->currentVersionReleaseDate
              ? competitors::tableDateText(*lookup->currentVersionReleaseDate)
              : std::string(competitors::emDash)},
         {snapshot.lastUpdateDate ? competitors::tableDateText(*snapshot.lastUpdateDate)
                                  : std::string(competitors::emDash)}},
    };
    auto* table = new QWidget(parent);
    table->setObjectName(QStringLiteral("comparisonTable"));
    auto* layout = new QVBoxLayout(table);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto& row : rows) {
        auto* line = new QWidget(table);
        auto* cells = new QHBoxLayout(line);
        cells->setContentsMargins(14, 10, 14, 10);
        cells->setSpacing(12);
        auto* label = new QWidget(line);
        label->setFixedWidth(130);
        auto* labelLayout = new QVBoxLayout(label);
        labelLayout->setContentsMargins(0, 0, 0, 0);
        labelLayout->setSpacing(4);
        labelLayout->addWidget(sectionLabel(QString::fromUtf8(row.label), 10.5, label));
        if (row.hint) {
            auto* hint = plainLabel(QString::fromUtf8(row.hint), designFont(9.5),
                                    &DesignTokens::Palette::textFaint, label);
            hint->setWordWrap(true);
            labelLayout->addWidget(hint);
        }
        labelLayout->addStretch(1);
        cells->addWidget(label, 0, Qt::AlignTop);
        cells->addWidget(valueCell(row.ours, line), 1, Qt::AlignTop);
        cells->addWidget(valueCell(row.theirs, line), 1, Qt::AlignTop);
        layout->addWidget(line);
        // The last row gets its line too, which divides the table from the descriptions below it
        // in the card.
        layout->addWidget(hairline(table));
    }
    return table;
}

QWidget* CompetitorComparisonView::makeDescriptions(const CompetitorEntry& entry, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    // The 170 here is plain text, while the cut below uses
    // ComparisonModel::descriptionPrefixLength; whoever changes one must change the other.
    layout->addWidget(sectionLabel(
        QStringLiteral("DESCRIPTION (FIRST 170 CHARS \u2014 visible above the fold)"), 10.5, block, false));
    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    const auto& lookup = model_.ourLookup();
    // Ours first, as in the table. Each side falls to an empty optional when its source is absent,
    // and the loop then draws a faint dash that is not selectable instead of the text.
    const std::pair<std::string, std::optional<std::string>> sides[] = {
        {model_.ourApp().displayName, lookup ? lookup->description : std::nullopt},
        {entry.competitor.displayName, entry.latest ? entry.latest->appDescription : std::nullopt}};
    for (const auto& [name, description] : sides) {
        auto* side = new QWidget(block);
        auto* sideLayout = new QVBoxLayout(side);
        sideLayout->setContentsMargins(0, 0, 0, 0);
        sideLayout->setSpacing(4);
        auto* nameLabel = sectionLabel(qt(name), 9.5, side);
        nameLabel->setParagraph(true);
        sideLayout->addWidget(nameLabel);
        auto* value = description
                          ? plainLabel(qt(competitors::descriptionPrefix(
                                           *description, ComparisonModel::descriptionPrefixLength)),
                                       designFont(calloutPoints), &DesignTokens::Palette::text, side, true)
                          : plainLabel(qt(competitors::emDash), designFont(calloutPoints),
                                       &DesignTokens::Palette::textFaint, side);
        value->setParagraph(true);
        sideLayout->addWidget(value);
        sideLayout->addStretch(1);
        columns->addWidget(side, 1, Qt::AlignTop);
    }
    layout->addLayout(columns);
    return block;
}

// Makes the toggle and, when the flag is set, the texts beneath it. The widgets are not hidden but
// left out, so long texts cost nothing while the section is closed.
QWidget* CompetitorComparisonView::makeFullTexts(const CompetitorEntry& entry, QWidget* parent) {
    auto* group = new QWidget(parent);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* toggle = new QToolButton(group);
    toggle->setObjectName(QStringLiteral("fullTextsToggle"));
    // A single ampersand in a button's text marks a shortcut letter in Qt; the doubled one shows
    // as "&".
    toggle->setText(QStringLiteral("Show raw fields && full descriptions"));
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(showsFullTexts_ ? Qt::DownArrow : Qt::RightArrow);
    toggle->setAutoRaise(true);
    connect(toggle, &QToolButton::clicked, this, [this] {
        // The flag lives in the view and not in the button, because the button is replaced by
        // rebuild(). That is also why the section stays open when the model changes.
        showsFullTexts_ = !showsFullTexts_;
        rebuild();
    });
    layout->addWidget(toggle, 0, Qt::AlignLeft);
    if (!showsFullTexts_)
        return group;
    // Our block appears as soon as there is a lookup, with a dash if it has no description,
    // whereas the competitor's two blocks appear only when their text exists. So there are none to
    // three blocks, and with none the open section shows just the toggle.
    std::vector<std::pair<std::string, std::string>> blocks;
    if (const auto& lookup = model_.ourLookup())
        blocks.emplace_back("Our app \u2014 full description", orDash(lookup->description));
    if (entry.latest && entry.latest->appDescription)
        blocks.emplace_back(entry.competitor.displayName + " \u2014 full description",
                            *entry.latest->appDescription);
    if (entry.latest && entry.latest->releaseNotes)
        blocks.emplace_back(entry.competitor.displayName + " \u2014 last release notes",
                            *entry.latest->releaseNotes);
    for (const auto& [title, body] : blocks) {
        auto* titleLabel = sectionLabel(qt(title), 10.5, group);
        titleLabel->setParagraph(true);
        layout->addWidget(titleLabel);
        auto* panel = new RoundedPanel(&DesignTokens::Palette::chip, 0.4, std::nullopt, 10, group);
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(12, 12, 12, 12);
        auto* text =
            plainLabel(qt(body), designFont(calloutPoints), &DesignTokens::Palette::text, panel, true);
        text->setParagraph(true);
        panelLayout->addWidget(text);
        layout->addWidget(panel);
    }
    return group;
}

}  // namespace vantrel::app
