/*
 * Shows one push session as a fixed header above a scrolling column of entry cards. The
 * constructor turns the session into texts_ once, and both header and cards read from it.
 * buildVisibleCards adds cards from the top down; it runs from the constructor, when the scroll
 * bar moves and when the viewport is resized. built_ and builtHeight_ carry its progress from call
 * to call, and cards once built stay.
 */
#include "Vantrel/History/Views/HistorySessionDetail.hpp"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/SheetStat.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/History/Views/LineDiffView.hpp"

namespace vantrel::app {

namespace {

using DesignTokens::ColorRole;
using DesignTokens::Palette;
using Tone = SessionDetailTexts::Tone;

// Maps a tone to a pointer to a Palette member, which names a colour without fixing its value. The
// return after the switch covers a value outside the enum.
ColorRole toneRole(Tone tone) {
    switch (tone) {
        case Tone::primary:
            return &Palette::text;
        case Tone::success:
            return &Palette::success;
        case Tone::danger:
            return &Palette::danger;
        case Tone::warning:
            return &Palette::warning;
    }
    return &Palette::text;
}

// Builds the version or the platform pill; one that is not recorded gets the panel fill and the
// faint role for both symbol and text.
QWidget* pill(const SessionDetailTexts::Pill& pill, QWidget* parent) {
    auto* box = new RoundedPanel(pill.recorded ? &Palette::chip : &Palette::panel, 1,
                                 RoundedPanel::Outline{&Palette::border, 0.5, 0.5}, 9, parent);
    box->setObjectName(QStringLiteral("metaPill"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    const ColorRole role = pill.recorded ? &Palette::text : &Palette::textFaint;
    row->addWidget(new SymbolView(pill.symbol, 10, role, box));
    row->addWidget(
        new TokenLabel(pill.text, designFont(11, QFont::Normal, FontDesign::monospaced), role, box));
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

}  // namespace

// texts_ is filled in the initializer list because header() and buildVisibleCards() read it in the
// body.
HistorySessionDetail::HistorySessionDetail(const PushSession& session, QWidget* parent)
    : QWidget(parent), texts_(SessionDetailTexts::make(session)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header());
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    cards_ = new QWidget(scroll_);
    cardsLayout_ = new QVBoxLayout(cards_);
    cardsLayout_->setContentsMargins(20, 20, 20, 20);
    cardsLayout_->setSpacing(16);
    // The stretch stays the last item: cards go in before it, so a few short ones sit at the top
    // and are not spread over the height.
    cardsLayout_->addStretch(1);
    scroll_->setWidget(cards_);
    layout->addWidget(scroll_, 1);

    // The viewport may get its real height only after construction, so the first build below can
    // work with a provisional one and later resize events bring the rest.
    scroll_->viewport()->installEventFilter(this);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildVisibleCards(); });
    buildVisibleCards();
}

QWidget* HistorySessionDetail::header() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("sessionHeader"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(6);

    auto* title = new QHBoxLayout;
    title->setSpacing(10);
    auto* date = new TokenLabel(texts_.title, designFont(15, QFont::DemiBold), &Palette::text, header);
    date->setObjectName(QStringLiteral("sessionDate"));
    title->addWidget(date);
    title->addStretch(1);
    title->addWidget(pill(texts_.version, header));
    if (texts_.platform)
        title->addWidget(pill(*texts_.platform, header));
    auto* badge = new QHBoxLayout;
    badge->setSpacing(4);
    badge->addWidget(new SymbolView(texts_.outcomeSymbol, 12, toneRole(texts_.outcomeTone), header));
    auto* outcome = new TokenLabel(texts_.outcomeText, designFont(calloutPoints, QFont::Medium),
                                   toneRole(texts_.outcomeTone), header);
    outcome->setObjectName(QStringLiteral("outcomeBadge"));
    badge->addWidget(outcome);
    title->addLayout(badge);
    column->addLayout(title);

    auto* stats = new QHBoxLayout;
    stats->setSpacing(12);
    for (const auto& stat : texts_.stats) {
        // Only the danger tone changes a statistic's look; the other tones all come out neutral
        // here.
        auto* view =
            new SheetStat(stat.label, QString::number(stat.value),
                          stat.tone == Tone::danger ? StateTone::rejected : StateTone::neutral, header);
        view->setObjectName(QStringLiteral("stat"));
        stats->addWidget(view);
    }
    stats->addStretch(1);
    column->addLayout(stats);
    return header;
}

// Builds one entry's card. The LineDiffView at its end computes the diff when constructed, so this
// is the costly step that buildVisibleCards puts off.
QWidget* HistorySessionDetail::card(const SessionDetailTexts::Card& entry) {
    auto* card =
        new RoundedPanel(&Palette::chip, 0.45, RoundedPanel::Outline{&Palette::border, 0.5, 1}, 12, cards_);
    card->setObjectName(QStringLiteral("entryCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(new TokenLabel(
        entry.locale, designFont(calloutPoints, QFont::Bold, FontDesign::monospaced), &Palette::text, card));
    title->addWidget(
        new TokenLabel(QStringLiteral("·"), designFont(calloutPoints), &Palette::textFaint, card));
    auto* field =
        new TokenLabel(entry.fieldLabel, designFont(calloutPoints, QFont::DemiBold), &Palette::text, card);
    // Plain text, since fieldLabel passes an unknown field name through as it is and markup in it
    // must show literally.
    field->setTextFormat(Qt::PlainText);
    title->addWidget(field);
    title->addStretch(1);
    const ColorRole statusRole = entry.success ? &Palette::success : &Palette::danger;
    title->addWidget(new SymbolView(entry.statusSymbol, 11, statusRole, card));
    title->addWidget(new TokenLabel(entry.statusText, designFont(11, QFont::Medium), statusRole, card));
    column->addLayout(title);

    if (entry.error) {
        auto* error = new RoundedPanel(&Palette::danger, 0.08, std::nullopt, 8, card);
        error->setObjectName(QStringLiteral("errorRow"));
        auto* row = new QHBoxLayout(error);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(6);
        row->addWidget(
            new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12, &Palette::danger, error), 0,
            Qt::AlignTop);
        auto* message = new TokenLabel(*entry.error, designFont(calloutPoints), &Palette::text, error);
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(message, 1);
        column->addWidget(error);
    }
    column->addWidget(new LineDiffView(entry.previous, entry.current, card));
    return card;
}

