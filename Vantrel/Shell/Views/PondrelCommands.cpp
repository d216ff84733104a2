/*
 * Builds the menus in the constructor from two kinds of item. Those made by addFocused are kept in
 * focused_ with a key; refresh looks the key up from the focus widget to set the enabled state,
 * and triggering looks it up again. Those made by addPlain run a fixed function, and refresh
 * leaves them alone. The signals connected at the end of the constructor lead to refresh.
 */
#include "Vantrel/Shell/Views/PondrelCommands.hpp"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "Vantrel/Design/CommandShortcuts.hpp"
#include "Vantrel/Design/FocusedActions.hpp"
#include "Vantrel/Shell/RootNavigator.hpp"

namespace vantrel::app {

namespace Keys = FocusedActionKeys;

PondrelCommands::PondrelCommands(QMenuBar& bar, AppSettings& settings, ScreenRequests& requests, Hooks hooks,
                                 QObject* parent)
    : QObject(parent), settings_(settings), hooks_(std::move(hooks)) {
    QMenu* vantrel = bar.addMenu(QStringLiteral("Vantrel"));
    QMenu* file = bar.addMenu(QStringLiteral("File"));
    QMenu* view = bar.addMenu(QStringLiteral("View"));
    QMenu* app = bar.addMenu(QStringLiteral("App"));
    QMenu* help = bar.addMenu(QStringLiteral("Help"));
    menus_ = {vantrel, file, view, app, help};

    // The parameter hooks has been moved from by now, so the items read the member hooks_.
    QAction* settingsItem = addPlain(vantrel, QStringLiteral("Settings…"), hooks_.openSettings);
    settingsItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // By default Qt may move an item on macOS into the application menu because of its text;
    // NoRole keeps it in this menu.
    settingsItem->setMenuRole(QAction::NoRole);
    // Holds for good, since this item is not in focused_ and refresh does not touch it.
    settingsItem->setEnabled(static_cast<bool>(hooks_.openSettings));
    addPlain(vantrel, QStringLiteral("Check for Updates…"), hooks_.checkForUpdates);
    vantrel->addSeparator();
    addPlain(vantrel, QStringLiteral("Uninstall Vantrel…"), hooks_.uninstall);
    QAction* quit = addPlain(vantrel, QStringLiteral("Quit Vantrel"),
                             hooks_.quit ? hooks_.quit : std::function<void()>([] { QApplication::quit(); }));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::NoRole);

    addFocused(file, QStringLiteral("New App…"), QKeySequence(Qt::CTRL | Qt::Key_N), Keys::addAppAction);

    const std::pair<const char*, const char*> tabs[] = {
        {"Show Metadata", Keys::selectMetadataTabAction},
        {"Show Screenshots", Keys::selectScreenshotsTabAction},
        {"Show ASO", Keys::selectASOTabAction},
        {"Show Revenue", Keys::selectRevenueTabAction},
        {"Show History", Keys::selectHistoryTabAction},
        {"Show App Settings", Keys::selectSettingsTabAction},
    };
    view->addSeparator();
    // The table's order sets the shortcuts: index 0, Show Metadata, gets Ctrl+1 and index 5, Show
    // App Settings, gets Ctrl+6. The bound has to match the table's length.
    for (int i = 0; i < 6; ++i)
        addFocused(view, QString::fromUtf8(tabs[i].first), QKeySequence(Qt::CTRL | (Qt::Key_1 + i)),
                   tabs[i].second);

    addFocused(app, QStringLiteral("Pull"), CommandShortcuts::pull(), Keys::pullAction);
    addFocused(app, QStringLiteral("Refresh Snapshot"), QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_R),
               Keys::refreshSnapshotAction);
    app->addSeparator();
    addFocused(app, QStringLiteral("Translate Missing"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_T),
               Keys::translateMissingAction);
    addFocused(app, QStringLiteral("Translate All"), QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_T),
               Keys::translateAllAction);
    app->addSeparator();
    addFocused(app, QStringLiteral("Push…"), CommandShortcuts::push(), Keys::pushAction);
    app->addSeparator();
    addFocused(app, QStringLiteral("Reveal Metadata Folder in File Manager"),
               CommandShortcuts::revealFolder(), Keys::revealFolderAction);
    // Captures requests by reference, so that object has to outlive these connections.
    const auto tour = [&requests] { Q_EMIT requests.tourRequested(); };
    for (QMenu* menu : {app, help}) {
        menu->addSeparator();
        addPlain(menu, QStringLiteral("Show Welcome…"), [this] { showWelcome(); });
        addPlain(menu, QStringLiteral("Show Coachmark Tour"), tour);
    }

    for (QMenu* menu : menus_)
        connect(menu, &QMenu::aboutToShow, this, &PondrelCommands::refresh);
    connect(qApp, &QApplication::focusChanged, this, &PondrelCommands::refresh);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &PondrelCommands::refresh);
    connect(&FocusedActionsNotifier::instance(), &FocusedActionsNotifier::changed, this,
            &PondrelCommands::refresh);
    // No signal has arrived yet, so the starting state is set by hand.
    refresh();
}

QAction* PondrelCommands::addFocused(QMenu* menu, const QString& title, const QKeySequence& shortcut,
                                     const char* key) {
    QAction* item = menu->addAction(title);
    item->setShortcut(shortcut);
    const QString name = QString::fromLatin1(key);
    connect(item, &QAction::triggered, this, [name] {
        // The view in focus may have changed since the item was enabled.
        if (QAction* action = focusedAction(name))
            action->trigger();
    });
    // This entry is what makes refresh manage the item; without it the item would stay enabled
    // whatever holds focus.
    focused_.emplace_back(item, name);
    return item;
}

// An empty function is accepted: the item stays enabled and choosing it does nothing.
QAction* PondrelCommands::addPlain(QMenu* menu, const QString& title, std::function<void()> action) {
    QAction* item = menu->addAction(title);
    connect(item, &QAction::triggered, this, [action = std::move(action)] {
        if (action)
            action();
    });
    return item;
}

// Looks up without a start widget, so with no focus widget the focused items are all disabled. Qt
// does not fire the shortcut of a disabled item either.
void PondrelCommands::refresh() {
    for (const auto& [item, key] : focused_)
        item->setEnabled(focusedAction(key) != nullptr);
}

void PondrelCommands::showWelcome() {
    settings_.setValue(QString::fromLatin1(SettingsKeys::hasSeenWelcomeCarousel), false);
    settings_.setValue(QString::fromLatin1(SettingsKeys::hasCompletedActivation), false);
}

// Both texts must match exactly, including the "…". The menu is needed because titles such as
// "Show Welcome…" occur under App and Help as separate actions. Gives null when nothing matches.
QAction* PondrelCommands::item(const QString& menu, const QString& title) const {
    for (QMenu* candidate : menus_) {
        if (candidate->title() != menu)
            continue;
        for (QAction* action : candidate->actions())
            if (action->text() == title)
                return action;
    }
    return nullptr;
}

}  // namespace vantrel::app
