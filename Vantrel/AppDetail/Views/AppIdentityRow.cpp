/*
 * Lays out the app's header row and chooses between two arrangements of its trailing part.
 * refresh() copies the model's values into the widgets, and both it and a resize end in
 * placeSwitcher(), which compares the row's width with the width needed for one line. The widths
 * are worked out from size hints and do not depend on the present arrangement, so the choice is
 * stable.
 */
#include "Vantrel/AppDetail/Views/AppIdentityRow.hpp"

#include <algorithm>

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Vantrel/AppDetail/AppDetailViewModel.hpp"
#include "Vantrel/AppDetail/Views/AppPrimaryActions.hpp"
#include "Vantrel/AppDetail/Views/ContextSwitcher.hpp"
#include "Vantrel/AppDetail/Views/CopyLabelButton.hpp"
#include "Vantrel/Design/AppIconView.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/StatePill.hpp"
#include "Vantrel/Design/StateTone.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

const char* bundleIdHelp = "Bundle ID — click to copy";
const char* appStoreIdHelp = "App Store ID — click to copy";

}  // namespace

AppIdentityRow::AppIdentityRow(AppDetailViewModel& model, AppIconSource& icons, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("identityRow"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(12);

    icon_ = new AppIconView(model_.iconURL(), 10, icons, this);
    icon_->setFixedSize(40, 40);
    layout->addWidget(icon_);

    auto* column = new QWidget(this);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(3);
    name_ =
        new TokenLabel(model_.appName(), designFont(17, QFont::Bold), &DesignTokens::Palette::text, column);
    name_->setObjectName(QStringLiteral("appName"));
    name_->setElideMode(Qt::ElideRight);
    // Ignored takes the name's own width out of the layout's reckoning, so a long name is elided
    // and does not widen the row.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    columnLayout->addWidget(name_);
    auto* badges = new QWidget(column);
    badges_ = new QHBoxLayout(badges);
    badges_->setContentsMargins(0, 0, 0, 0);
    badges_->setSpacing(10);
    bundleId_ = new CopyLabelButton(model_.bundleId(), QString::fromUtf8(bundleIdHelp), badges);
    bundleId_->setObjectName(QStringLiteral("bundleId"));
    badges_->addWidget(bundleId_);
    appStoreId_ = new CopyLabelButton(model_.appStoreId(), QString::fromUtf8(appStoreIdHelp), badges);
    appStoreId_->setObjectName(QStringLiteral("appStoreId"));
    badges_->addWidget(appStoreId_);
    pill_ = new StatePill(QString(), StateTone::neutral, badges);
    badges_->addWidget(pill_);
    badges_->addStretch(1);
    columnLayout->addWidget(badges);
    // The name gives way first; the identifiers and the actions keep their width.
    layout->addWidget(column, 1);

    layout->addSpacing(12);
    // The switcher and the actions: side by side, or the switcher under the actions when narrow.
    trailing_ = new QBoxLayout(QBoxLayout::LeftToRight);
    trailing_->setSpacing(12);
    switcher_ = new ContextSwitcher(model_, this);
    // Added before the actions on purpose: left to right it stands before them, and bottom to top
    // it ends up under them.
    trailing_->addWidget(switcher_);
    actions_ = new AppPrimaryActions(model_, this);
    trailing_->addWidget(actions_);
    layout->addLayout(trailing_);
    refresh();
}

// The layout's direction is the sole record of the arrangement; there is no separate flag to keep
// in step.
bool AppIdentityRow::switcherBelowActions() const {
    return trailing_->direction() == QBoxLayout::BottomToTop;
}

int AppIdentityRow::widthWith(int trailing) const {
    const auto* row = static_cast<const QHBoxLayout*>(layout());
    const QMargins margins = row->contentsMargins();
    // Item 1 is the column only while the icon is added first and the column second. The fixed
    // parts come to 2 + 40 + 12 + 3 × 12 + 2 = 92, so a column of 200 and a trailing part of 300
    // need 592.
    const int column = row->itemAt(1)->minimumSize().width();
    // icon, column, the 12 points before the trailing part and the trailing part: three gaps
    return margins.left() + icon_->minimumWidth() + column + 12 + 3 * row->spacing() + trailing +
           margins.right();
}

int AppIdentityRow::singleLineWidth() const {
    // isHidden() and not isVisible(): before the window is shown isVisible() is false for every
    // child, and the switcher would be left out of the sum.
    const int switcher = switcher_->isHidden() ? 0 : trailing_->spacing() + switcher_->sizeHint().width();
    return widthWith(actions_->sizeHint().width() + switcher);
}

QSize AppIdentityRow::minimumSizeHint() const {
    // The narrowest the row gets is with the switcher under the actions.
    const int switcher = switcher_->isHidden() ? 0 : switcher_->sizeHint().width();
    // Stacked parts need the wider of the two, not their sum: actions of 300 and a switcher of 180
    // count as 300, against 492 side by side. Reporting the one-line width here would keep a
    // parent layout from ever making the row narrow enough to stack.
    return {widthWith(std::max(actions_->sizeHint().width(), switcher)), QWidget::minimumSizeHint().height()};
}

void AppIdentityRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSwitcher();
}

void AppIdentityRow::placeSwitcher() {
    // At exactly the one-line width the switcher stays beside the actions: if 592 is needed, 592
    // fits and 591 stacks.
    const bool below = !switcher_->isHidden() && width() < singleLineWidth();
    // Stopping when nothing changes also ends the round in which updateGeometry() leads to another
    // resize and back here.
    if (below == switcherBelowActions())
        return;
    trailing_->setDirection(below ? QBoxLayout::BottomToTop : QBoxLayout::LeftToRight);
    // Under the wider actions the switcher keeps to the row's end; side by side the alignment is
    // cleared again.
    trailing_->setAlignment(switcher_, below ? Qt::AlignRight : Qt::Alignment());
    updateGeometry();
}

void AppIdentityRow::refresh() {
    icon_->setURLString(model_.iconURL());
    name_->setText(model_.appName());
    bundleId_->setText(model_.bundleId());
    appStoreId_->setText(model_.appStoreId());
    appStoreId_->setVisible(!model_.appStoreId().isEmpty());

    const auto pill = model_.pill();
    // Without a pill the old text and tone stay in the hidden widget; they are set anew before it
    // shows again.
    pill_->setVisible(pill.has_value());
    if (pill) {
        pill_->setText(pill->text);
        pill_->setTone(stateTone(pill->appStoreState));
    }
    switcher_->setVisible(model_.showsContextSwitcher());
    switcher_->refresh();
    actions_->refresh();
    // Last, because the texts and the switcher's visibility set above change the widths it
    // compares.
    placeSwitcher();
}

}  // namespace vantrel::app