// Adds cards in order until their summed height passes the limit or none are left. With a viewport
// 600 high at scroll position 0 the limit is 800; for cards of 300 and a spacing of 16,
// builtHeight_ goes 20, 336, 652, 968, so three cards are made.
void HistorySessionDetail::buildVisibleCards() {
    // Build cards until the built ones reach past the bottom of the visible area (and a little more).
    const int bottom = scroll_->verticalScrollBar()->value() + scroll_->viewport()->height() + 200;
    while (built_ < static_cast<int>(texts_.cards.size()) && builtHeight_ <= bottom) {
        QWidget* made = card(texts_.cards[static_cast<std::size_t>(built_)]);
        // Position built_ is just before the trailing stretch, so the cards keep the order of
        // texts_.cards.
        cardsLayout_->insertWidget(built_, made);
        // The size hint is used because the new card has not been laid out yet, so the sum is an
        // estimate.
        builtHeight_ += made->sizeHint().height() + cardsLayout_->spacing();
        ++built_;
    }
}

bool HistorySessionDetail::eventFilter(QObject* watched, QEvent* event) {
    // A taller viewport can uncover room without any scrolling. The event is only watched here;
    // the base class result lets it go on to the viewport.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        buildVisibleCards();
    return QWidget::eventFilter(watched, event);
}

}  // namespace vantrel::app
