// Vantrel/Shell/Views/PondrelCommands.hpp
//
// The application's menus on a menu bar, in this order: "Vantrel" (Settings…, Check for Updates…,
// Uninstall Vantrel…, Quit Vantrel), "File" (New App…), "View" (the six tab items), "App" (the
// metadata operations and the two onboarding items) and "Help" (the onboarding items again).
//
// An item that calls a focused action holds no reference to a view: its enabled state is whether the
// view in focus publishes its entry, re-read when focus moves, when a publisher announces a change and
// when a menu opens; choosing it reads the entry again and triggers it when present. "Show Welcome…"
// sets both onboarding flags to false; "Show Coachmark Tour" requests the tour. The items of
// the "Vantrel" menu call the hooks given; "Settings…" stays disabled without one.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include <QObject>

#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/ScreenRequests.hpp"

class QAction;
class QMenu;
class QMenuBar;

namespace vantrel::app {

class PondrelCommands : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> openSettings;  // none: the item is disabled
        std::function<void()> checkForUpdates;
        std::function<void()> uninstall;
        std::function<void()> quit;  // none: QApplication::quit
    };

    PondrelCommands(QMenuBar& bar, AppSettings& settings, ScreenRequests& requests, Hooks hooks,
                    QObject* parent = nullptr);

    // The item of that title in the menu of that title, for tests.
    QAction* item(const QString& menu, const QString& title) const;
    // Re-reads every focused item's enabled state.
    void refresh();

private:
    QAction* addFocused(QMenu* menu, const QString& title, const QKeySequence& shortcut, const char* key);
    QAction* addPlain(QMenu* menu, const QString& title, std::function<void()> action);
    void showWelcome();

    AppSettings& settings_;
    Hooks hooks_;
    std::vector<QMenu*> menus_;
    std::vector<std::pair<QAction*, QString>> focused_;
};

}  // namespace vantrel::app
