/*
 * Covers the window with a dimmed backdrop and a centred card for as long as the updater reports a
 * critical update. The constructor builds the card once; afterwards `update` copies the updater's
 * version, notes address and pending flag into it, first at construction and then on each
 * `changed` signal. An event filter on the window keeps the cover at the window's size. The
 * buttons and the link hold no address of their own: they ask the updater when clicked and pass
 * the result to the desktop services.
 */
#include "Vantrel/Shell/Views/CriticalUpdateOverlay.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

// The card's rounded surface and its accent outline.
class UpdateCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The outline is centred on the path, so the path is inset by half its width: at 520 wide it
    // runs from 0.5 to 519.5 and the stroke fills 0 to 520 without being cut at the edge.
    void paintEvent(QPaintEvent*) override {
        const auto& colors = paletteFor(*this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
        painter.fillPath(path, colors.panel.qcolor());
        painter.setPen(QPen(colors.ship.withOpacity(0.25).qcolor(), 1));
        painter.drawPath(path);
    }
};

// The fixed width gives the wrapped text a definite height. 420 fits the card's inner width, 520
// less margins of 40 on both sides, which is 440.
QLabel* centredLabel(const QString& text, const QFont& font, DesignTokens::ColorRole role, QWidget* parent) {
    auto* label = new TokenLabel(text, font, role, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFixedWidth(420);
    return label;
}

}  // namespace

CriticalUpdateOverlay::CriticalUpdateOverlay(AutoUpdater& updater, DesktopServices& desktop, QWidget& window)
    : QWidget(&window), updater_(updater), desktop_(desktop) {
    using P = DesignTokens::Palette;
    card_ = new UpdateCard(this);
    // A fixed width lets the wrapped texts take their height; the buttons carry effects of their own,
    // which Qt cannot nest inside a shadow effect on the card, so the overlay paints the shadow.
    card_->setFixedWidth(520);

    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(24);
    column->addWidget(new SymbolView(QStringLiteral("exclamationmark.arrow.circlepath"), 56, &P::ship, card_),
                      0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(
        centredLabel(QStringLiteral("Update required"), designFont(22, QFont::Bold), &P::text, card_), 0,
        Qt::AlignHCenter);
    // Left empty here; `update` writes the text, which depends on the version.
    message_ = centredLabel({}, designFont(calloutPoints), &P::textDim, card_);
    texts->addWidget(message_, 0, Qt::AlignHCenter);
    texts->addSpacing(6);
    texts->addWidget(
        centredLabel(
            QStringLiteral(
                "This release fixes an issue we couldn't safely leave running on the previous build."),
            designFont(10), &P::textFaint, card_),
        0, Qt::AlignHCenter);
    column->addLayout(texts);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    quit_ = new QPushButton(QStringLiteral("Quit"), card_);
    quit_->setMinimumWidth(80);
    // The doubled ampersand shows as one; a single one would be taken as the mark of a keyboard
    // mnemonic.
    install_ = new QPushButton(symbolIcon(QStringLiteral("arrow.down.app.fill")),
                               QStringLiteral("Install && Restart"), card_);
    install_->setMinimumWidth(160);
    install_->setDefault(true);
    install_->setAutoDefault(true);
    setButtonStyle(*install_, ButtonStyleKind::ship);
    setControlSize(*card_, ControlSize::large);
    buttons->addStretch();
    buttons->addWidget(quit_);
    buttons->addWidget(install_);
    buttons->addStretch();
    column->addLayout(buttons);

    // The target "notes" is a mere token. Opening external links isn't switched on, so Qt emits
    // `linkActivated`, and the handler below ignores the token and asks the updater for the
    // address.
    link_ = centredLabel(QStringLiteral("<a href=\"notes\">What's in this update?</a>"), designFont(10),
                         &P::textFaint, card_);
    link_->setTextFormat(Qt::RichText);  // the program's own link
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    column->addWidget(link_, 0, Qt::AlignHCenter);

    auto* centre = new QVBoxLayout(this);
    centre->addStretch();
    centre->addWidget(card_, 0, Qt::AlignHCenter);
    centre->addStretch();

    connect(quit_, &QPushButton::clicked, qApp, &QApplication::quit);
    // The address is read at the click, so one that arrived after construction is used. Without an
    // address the click does nothing.
    connect(install_, &QPushButton::clicked, this, [this] {
        if (const auto& address = updater_.downloadURL())
            desktop_.openURL(address->toString());
    });
    connect(link_, &QLabel::linkActivated, this, [this] {
        if (const auto& address = updater_.criticalUpdateReleaseNotesURL())
            desktop_.openURL(address->toString());
    });
    connect(&updater_, &AutoUpdater::changed, this, &CriticalUpdateOverlay::update);
    // The overlay is in no layout of the window, so it has to take the size once here and follow
    // it through the filter.
    window.installEventFilter(this);
    setGeometry(window.rect());
    hide();  // a child shows with its window unless hidden explicitly
    // Picks up a flag that was set before the connection existed. It comes last because it uses
    // the message, the link and the button.
    update();
}

// Passes the event on after adjusting the size, so the window still handles its own resize.
bool CriticalUpdateOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void CriticalUpdateOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 140));
    // A soft shadow 12 points below the card: rings of falling opacity out to 30 points.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF card = QRectF(card_->geometry()).translated(0, 12);
    // The rings are painted from the outside in and overlap, so the darkness adds up towards the
    // card. Integer division gives an alpha of 0 at ring 30, 1 at 27, 5 at 15 and 9 at 3. The
    // corner radius grows with the ring, which keeps the outlines parallel.
    for (int ring = 30; ring > 0; ring -= 3) {
        painter.setBrush(QColor(0, 0, 0, 102 * (30 - ring) / 30 / 10));
        painter.drawRoundedRect(card.adjusted(-ring, -ring, ring, ring), 20 + ring, 20 + ring);
    }
}

// Hides QWidget's own `update`, so a call by this name refreshes the content and doesn't just
// request a repaint.
void CriticalUpdateOverlay::update() {
    const auto& version = updater_.criticalUpdateVersion();
    message_->setText(
        version ? QStringLiteral("Vantrel ") + *version +
                      QStringLiteral(" is available and required to keep using the app.")
                : QStringLiteral("A required update is available. Please install it to keep using Vantrel."));
    link_->setVisible(updater_.criticalUpdateReleaseNotesURL().has_value());
    const bool pending = updater_.hasCriticalUpdatePending();
    // `isHidden` reports the overlay's own state even while the window isn't on screen, where
    // `isVisible` would be false. Returning when nothing changed keeps a repeated signal from
    // raising the card and moving the focus again; the texts above are refreshed all the same.
    if (pending == !isHidden())
        return;
    setVisible(pending);
    if (pending) {
        // Raised above siblings added since, and given the focus so that keys no longer go to a
        // covered field.
        raise();
        install_->setFocus();
    }
}

}  // namespace vantrel::app
