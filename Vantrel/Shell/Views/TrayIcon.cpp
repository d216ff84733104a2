/*
 * Keeps a system tray icon and its menu in step with the settings, the attention count and the
 * review check. Signals drive it: a changed count repaints the icon, a changed setting shows or
 * hides it, and opening the menu or a change in the check's state refills the menu. TrayMenu
 * decides what the entries say; this code turns them into actions and connects those that do
 * something.
 */
#include "Vantrel/Shell/Views/TrayIcon.hpp"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

namespace {
constexpr const char* menuBarEnabledKey = "MenuBar.enabled";

// A menu reads "&" as the mark of a shortcut letter: names such as "Tips & Tricks" show as written.
QString asWritten(QString title) {
    return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
}  // namespace

TrayIcon::TrayIcon(AppsQuery& apps, WorkspaceIndex& index, AppSettings& settings, ScreenRequests& requests,
                   QWidget& mainWindow, ReviewStateMonitoring* monitor, QObject* parent)
    : QObject(parent),
      requests_(requests),
      apps_(apps),
      index_(index),
      settings_(settings),
      mainWindow_(&mainWindow),
      monitor_(monitor),
      tray_(new QSystemTrayIcon(this)) {
    tray_->setContextMenu(&menu_);
    // Refilled just before it opens, so the app lines and the "Last checked" wording are current
    // without a timer.
    connect(&menu_, &QMenu::aboutToShow, this, &TrayIcon::rebuild);
    connect(&index_, &WorkspaceIndex::attentionCountChanged, this, &TrayIcon::updateIcon);
    connect(&settings_, &AppSettings::changed, this, [this](const QString& key) {
        if (key == QLatin1String(menuBarEnabledKey))
            showOrHide();
    });
    if (monitor_) {
        // An open menu follows the check as it runs; queued, as the check item itself may have started it.
        connect(monitor_, &ReviewStateMonitoring::isCheckingChanged, this, &TrayIcon::rebuild,
                Qt::QueuedConnection);
        connect(monitor_, &ReviewStateMonitoring::lastCheckAtChanged, this, &TrayIcon::rebuild,
                Qt::QueuedConnection);
    }
    // The icon is set before the item is shown, as QSystemTrayIcon needs one to be visible; the
    // first rebuild gives menu() its entries before any opening.
    updateIcon();
    rebuild();
    showOrHide();
}

bool TrayIcon::isShown() const {
    return tray_->isVisible();
}

QString TrayIcon::toolTip() const {
    return tray_->toolTip();
}

void TrayIcon::showOrHide() {
    const bool show = settings_.boolValue(QString::fromLatin1(menuBarEnabledKey), true) &&
                      QSystemTrayIcon::isSystemTrayAvailable();
    tray_->setVisible(show);
    // Tied to the tray item: with no item there would be no way back to a program whose last
    // window was closed, so that close must quit. QuitGuard::closingQuits reads this same flag.
    QApplication::setQuitOnLastWindowClosed(!show);
}

void TrayIcon::updateIcon() {
    const auto label = TrayMenu::label(index_.attentionCount());
    QImage image = renderSymbol(label.symbol.toStdString(), QSize(64, 64), QColor(Qt::white));
    if (!label.count.isEmpty()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The badge fills the lower right of the 64 by 64 image, from 24 to 64 on both axes.
        const QRectF badge(24, 24, 40, 40);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xE5, 0x48, 0x4D));
        painter.drawEllipse(badge);
        painter.setPen(Qt::white);
        // Three or more digits get the smaller font to fit the circle: "12" is drawn at 20, "120"
        // at 14.
        painter.setFont(designFont(label.count.size() > 2 ? 14 : 20, QFont::Bold));
        painter.drawText(badge, Qt::AlignCenter, label.count);
    }
    tray_->setIcon(QIcon(QPixmap::fromImage(image)));
    tray_->setToolTip(label.count.isEmpty() ? QStringLiteral("Vantrel")
                                            : QStringLiteral("Vantrel — ") + label.count);
}

