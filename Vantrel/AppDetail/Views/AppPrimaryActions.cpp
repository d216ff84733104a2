/*
 * Makes the header's buttons and passes their presses to the view model, which decides what
 * happens. State comes back by refresh(), which reads enablement, texts and tooltips from the
 * model; nothing here listens for changes, so the owner has to call it.
 */
#include "Vantrel/AppDetail/Views/AppPrimaryActions.hpp"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

#include "Vantrel/AppDetail/AppDetailViewModel.hpp"
#include "Vantrel/Coachmarks/Views/CoachmarkAnchors.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

namespace {

QPushButton* labelledButton(const QString& text, const char* symbol, ButtonStyleKind kind, QWidget* parent) {
    auto* button = new QPushButton(symbolIcon(QString::fromLatin1(symbol)), text, parent);
    setButtonStyle(*button, kind);
    // Fixed in both directions, so a narrow row cannot squeeze the button and cut its label.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

}  // namespace

AppPrimaryActions::AppPrimaryActions(AppDetailViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("primaryActions"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    pull_ = labelledButton(QStringLiteral("Pull"), "arrow.down.to.line", ButtonStyleKind::ghost, this);
    push_ =
        labelledButton(QStringLiteral("Push"), "arrow.up.to.line", ButtonStyleKind::primaryGradient, this);
    beta_ =
        labelledButton(QStringLiteral("Beta"), "airplane.departure", ButtonStyleKind::primaryGradient, this);
    // Set once, as the text does not depend on the app's state; refresh() leaves this button
    // alone.
    beta_->setToolTip(AppDetailViewModel::betaToolTip());
    release_ = labelledButton(QStringLiteral("Release"), "apple.logo", ButtonStyleKind::ship, this);
    release_->setObjectName(QStringLiteral("release"));
    coachmarkAnchor(pull_, CoachmarkStep::metadataPull);
    coachmarkAnchor(push_, CoachmarkStep::metadataPush);
    coachmarkAnchor(release_, CoachmarkStep::ship);

    more_ = new QPushButton(symbolIcon(QStringLiteral("plus.circle")), QString(), this);
    setButtonStyle(*more_, ButtonStyleKind::ghost);
    more_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    more_->setToolTip(QStringLiteral("Bump version + other actions"));
    // The menu belongs to the button and goes with it. It is not attached with setMenu(), so a
    // click opens it by hand at the button's lower left corner: for a button 28 high, at (0, 28)
    // turned into screen coordinates.
    auto* menu = new QMenu(more_);
    bump_ =
        menu->addAction(symbolIcon(QStringLiteral("plus.square.on.square")), QStringLiteral("Bump version…"));
    // The menu opens from a plain click, so the button draws no indicator.
    connect(more_, &QPushButton::clicked, this,
            [this, menu] { menu->popup(more_->mapToGlobal(QPoint(0, more_->height()))); });

    // The order of this list is the order on screen.
    for (QPushButton* button : {pull_, push_, beta_, release_, more_})
        layout->addWidget(button);

    // The handlers check nothing themselves: a disabled button or action does not fire, so the
    // enablement set in refresh() is the gate on this side.
    connect(pull_, &QPushButton::clicked, this, [this] { model_.pressPull(); });
    connect(push_, &QPushButton::clicked, this, [this] { model_.pressPush(); });
    connect(beta_, &QPushButton::clicked, this, [this] { model_.pressBeta(); });
    connect(release_, &QPushButton::clicked, this, [this] { model_.pressRelease(); });
    connect(bump_, &QAction::triggered, this, [this] { model_.pressBump(); });
    refresh();
}

// The Release label can change here, and with it the group's width, so AppIdentityRow calls this
// before it places the switcher.
void AppPrimaryActions::refresh() {
    pull_->setEnabled(model_.pullEnabled());
    pull_->setToolTip(model_.pullToolTip());
    push_->setEnabled(model_.pushEnabled());
    push_->setToolTip(model_.pushToolTip());
    release_->setEnabled(model_.releaseEnabled());
    release_->setText(model_.releaseLabel());
    release_->setToolTip(model_.releaseHelpText());
    // Only the menu entry is disabled; the button that opens the menu stays usable.
    bump_->setEnabled(model_.bumpEnabled());
}

}  // namespace vantrel::app
