/*
 * Assembles the settings window from four panes and keeps its selected tab in step with requests
 * from elsewhere. The constructor builds the panes, wraps each in a scroll area and connects the
 * shortcuts and the request signal. After that the work hangs on show and hide events: a show made
 * by the program applies a pending tab, and a hide made by it cancels a running key validation.
 * Tab numbers, enum values and the order of settingsTabs must agree, since the code converts
 * freely between them.
 */
#include "Vantrel/Settings/Views/SettingsWindow.hpp"

#include <QHideEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/WindowFit.hpp"
#include "Vantrel/Platform/QtFilePicker.hpp"
#include "Vantrel/Settings/Views/AIIntegrationSettingsView.hpp"
#include "Vantrel/Settings/Views/ASCSettingsView.hpp"
#include "Vantrel/Settings/Views/AppearanceSettingsView.hpp"
#include "Vantrel/Settings/Views/NotificationsSettingsView.hpp"

namespace vantrel::app {

namespace {

// The scroll area takes ownership of the pane, which is why the panes are created without a
// parent. Being resizable, the pane follows the viewport's width and scrolls only vertically.
QWidget* scrolling(QWidget* pane, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(pane);
    return scroll;
}

}  // namespace

SettingsWindow::SettingsWindow(Dependencies deps, QWidget* parent)
    : QWidget(parent, Qt::Window), settings_(*deps.settings) {
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Settings"));
    setMinimumSize(600, 480);
    resize(680, 720);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(true);
    layout->addWidget(tabs_);

    // Must come before the panes are made, since the first one is given *deps.files. Only `files`
    // and `monitor` may be null; the other pointers are dereferenced or connected to unchecked.
    if (!deps.files) {
        ownFiles_ = std::make_unique<QtFilePicker>(this);
        deps.files = ownFiles_.get();
    }
    asc_ = new ASCSettingsView(std::move(deps.ascModel), *deps.files, *deps.desktop);
    ai_ = new AIIntegrationSettingsView(std::move(deps.ai));
    notifications_ = new NotificationsSettingsView(*deps.settings, deps.monitor);
    appearance_ = new AppearanceSettingsView(*deps.appearance);
    QWidget* panes[] = {asc_, ai_, notifications_, appearance_};
    // Each pane is picked by its enum value but added in settingsTabs order. A new tab needs a
    // place in both lists, at the position equal to its value, or setSelectedTab opens the wrong
    // pane.
    for (const auto tab : settingsTabs) {
        tabs_->addTab(scrolling(panes[static_cast<int>(tab)], tabs_), symbolIcon(tabSymbol(tab)),
                      tabLabel(tab));
    }

    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    connect(deps.requests, &ScreenRequests::settingsPaneRequested, this, &SettingsWindow::setSelectedTab);
}

SettingsTabID SettingsWindow::selectedTab() const {
    return settingsTabs[static_cast<std::size_t>(tabs_->currentIndex())];
}

void SettingsWindow::setSelectedTab(SettingsTabID tab) {
    tabs_->setCurrentIndex(static_cast<int>(tab));
}

void SettingsWindow::present() {
    // Placed once: later it opens where the user left it.
    if (!placed_) {
        placed_ = true;
        fitToScreen(*this);
    }
    // When the window is already visible, show() changes nothing and the next two calls bring it
    // to the front.
    show();
    raise();
    activateWindow();
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window; the
    // tab the user was on then stays.
    if (event->spontaneous())
        return;
    if (const auto tab = takePendingTab(settings_))
        setSelectedTab(*tab);
}

void SettingsWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Minimising is spontaneous too, so a key check goes on while the window is merely minimised.
    if (!event->spontaneous())
        asc_->model().cancelValidation();
}

}  // namespace vantrel::app
