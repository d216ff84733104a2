/*
 * Fills the screen with an invitation to import apps or, without App Store Connect credentials, to
 * set them up. Both main buttons are built once, and `refresh` shows the one that fits the
 * navigator's credential state, together with the matching title and explanation. It runs at the
 * end of construction and on each `credentialStateChanged`. The buttons act through the navigator
 * alone, and the primary-button methods ask it for the same state.
 */
#include "Vantrel/Shell/Views/EmptyStateView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "Vantrel/Design/ButtonStyles.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Shell/RootNavigator.hpp"

namespace vantrel::app {

namespace {

// The 84-point circle with the app badge symbol.
class BadgeCircle : public QWidget {
public:
    explicit BadgeCircle(QWidget* parent) : QWidget(parent) { setFixedSize(84, 84); }

protected:
    // The colours are looked up at each painting, so the badge takes on a new scheme with its next
    // repaint. The symbol is centred: 24 + 36 + 24 makes the 84 of the circle.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto accent = paletteFor(*this).ship;
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, accent.withOpacity(0.25).qcolor());
        gradient.setColorAt(1, accent.withOpacity(0.05).qcolor());
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(rect());
        paintSymbol(painter, QRectF(24, 24, 36, 36), "app.badge.fill", accent.qcolor());
    }
};

// A symbol and a label on a capsule.
class FeatureChip : public QWidget {
public:
    // The symbol isn't copied: the chip keeps a view of the name, which must outlive it. The
    // string literals passed below do.
    FeatureChip(std::string_view symbol, const QString& text, QWidget* parent)
        : QWidget(parent), symbol_(symbol) {
        auto* row = new QHBoxLayout(this);
        // The symbol is painted, not laid out, so the left margin reserves its room: 12 to the
        // edge, 12 for the symbol and 6 as the gap, 30 in all.
        row->setContentsMargins(12 + 18, 8, 12, 8);
        row->setSpacing(6);
        auto* label = new QLabel(text, this);
        label->setFont(designFont(calloutPoints));
        row->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& colors = paletteFor(*this);
        // Half a pixel of inset keeps the one-pixel outline inside the widget, and a radius of
        // half the height turns the ends into semicircles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(colors.chip.qcolor());
        painter.setPen(QPen(colors.border.withOpacity(0.6).qcolor(), 1));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        // Starts at the left margin of 12 and is centred in height; dividing by 2.0 keeps the
        // half, so a chip 31 high puts the symbol at 9.5.
        paintSymbol(painter, QRectF(12, (height() - 12) / 2.0, 12, 12), symbol_, colors.ship.qcolor());
    }

private:
    std::string_view symbol_;
};

}  // namespace

