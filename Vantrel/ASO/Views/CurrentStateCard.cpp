/*
 * Shows what the model holds and keeps no copy of the snapshot. Each changed signal runs
 * rebuild(), which throws away the whole content widget and builds either the loading row or the
 * header, field rows and description anew. Between rebuilds the minute refresh rewrites the chip
 * labels in place through chipTexts_, which must therefore match the widgets on screen. Show and
 * hide events are passed to the model, which decides about loading.
 */
#include "Vantrel/ASO/Views/CurrentStateCard.hpp"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Core/Foundation/Text.hpp"
#include "Vantrel/ASO/Views/ListingViewParts.hpp"
#include "Vantrel/Design/AppIconView.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Foundation/MinuteRefresh.hpp"

namespace vantrel::app {

namespace {

using DesignTokens::Palette;
using Model = CurrentStateCardModel;

// Used for the icon in both loadingRow() and headerRow(), so it keeps its size and place when the
// data arrives.
constexpr int iconSide = 56;

QFont labelFont(double points) {
    QFont font = designFont(points, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}

// The rating star, in the one yellow that is not a palette colour.
class StarMark : public QWidget {
public:
    explicit StarMark(QWidget* parent) : QWidget(parent) { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, QRectF(rect()), "star.fill", DesignTokens::starYellow.qcolor());
    }
};

// `text` is the chip's label.
QWidget* metaChip(const Model::Chip& chip, TokenLabel*& text, QWidget* parent) {
    // Hands the label back through `text` so that headerRow() can keep it for later updates; the
    // capsule alone would hide it.
    auto* capsule = new RoundedPanel(&Palette::chip, 1, std::nullopt, 8, parent);
    auto* row = new QHBoxLayout(capsule);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);
    row->addWidget(new SymbolView(chip.symbol, 10, &Palette::textDim, capsule));
    text = plainLabel(chip.text, designFont(11, QFont::Normal, FontDesign::monospaced), &Palette::textDim,
                      capsule);
    text->setObjectName(QStringLiteral("metaChipText"));
    row->addWidget(text);
    // Keeps the capsule at the size of its content. The stretch at the end of the chip row takes
    // up the spare width instead.
    capsule->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return capsule;
}

}  // namespace

