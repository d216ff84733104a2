/*
 * Draws the row of tabs and, at its right end, one of three widgets: the wide or the compact
 * metadata toolbar on the Metadata tab, the appearance menu on the others. The view model owns the
 * selection; a click writes to it, and refresh() reads it back into the buttons and toolbars. The
 * bar has no layout of its own, so place() positions the children by hand after each refresh,
 * resize or layout request.
 */
#include "Vantrel/AppDetail/Views/AppDetailTabBar.hpp"

#include <algorithm>

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include "Vantrel/AppDetail/AppDetailViewModel.hpp"
#include "Vantrel/AppDetail/Views/MetadataToolbar.hpp"
#include "Vantrel/Appearance/Views/AppearanceMenu.hpp"
#include "Vantrel/Coachmarks/Views/CoachmarkAnchors.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"

namespace vantrel::app {

namespace {

constexpr double tabPoints = 12.5;
constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 7;
constexpr int underlineHeight = 2;
constexpr int sidePadding = 2;
constexpr int spacerMinimum = 8;
constexpr int trailingBottomPadding = 4;

// A text tab that paints itself: the checked state alone decides the weight, the colour and the
// underline.
class TabButton final : public QAbstractButton {
public:
    TabButton(TabKind tab, QWidget* parent) : QAbstractButton(parent) {
        setText(title(tab));
        // The length is passed along with the pointer, so the raw value need not end in a null
        // character.
        setObjectName(QStringLiteral("tab-") +
                      QString::fromLatin1(rawValue(tab).data(), rawValue(tab).size()));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // Reached with the Tab key, but a mouse click does not move the keyboard focus here.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // Sized for the semibold label, so selecting a tab never widens it.
        const QFontMetrics metrics(designFont(tabPoints, QFont::DemiBold));
        // A label 60 px wide and 16 px high gives a button of 80 by 30.
        return {metrics.horizontalAdvance(text()) + 2 * horizontalPadding,
                metrics.height() + 2 * verticalPadding};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const auto& colors = paletteFor(*this);
        const bool selected = isChecked();
        painter.setFont(designFont(tabPoints, selected ? QFont::DemiBold : QFont::Normal));
        painter.setPen((selected ? colors.text : colors.textDim).qcolor());
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (selected)
            painter.fillRect(QRect(0, height() - underlineHeight, width(), underlineHeight),
                             colors.text.qcolor());
    }
};

}  // namespace

AppDetailTabBar::AppDetailTabBar(AppDetailViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("tabBar"));
    tabs_ = new QWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    auto* layout = new QHBoxLayout(tabs_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (const TabKind tab : allTabKinds) {
        auto* button = new TabButton(tab, tabs_);
        connect(button, &QAbstractButton::clicked, this, [this, tab, button] {
            model_.setSelectedTab(tab);
            // A checkable button has already toggled itself by now, so a click on the tab being
            // shown would leave it unchecked; the model's answer is put back.
            button->setChecked(model_.selectedTab() == tab);
        });
        layout->addWidget(button);
        buttons_.push_back(button);
    }
    coachmarkAnchor(tabs_, CoachmarkStep::tabs);
    wide_ = new MetadataToolbar(model_, MetadataToolbar::Variant::wide, this);
    compact_ = new MetadataToolbar(model_, MetadataToolbar::Variant::compact, this);
    appearance_ = new AppearanceMenu(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Comes last, since it uses the buttons, both toolbars and the appearance menu.
    refresh();
}

void AppDetailTabBar::refresh() {
    // Buttons were added in the order of allTabKinds, so one index serves both.
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(allTabKinds[i] == model_.selectedTab());
    wide_->refresh();
    compact_->refresh();
    // After the toolbars' own refresh, which can change the size hints that the placement reads.
    place();
}

QWidget* AppDetailTabBar::trailing() const {
    if (model_.selectedTab() != TabKind::metadata)
        return appearance_;
    // isVisibleTo() also answers while the bar itself is still hidden, when isVisible() would be
    // false for both toolbars.
    return wide_->isVisibleTo(this) ? static_cast<QWidget*>(wide_) : compact_;
}

QSize AppDetailTabBar::sizeHint() const {
    const QSize tabs = tabs_->sizeHint();
    const QSize wide = wide_->sizeHint();
    // The height covers all three trailing widgets, so swapping one for another does not by itself
    // change it.
    const int trailingHeight =
        std::max({wide.height(), compact_->sizeHint().height(), appearance_->sizeHint().height()}) +
        trailingBottomPadding;
    // With tabs 600 px wide and a wide toolbar of 400, this asks for 4 + 600 + 8 + 400 = 1012.
    return {2 * sidePadding + tabs.width() + spacerMinimum + wide.width(),
            std::max(tabs.height(), trailingHeight)};
}

QSize AppDetailTabBar::minimumSizeHint() const {
    const QSize hint = sizeHint();
    // The wide toolbar is left out because it can give way to the compact one; the appearance menu
    // counts because it takes the same place on other tabs.
    const int trailing = std::max(compact_->sizeHint().width(), appearance_->sizeHint().width());
    return {2 * sidePadding + tabs_->sizeHint().width() + spacerMinimum + trailing, hint.height()};
}

bool AppDetailTabBar::event(QEvent* event) {
    // A toolbar that grew or shrank (the chip, the reveal button) asks for a new layout.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void AppDetailTabBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void AppDetailTabBar::place() {
    const QSize tabs = tabs_->sizeHint();
    tabs_->setGeometry(sidePadding, height() - tabs.height(), tabs.width(), tabs.height());
    const bool metadata = model_.selectedTab() == TabKind::metadata;
    // In a bar 1000 px wide with 600 px of tabs, 388 remain, so a wide toolbar of 400 gives way to
    // the compact one; from 1012 on it fits.
    const int available = width() - 2 * sidePadding - tabs.width() - spacerMinimum;
    const bool wideFits = wide_->sizeHint().width() <= available;
    wide_->setVisible(metadata && wideFits);
    compact_->setVisible(metadata && !wideFits);
    appearance_->setVisible(!metadata);
    // Only after the visibility calls above, because trailing() tells the two toolbars apart by
    // their visibility.
    QWidget* shown = trailing();
    const QSize size = shown->sizeHint();
    const int bottom = height() - trailingBottomPadding;
    shown->setGeometry(width() - sidePadding - size.width(), bottom - size.height(), size.width(),
                       size.height());
}

void AppDetailTabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The tabs reach down to this bottom row and paint over it, so the selected tab's underline
    // covers the border there.
    painter.fillRect(QRect(0, height() - 1, width(), 1), paletteFor(*this).border.qcolor());
}

}  // namespace vantrel::app