EmptyStateView::EmptyStateView(RootNavigator& navigator, QWidget* parent)
    : QWidget(parent), navigator_(navigator) {
    setObjectName(QStringLiteral("emptyState"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(24);
    // Together with the equal stretch at the end this holds the content in the middle of the
    // height.
    layout->addStretch(1);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(new BadgeCircle(this), 0, Qt::AlignHCenter);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("emptyStateTitle"));
    title_->setFont(designFont(22, QFont::Bold));
    title_->setAlignment(Qt::AlignHCenter);
    heading->addWidget(title_, 0, Qt::AlignHCenter);
    // Starts empty; `refresh` sets this text and the title, as both depend on the credentials.
    explanation_ = new TokenLabel({}, designFont(calloutPoints), &DesignTokens::Palette::textDim, this);
    explanation_->setWordWrap(true);
    explanation_->setAlignment(Qt::AlignHCenter);
    explanation_->setFixedWidth(460);  // wraps on as many lines as it needs
    auto* explanationRow = new QHBoxLayout;
    explanationRow->addStretch(1);
    explanationRow->addWidget(explanation_);
    explanationRow->addStretch(1);
    heading->addLayout(explanationRow);
    layout->addLayout(heading);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(10);
    chips->addStretch(1);
    chips->addWidget(new FeatureChip("globe", QStringLiteral("Multi-locale metadata"), this));
    chips->addWidget(new FeatureChip("wand.and.stars", QStringLiteral("Screenshot generator"), this));
    chips->addWidget(new FeatureChip("chart.line.uptrend.xyaxis", QStringLiteral("ASO + Competitors"), this));
    chips->addStretch(1);
    layout->addLayout(chips);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(8);
    importButton_ = new QPushButton(QStringLiteral("Import your apps"), this);
    importButton_->setObjectName(QStringLiteral("importYourApps"));
    importButton_->setIcon(symbolIcon(QStringLiteral("square.and.arrow.down.on.square")));
    setButtonStyle(*importButton_, ButtonStyleKind::ship);
    setControlSize(*importButton_, ControlSize::large);
    importButton_->setMinimumWidth(180);
    // Needs no check of the credentials, since `refresh` hides the button while there are none.
    connect(importButton_, &QAbstractButton::clicked, this, [this] { navigator_.setShowingAddApp(true); });
    // The shortcut belongs to the view and not to the button, so it stays active while the button
    // is hidden; that is why its handler asks for the credentials itself. It works while the focus
    // is within this view.
    auto* importShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+N")), this, nullptr, nullptr,
                                         Qt::WidgetWithChildrenShortcut);
    connect(importShortcut, &QShortcut::activated, this, [this] {
        if (navigator_.hasASCCredentials())
            navigator_.setShowingAddApp(true);
    });
    setUpButton_ = new QPushButton(QStringLiteral("Set up App Store Connect"), this);
    setUpButton_->setObjectName(QStringLiteral("setUpAppStoreConnect"));
    setUpButton_->setIcon(symbolIcon(QStringLiteral("key.fill")));
    setButtonStyle(*setUpButton_, ButtonStyleKind::ship);
    setControlSize(*setUpButton_, ControlSize::large);
    setUpButton_->setMinimumWidth(220);
    connect(setUpButton_, &QAbstractButton::clicked, this,
            [this] { navigator_.showSettings(QStringLiteral("asc")); });
    auto* tour = new QPushButton(QStringLiteral("Show welcome tour"), this);
    tour->setObjectName(QStringLiteral("showWelcomeTour"));
    tour->setFlat(true);
    tour->setFont(designFont(11));
    connect(tour, &QPushButton::clicked, this, [this] { navigator_.showWelcomeTour(); });
    // A hidden widget takes no room in the layout, so whichever of the two buttons is shown stands
    // in the same spot above the tour link.
    actions->addWidget(importButton_, 0, Qt::AlignHCenter);
    actions->addWidget(setUpButton_, 0, Qt::AlignHCenter);
    actions->addWidget(tour, 0, Qt::AlignHCenter);
    layout->addLayout(actions);
    layout->addStretch(1);

    connect(&navigator_, &RootNavigator::credentialStateChanged, this, &EmptyStateView::refresh);
    // The signal reports later changes, so the present state is applied here, once the labels and
    // both buttons exist.
    refresh();
}

// The two visibilities are opposites of one value, so exactly one main button is offered. The
// state is read once, which keeps the texts and the buttons in agreement.
void EmptyStateView::refresh() {
    const bool has = navigator_.hasASCCredentials();
    title_->setText(RootNavigator::emptyStateTitle(has));
    explanation_->setText(RootNavigator::emptyStateExplanation(has));
    importButton_->setVisible(has);
    setUpButton_->setVisible(!has);
}

QString EmptyStateView::title() const {
    return title_->text();
}

// Asks the navigator and not the buttons' visibility, because `isVisible` is false for both while
// the view itself isn't on screen.
QString EmptyStateView::primaryButtonText() const {
    return navigator_.hasASCCredentials() ? importButton_->text() : setUpButton_->text();
}

// Uses the button's own `click`, so the connected handler runs as it does for the user, even if
// the view isn't shown.
void EmptyStateView::pressPrimaryButton() {
    (navigator_.hasASCCredentials() ? importButton_ : setUpButton_)->click();
}

}  // namespace vantrel::app
