/*
 * Builds the widgets for one ProceedsCard value in the constructor: nothing, a one-line row for
 * the empty, loading, vendor or failure case, or the full card with total, chart and details. The
 * switch on card.shown returns early for every case but the full card, whose layout follows it.
 * Buttons and menu entries only call the functions in actions_, so this view changes no figures
 * itself. After construction showFootnote can replace the footnote's text; other differences in a
 * card need a new view.
 */
#include "Vantrel/Home/Views/ProceedsCardView.hpp"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "Vantrel/Design/ActivityIndicator.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SchemeColors.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Home/Views/Sparkline.hpp"

namespace vantrel::app {

namespace {

using Shown = home::ProceedsCard::Shown;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Plain text keeps messages from outside, such as a failure, from being read as rich text.
TokenLabel* label(const std::string& text, double points, QFont::Weight weight, DesignTokens::ColorRole role,
                  QWidget* parent) {
    auto* result = new TokenLabel(qs(text), designFont(points, weight), role, parent);
    result->setTextFormat(Qt::PlainText);
    return result;
}

QPushButton* ghost(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    setButtonStyle(*button, ButtonStyleKind::ghost);
    setControlSize(*button, ControlSize::small);
    return button;
}

}  // namespace

// Only the full card gets the panel's outline and fill; the rows draw no background. The empty
// click action makes the base class ignore clicks, leaving them to the buttons inside.
ProceedsCardView::ProceedsCardView(const home::ProceedsCard& card, Actions actions, QWidget* parent)
    : HomePanel({}, card.shown == Shown::card, parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("proceedsCard"));
    auto* row = new QHBoxLayout(this);
    // These values suit the rows, which sit flush with their surroundings; the full card replaces
    // them after the switch.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // A function rather than one widget, so that the symbol is created only in the cases that show
    // it.
    const auto chartSymbol = [this] {
        return new SymbolView(QStringLiteral("chart.line.uptrend.xyaxis"), 14,
                              &DesignTokens::Palette::textFaint, this);
    };
    switch (card.shown) {
        case Shown::nothing:
            // An explicit hide also keeps the widget hidden when its parent is shown later.
            hide();
            return;
        case Shown::emptyRow:
            row->addWidget(chartSymbol());
            row->addWidget(label(card.rowText, 12.5, QFont::Normal, &DesignTokens::Palette::textDim, this));
            row->addStretch(1);
            row->addWidget(reloadButton(card.reloading));
            return;
        case Shown::loadingRow:
            row->addWidget(new ActivityIndicator(16, this));
            row->addWidget(label(card.rowText, 12.5, QFont::Normal, &DesignTokens::Palette::textFaint, this));
            row->addStretch(1);
            return;
        case Shown::vendorPrompt: {
            row->addWidget(chartSymbol());
            row->addWidget(label(card.rowText, 12.5, QFont::Normal, &DesignTokens::Palette::textDim, this));
            auto* settings = ghost(QStringLiteral("Open Settings"), this);
            connect(settings, &QPushButton::clicked, this, [this] { actions_.openSettings(); });
            row->addWidget(settings);
            row->addStretch(1);
            return;
        }
        case Shown::failureRow: {
            // The message can take several lines, so the symbol and buttons are aligned to the
            // top, level with the first line, instead of being centred against the whole block.
            row->setAlignment(Qt::AlignTop);
            row->addWidget(chartSymbol(), 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(label(card.rowText, 12.5, QFont::Normal, &DesignTokens::Palette::textDim, this));
            auto* message =
                label(card.failureMessage, 11.5, QFont::Normal, &DesignTokens::Palette::textFaint, this);
            // Limits how far a long failure message can stretch the row.
            message->setMaximumLines(3);
            texts->addWidget(message);
            row->addLayout(texts, 1);
            auto* settings = ghost(QStringLiteral("Settings"), this);
            connect(settings, &QPushButton::clicked, this, [this] { actions_.openSettings(); });
            row->addWidget(settings, 0, Qt::AlignTop);
            row->addWidget(reloadButton(card.reloading), 0, Qt::AlignTop);
            return;
        }
        case Shown::card:
            break;
    }

    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(14);
    auto* head = new QVBoxLayout;
    head->setSpacing(2);
    auto* heading = label(card.heading, 10.5, QFont::DemiBold, &DesignTokens::Palette::textFaint, this);
    // font() gives a copy, so the spacing takes effect only once the changed font is set again.
    // Absolute spacing adds a fixed 0.6 between letters, whatever the font size.
    QFont headingFont = heading->font();
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    heading->setFont(headingFont);
    head->addWidget(heading);
    auto* totals = new QHBoxLayout;
    totals->setSpacing(8);
    auto* total = label(card.total, 22, QFont::Bold, &DesignTokens::Palette::text, this);
    total->setObjectName(QStringLiteral("proceedsTotal"));
    total->setToolTip(qs(card.totalHelp));
    // The total is 22 points and its neighbours 11 and 12; aligning on the baseline makes them
    // read as one line of text.
    totals->addWidget(total, 0, Qt::AlignBaseline);
    if (card.change) {
        // There are two colours only: a change not marked as rising gets the danger colour.
        auto* change = label(
            card.change->text, 12, QFont::DemiBold,
            card.change->rising ? &DesignTokens::Palette::success : &DesignTokens::Palette::danger, this);
        change->setToolTip(qs(card.change->help));
        totals->addWidget(change, 0, Qt::AlignBaseline);
    }
    if (card.converted) {
        auto* menuButton = new QToolButton(this);
        menuButton->setObjectName(QStringLiteral("currencyMenu"));
        menuButton->setText(qs(card.currencyLabel));
        menuButton->setFont(designFont(11, QFont::DemiBold));
        menuButton->setAutoRaise(true);
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setToolTip(QStringLiteral(
            "Currency for totals. Rates from the European Central Bank; Apple pays out at its own rate."));
        keepSchemeColors(*menuButton, {{QPalette::ButtonText, &DesignTokens::Palette::textDim}});
        auto* menu = new QMenu(menuButton);
        // Each entry captures its own copy of the code, because it is triggered after the
        // constructor has returned and the card passed in may be gone.
        const auto add = [this, menu](const std::string& code) {
            menu->addAction(qs(code), this, [this, code] { actions_.chooseCurrency(code); });
        };
        for (const auto& code : card.favourites)
            add(code);
        // The separator belongs to the second group: with 3 favourites and no other currencies the
        // menu has 3 entries and no line after them.
        if (!card.otherCurrencies.empty()) {
            menu->addSeparator();
            for (const auto& code : card.otherCurrencies)
                add(code);
        }
        menuButton->setMenu(menu);
        totals->addWidget(menuButton, 0, Qt::AlignBaseline);
    }
    head->addLayout(totals);
    row->addLayout(head);

    if (card.showsChart) {
        auto* chart = new Sparkline(card.chart, &DesignTokens::Palette::success, this);
        chart->setObjectName(QStringLiteral("proceedsChart"));
        chart->setFixedSize(120, 30);
        chart->setToolTip(QStringLiteral("Proceeds per day, oldest to newest"));
        row->addWidget(chart, 0, Qt::AlignCenter);
    }

    auto* details = new QVBoxLayout;
    details->setSpacing(2);
    auto* downloads = label(card.downloads, 12.5, QFont::Medium, &DesignTokens::Palette::textDim, this);
    downloads->setToolTip(qs(card.downloadsHelp));
    details->addWidget(downloads);
    // The footnote can carry a report's failure, a sentence from outside: it wraps in the room left.
    footnote_ = TokenLabel::paragraph(qs(card.footnote), designFont(11.5, QFont::Normal),
                                      &DesignTokens::Palette::textFaint, this);
    footnote_->setObjectName(QStringLiteral("proceedsFootnote"));
    details->addWidget(footnote_);
    // The stretch of 1 gives the details all the width left by the total and the chart. The
    // footnote wraps within it, and the reload button stays at the right edge.
    row->addLayout(details, 1);
    row->addWidget(reloadButton(card.reloading));
}

// Replaces the footnote in place, without building the view again. It needs both a view built as
// the full card, since the rows create no footnote, and a new value that is still a full card;
// otherwise it does nothing. The other fields of the new card are not applied.
void ProceedsCardView::showFootnote(const home::ProceedsCard& card) {
    if (footnote_ && card.shown == Shown::card)
        footnote_->setText(qs(card.footnote));
}

// The look is fixed when the button is made: busy gives a disabled button with a spinner,
// otherwise an arrow that can be pressed.
QWidget* ProceedsCardView::reloadButton(bool busy) {
    auto* button = ghost({}, this);
    button->setObjectName(QStringLiteral("proceedsReload"));
    button->setToolTip(QStringLiteral("Reload sales reports from App Store Connect"));
    button->setEnabled(!busy);
    if (busy) {
        auto* inner = new QHBoxLayout(button);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(new ActivityIndicator(14, button), 0, Qt::AlignCenter);
        // A push button works out its size from its text and icon, and here it has neither. The
        // minimum leaves room for the spinner of 14 in the inner layout.
        button->setMinimumSize(28, 22);
    } else {
        button->setIcon(symbolIcon(QStringLiteral("arrow.clockwise")));
    }
    // Connected in both cases; while busy the button is disabled, so a mouse click cannot start a
    // second reload.
    connect(button, &QPushButton::clicked, this, [this] { actions_.reload(); });
    return button;
}

}  // namespace vantrel::app