void TrayIcon::rebuild() {
    menu_.clear();
    // appsMenu_ is a QPointer, so it is null once an earlier submenu is gone. Deletion waits for
    // the event loop, so a submenu still handling an event is not destroyed under it.
    if (appsMenu_)
        appsMenu_->deleteLater();  // a submenu outlives the clearing of its action
    // Without a monitor the defaults stay, which disables the check item and leaves out "Last
    // checked".
    TrayMenu::CheckState check;
    if (monitor_) {
        check.available = true;
        check.checking = monitor_->isChecking();
        if (const auto at = monitor_->lastCheckAt())
            check.lastChecked = TrayMenu::relativeTime(*at, QDateTime::currentDateTimeUtc());
    }
    addEntries(menu_, TrayMenu::entries(apps_.apps(), index_, check, screenLines()));
}

std::size_t TrayIcon::screenLines() const {
    // Where the tray reports no usable position, no screen may be found there; the primary screen
    // then stands in, and without any screen SIZE_MAX means no limit.
    const QScreen* screen = QGuiApplication::screenAt(tray_->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return SIZE_MAX;
    // A throwaway menu with the same font measures one line, so menu_ itself is not touched. An
    // available height of 1040 with lines of 26 gives 40; the division drops a partial line.
    QMenu probe;
    probe.setFont(menu_.font());
    const int line = probe.actionGeometry(probe.addAction(QStringLiteral("Quit Vantrel"))).height();
    return line > 0 ? static_cast<std::size_t>(screen->availableGeometry().height() / line) : SIZE_MAX;
}

void TrayIcon::addEntries(QMenu& menu, const std::vector<TrayMenu::Entry>& entries) {
    using Kind = TrayMenu::Entry::Kind;
    for (const auto& entry : entries) {
        switch (entry.kind) {
            case Kind::section:
                menu.addSection(asWritten(entry.title));
                break;
            case Kind::separator:
                menu.addSeparator();
                break;
            case Kind::quit:
                // quit_ is looked up when the action fires, not when it is built, so a setQuit
                // made after this rebuild still counts.
                connect(menu.addAction(asWritten(entry.title)), &QAction::triggered, this, [this] {
                    if (quit_)
                        quit_();
                    else
                        QApplication::quit();
                });
                break;
            case Kind::open:
                connect(menu.addAction(asWritten(entry.title)), &QAction::triggered, this,
                        &TrayIcon::openMainWindow);
                break;
            case Kind::app: {
                // The id is copied into the handler because the entries are a temporary list that
                // is gone once rebuild returns. The window comes up first, then the app is asked
                // for.
                connect(menu.addAction(asWritten(entry.title)), &QAction::triggered, this,
                        [this, id = entry.appID] {
                            openMainWindow();
                            Q_EMIT requests_.selectAppRequested(id);
                        });
                break;
            }
            case Kind::submenu:
                // Remembered so the next rebuild can delete it: clearing the parent menu does not.
                // The recursion fills it by the same rules as the main menu.
                appsMenu_ = new QMenu(asWritten(entry.title), &menu);
                menu.addMenu(appsMenu_);
                addEntries(*appsMenu_, entry.entries);
                break;
            case Kind::check: {
                QAction* action = menu.addAction(asWritten(entry.title));
                action->setEnabled(entry.enabled);
                connect(action, &QAction::triggered, this, [this] {
                    // Tested again here because the monitor may have been destroyed since the menu
                    // was built.
                    if (monitor_)
                        monitor_->check(QStringLiteral("menu"));
                });
                break;
            }
            case Kind::inert:
                menu.addAction(asWritten(entry.title))->setEnabled(entry.enabled);
                break;
        }
    }
}

// showNormal brings back a hidden or minimised window, which raise and activateWindow alone would
// not do.
void TrayIcon::bringForward(QWidget& window) {
    window.showNormal();
    window.raise();
    window.activateWindow();
}

void TrayIcon::openMainWindow() {
    // A QPointer, so a menu action that fires after the window is destroyed does nothing.
    if (mainWindow_)
        bringForward(*mainWindow_);
}

}  // namespace vantrel::app