// The model is a child of the card and is deleted with it. `icons` is held by reference and must
// outlive the card.
CurrentStateCard::CurrentStateCard(ManagedApp app, std::string country,
                                   CurrentStateCardModel::Services services, AppIconSource& icons,
                                   QWidget* parent, Scheduler* scheduler)
    : RoundedPanel(&Palette::panel, 0.4, Outline{&Palette::border, 0.5, 1}, 12, parent),
      model_(new CurrentStateCardModel(std::move(app), std::move(country), std::move(services), this)),
      icons_(icons) {
    setObjectName(QStringLiteral("currentStateCard"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(14, 14, 14, 14);
    layout_->setSpacing(12);
    connect(model_, &CurrentStateCardModel::changed, this, &CurrentStateCard::rebuild);
    // Goes to showChipTexts() rather than rebuild(), so a passing minute does not destroy the
    // widgets or drop text the user has selected in a field.
    new MinuteRefresh(
        *this, [this] { showChipTexts(); }, scheduler);
    // Gives the card its first content without waiting for a changed signal.
    rebuild();
}

// Changes nothing on screen itself; the card is redrawn when the model emits changed.
void CurrentStateCard::setApp(ManagedApp app, std::string country) {
    model_->setApp(std::move(app), std::move(country));
}

void CurrentStateCard::showEvent(QShowEvent* event) {
    RoundedPanel::showEvent(event);
    model_->cardShown();
}

void CurrentStateCard::hideEvent(QHideEvent* event) {
    RoundedPanel::hideEvent(event);
    model_->cardHidden();
}

void CurrentStateCard::rebuild() {
    // These labels belong to content_, so the list is emptied before they are deleted. Otherwise a
    // later showChipTexts() would write to dead widgets.
    chipTexts_.clear();
    // Deleting the widget also takes it out of layout_, so old content does not pile up there. On
    // the first call the pointer is null and nothing happens.
    delete content_;
    // Set before any row is built, because the row builders use content_ as their parent.
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const auto& snapshot = model_->snapshot();
    // An idle model gets the loading row even if it still has a snapshot. In any other state an
    // existing snapshot stays on view.
    if (!snapshot || model_->loadingState() == Model::LoadState::idle) {
        column->addWidget(loadingRow());
    } else {
        column->addWidget(headerRow(*snapshot));
        column->addWidget(hairline(content_));
        auto* fields = new QVBoxLayout;
        fields->setSpacing(8);
        for (const auto& row : Model::fieldRows(*snapshot))
            fields->addWidget(fieldRow(row));
        column->addLayout(fields);
        // A missing or empty description leaves out the block together with the line above it, so
        // no divider is left hanging at the bottom.
        if (snapshot->descriptionPrefix && !snapshot->descriptionPrefix->empty()) {
            column->addWidget(hairline(content_));
            column->addWidget(descriptionBlock(snapshot->descriptionSource, *snapshot->descriptionPrefix));
        }
    }
    layout_->addWidget(content_);
}

void CurrentStateCard::showChipTexts() {
    const auto& snapshot = model_->snapshot();
    // chipTexts_ is empty while the loading row is shown, even if the model has a snapshot, so
    // both are checked.
    if (!snapshot || chipTexts_.empty())
        return;
    const auto chips = Model::metaChips(*snapshot, model_->now());
    // The same snapshot gives the same chips; only their texts move with the clock.
    if (chips.size() != chipTexts_.size())
        return;
    for (std::size_t i = 0; i < chips.size(); ++i)
        chipTexts_[i]->setText(chips[i].text);
}

QWidget* CurrentStateCard::loadingRow() {
    auto* row = new QWidget(content_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* icon = new AppIconView(QString(), 12, icons_, row);
    icon->setPlaceholder(AppIconView::Placeholder::plain);
    icon->setFixedSize(iconSide, iconSide);
    line->addWidget(icon);
    line->addWidget(new Spinner(14, &Palette::textDim, row));
    line->addWidget(
        new TokenLabel(QStringLiteral("Reading current ASO state…"), designFont(11), &Palette::textDim, row));
    line->addStretch(1);
    return row;
}

// Appends to chipTexts_ and relies on rebuild() having cleared it. A second call within one
// rebuild would double the list, and showChipTexts() would then stop updating because the sizes
// differ.
QWidget* CurrentStateCard::headerRow(const CurrentStateSnapshot& snapshot) {
    auto* row = new QWidget(content_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* icon = new AppIconView(QString::fromStdString(snapshot.iconURL.value_or("")), 12, icons_, row);
    icon->setPlaceholder(AppIconView::Placeholder::plain);
    icon->setFixedSize(iconSide, iconSide);
    line->addWidget(icon);

    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    auto* title = plainLabel(QString::fromStdString(snapshot.title), designFont(15, QFont::DemiBold),
                             &Palette::text, row);
    title->setObjectName(QStringLiteral("headerTitle"));
    // A long title is cut with an ellipsis instead of pushing the rating out of the card.
    title->setElideMode(Qt::ElideRight);
    names->addWidget(title);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    for (const auto& chip : Model::metaChips(snapshot, model_->now())) {
        TokenLabel* text = nullptr;
        chips->addWidget(metaChip(chip, text, row));
        // Kept in the order of metaChips(), since showChipTexts() pairs label and text by index.
        chipTexts_.push_back(text);
    }
    chips->addStretch(1);
    names->addLayout(chips);
    // The names take all the spare width, which puts the rating, and the hint if there is one, at
    // the right edge.
    line->addLayout(names, 1);
    line->addWidget(ratingColumn(snapshot));
    if (!snapshot.lookupAvailable) {
        auto* hint = new QHBoxLayout;
        hint->setSpacing(4);
        hint->addWidget(new SymbolView(QStringLiteral("questionmark.circle"), 11, &Palette::warning, row));
        hint->addWidget(new TokenLabel(QStringLiteral("Set App Store ID to fetch live data"), designFont(11),
                                       &Palette::warning, row));
        line->addLayout(hint);
    }
    return row;
}

// Without a rating it returns early with a single line, so a review count is not shown on its own.
// With one, the count is still optional and its line is left out when reviewsText() gives nothing.
QWidget* CurrentStateCard::ratingColumn(const CurrentStateSnapshot& snapshot) {
    auto* column = new QWidget(content_);
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    const auto rating = Model::ratingText(snapshot.rating);
    if (!rating) {
        lines->addWidget(
            new TokenLabel(QStringLiteral("Not rated yet"), designFont(11), &Palette::textFaint, column), 0,
            Qt::AlignRight);
        return column;
    }
    auto* stars = new QHBoxLayout;
    stars->setSpacing(4);
    // Pushes star and number to the right, in line with the right-aligned review count below.
    stars->addStretch(1);
    stars->addWidget(new StarMark(column));
    stars->addWidget(new TokenLabel(*rating, designFont(15, QFont::DemiBold), &Palette::text, column));
    lines->addLayout(stars);
    if (const auto reviews = Model::reviewsText(snapshot.ratingCount))
        lines->addWidget(new TokenLabel(*reviews, designFont(11), &Palette::textDim, column), 0,
                         Qt::AlignRight);
    return column;
}

// The badge starts as a child of content_ and moves to the row or block whose layout takes it, so
// the same helper serves fieldRow() and descriptionBlock().
QWidget* CurrentStateCard::sourceBadge(CurrentStateSnapshot::ValueSource source) {
    const auto badge = Model::badge(source);
    return capsuleBadge(badge.text, designFont(10, QFont::Bold, FontDesign::monospaced), toneRole(badge.tone),
                        0.15, content_);
}

QWidget* CurrentStateCard::fieldRow(const CurrentStateCardModel::FieldRow& field) {
    auto* row = new QWidget(content_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* left = new QWidget(row);
    // One fixed width for every row, so the values start at the same x position whatever the
    // length of label or badge.
    left->setFixedWidth(90);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(4);
    leftColumn->addWidget(new TokenLabel(field.label, labelFont(11), &Palette::textFaint, left));
    leftColumn->addWidget(sourceBadge(field.source), 0, Qt::AlignLeft);
    leftColumn->addStretch(1);
    line->addWidget(left, 0, Qt::AlignTop);

    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    // A missing value and an empty one are treated alike: both get "(empty)" and, where the field
    // has one, its hint.
    if (field.value && !field.value->empty()) {
        const QFont font = field.monospaced ? designFont(calloutPoints, QFont::Normal, FontDesign::monospaced)
                                            : designFont(calloutPoints);
        auto* value = plainLabel(QString::fromStdString(*field.value), font, &Palette::text, row);
        // Built from the label, as in "TITLE-value". The "(empty)" label gets the same name, so a
        // lookup finds the value's widget in either case.
        value->setObjectName(field.label + QStringLiteral("-value"));
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        right->addWidget(value);
        // Counts characters as a reader sees them, not bytes: "é" takes two bytes in UTF-8 but
        // counts as one. Text and tone of the counter both use this number, so they cannot
        // disagree.
        const std::size_t length = text::graphemeCount(*field.value);
        auto* counter = new TokenLabel(Model::counterText(length, field.limit),
                                       designFont(10, QFont::Normal, FontDesign::monospaced),
                                       toneRole(Model::counterTone(length, field.limit)), row);
        counter->setObjectName(field.label + QStringLiteral("-counter"));
        right->addWidget(counter);
    } else {
        auto* empty =
            new TokenLabel(QStringLiteral("(empty)"), designFont(calloutPoints), &Palette::warning, row);
        empty->setObjectName(field.label + QStringLiteral("-value"));
        right->addWidget(empty);
        if (!field.emptyHint.isEmpty()) {
            auto* hint = new TokenLabel(field.emptyHint, designFont(11), &Palette::warning, row);
            // Fades the hint a little so that it ranks below "(empty)", which has the same colour.
            // The label takes ownership of the effect.
            auto* faded = new QGraphicsOpacityEffect(hint);
            faded->setOpacity(0.8);
            hint->setGraphicsEffect(faded);
            right->addWidget(hint);
        }
    }
    line->addLayout(right, 1);
    return row;
}

// rebuild() calls this with non-empty text only. The text is not cut here: what appears is
// whatever shownDescription() returns, while the heading is fixed, so a different length means
// changing both.
QWidget* CurrentStateCard::descriptionBlock(CurrentStateSnapshot::ValueSource source,
                                            const std::string& text) {
    auto* block = new QWidget(content_);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new TokenLabel(QStringLiteral("DESCRIPTION (FIRST 170 CHARS)"), labelFont(11),
                                     &Palette::textFaint, block));
    header->addWidget(sourceBadge(source));
    header->addStretch(1);
    column->addLayout(header);
    auto* shown =
        plainLabel(Model::shownDescription(text), designFont(calloutPoints), &Palette::textDim, block);
    shown->setObjectName(QStringLiteral("description"));
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(shown);
    return block;
}

}  // namespace vantrel::app
