// Vantrel/Shell/Views/TrayIcon.hpp
//
// The tray item (QSystemTrayIcon), shown while "MenuBar.enabled" (default on) holds and the desktop
// has a tray. Its icon is the package symbol with the attention count painted on it, the count also
// its tooltip; its menu is TrayMenu's entries, rebuilt each time it opens. "Open Vantrel" brings up
// the main window; an app line does so too and then asks for that app (ScreenRequests). The check
// item asks the review-state monitor for a check (source "menu") and follows its state, with "Last
// checked" after a check; without a monitor it stays disabled. While the item shows, closing the
// main window keeps the program running. Long names are shortened, and apps beyond a screenful are
// listed in a submenu (TrayMenu); every entry reads as written, an "&" in a name included.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <QMenu>
#include <QObject>
#include <QPointer>

#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/AppsQuery.hpp"
#include "Vantrel/Foundation/ScreenRequests.hpp"
#include "Vantrel/Release/ReviewStateMonitoring.hpp"
#include "Vantrel/Shell/Views/TrayMenu.hpp"

class QSystemTrayIcon;

namespace vantrel::app {

class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(AppsQuery& apps, WorkspaceIndex& index, AppSettings& settings, ScreenRequests& requests,
             QWidget& mainWindow, ReviewStateMonitoring* monitor = nullptr, QObject* parent = nullptr);

    // The shell's "Open Vantrel": shows, raises and activates the window (a Wayland compositor may
    // refuse the focus).
    static void bringForward(QWidget& window);

    bool isShown() const;
    QMenu& menu() { return menu_; }
    QString toolTip() const;
    void rebuild();
    // What the menu's Quit does; none: quit at once.
    void setQuit(std::function<void()> quit) { quit_ = std::move(quit); }

private:
    void showOrHide();
    void updateIcon();
    void openMainWindow();
    // How many menu lines the tray's screen holds.
    std::size_t screenLines() const;
    void addEntries(QMenu& menu, const std::vector<TrayMenu::Entry>& entries);

    ScreenRequests& requests_;
    AppsQuery& apps_;
    WorkspaceIndex& index_;
    AppSettings& settings_;
    QPointer<QWidget> mainWindow_;
    QPointer<ReviewStateMonitoring> monitor_;
    QSystemTrayIcon* tray_;
    QMenu menu_;
    QPointer<QMenu> appsMenu_;
    std::function<void()> quit_;
};

}  // namespace vantrel::app
