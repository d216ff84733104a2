// Vantrel/Settings/Views/SettingsWindow.hpp
//
// The settings window: one top-level window (its content at least 600 × 480) with a tab per pane, in
// the order App Store Connect, AI Integration, Notifications, Appearance. It is made once and opens
// on App Store Connect, the first time fitted to the screen it opens on (WindowFit). Each time it comes on
// screen it applies and removes the pending tab left under "settings.pendingTab" (a value that names no tab
// stays and changes nothing); while it exists, a request for a pane (ScreenRequests) switches it there at
// once. Escape and Ctrl+W close it. Closing it stops a key check that is still running, which then stores
// nothing.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>

#include <QWidget>

#include "Vantrel/Appearance/AppearanceSettings.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/DesktopServices.hpp"
#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Foundation/ScreenRequests.hpp"
#include "Vantrel/Release/ReviewStateMonitoring.hpp"
#include "Vantrel/Settings/AIIntegrationController.hpp"
#include "Vantrel/Settings/ASCSettingsViewModel.hpp"
#include "Vantrel/Settings/SettingsTab.hpp"

class QTabWidget;

namespace vantrel::app {

class ASCSettingsView;
class AIIntegrationSettingsView;
class NotificationsSettingsView;
class AppearanceSettingsView;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        AppSettings* settings = nullptr;
        ASCSettingsViewModel::Dependencies ascModel;
        FilePicker* files = nullptr;  // none: the desktop's file dialog over this window
        DesktopServices* desktop = nullptr;
        AIIntegrationController::Dependencies ai;
        ReviewStateMonitoring* monitor = nullptr;
        AppearanceSettings* appearance = nullptr;
        ScreenRequests* requests = nullptr;
    };

    explicit SettingsWindow(Dependencies dependencies, QWidget* parent = nullptr);

    SettingsTabID selectedTab() const;
    void setSelectedTab(SettingsTabID tab);
    // Shows the window, or raises it when it is up.
    void present();

    ASCSettingsView* ascPane() const { return asc_; }
    AIIntegrationSettingsView* aiPane() const { return ai_; }
    NotificationsSettingsView* notificationsPane() const { return notifications_; }
    AppearanceSettingsView* appearancePane() const { return appearance_; }
    QTabWidget* tabs() const { return tabs_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    AppSettings& settings_;
    std::unique_ptr<FilePicker> ownFiles_;
    QTabWidget* tabs_;
    ASCSettingsView* asc_;
    AIIntegrationSettingsView* ai_;
    NotificationsSettingsView* notifications_;
    AppearanceSettingsView* appearance_;
    bool placed_ = false;
};

}  // namespace vantrel::app
