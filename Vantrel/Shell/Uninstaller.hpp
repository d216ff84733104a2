// Vantrel/Shell/Uninstaller.hpp
//
// Removes the programs and their data from the user's account, after a confirmation and a backup. The
// running program deletes nothing itself: it writes a bash script into a fresh private folder (mkdtemp,
// 0700), starts it detached through the launcher (no shell), and quits 0.2 s later. The script waits up
// to 30 s for this process to exit, packs the listed paths that still exist into
// "vantrel-uninstall-backup-<yyyyMMdd-HHmmss>.tar.gz" in the desktop folder, and deletes them only when
// the program has gone and tar exited 0; at the end it removes itself and its folder.
//
// What goes, in this order: the data folder (the data store and the files both programs share), the three
// "default.store" files of the application-support folder, the settings file, the caches of both
// programs, and the files Vantrel and vantrel-mcp of the program folder, never the folder. The entries in
// the desktop keyring stay: a backup of them would hold the keys in clear.
//
// Refusals, each the error alert "Couldn't start the uninstaller" with UninstallError's text while the
// program keeps running: a desktop folder that is missing, not a folder or not writable (found before
// anything is written); a private folder or script that cannot be made; bash that cannot be started.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QString>

#include "Core/Foundation/DetachedLauncher.hpp"
#include "Core/Foundation/Log.hpp"
#include "Vantrel/Foundation/Alerts.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"

namespace vantrel::app {

class UninstallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    std::string description() const { return what(); }
};

class Uninstaller : public QObject {
    Q_OBJECT
public:
    struct Deps {
        Alerts* alerts;
        Scheduler* scheduler;
        const DetachedLauncher* launcher;
        std::filesystem::path settingsFile;
        std::filesystem::path programFolder;  // empty: no program file is removed
        std::function<void()> quit;           // the normal termination the script waits for
        std::function<QDateTime()> now = {};  // empty: the current local time
        std::int64_t processID = 0;           // 0: this process
    };

    explicit Uninstaller(Deps deps, QObject* parent = nullptr);

    // Asks first; after "Uninstall" starts the script and schedules the quit, or shows why it can't.
    void confirmAndRun();
    // Writes and starts the script; returns its path. Throws UninstallError.
    std::filesystem::path spawnDetachedScript();

    // The absolute paths the script removes, from the environment of the call.
    std::vector<std::filesystem::path> removalPaths() const;
    // The XDG desktop folder (user-dirs.dirs, else ~/Desktop).
    static std::filesystem::path desktopFolder();
    static QString confirmationText(const std::filesystem::path& programFolder);
    // Between single quotes, each single quote in the text written as '\''.
    static std::string shellQuoted(std::string_view text);
    // `waitSteps` checks, 0.5 s apart, for the process to exit.
    static std::string scriptText(std::int64_t processID, const std::vector<std::filesystem::path>& paths,
                                  const std::filesystem::path& backupArchive, int waitSteps = 60);

private:
    Deps deps_;
    Logger logger_{std::string(kLogSubsystem), "Uninstaller"};
};

}  // namespace vantrel::app
