/*
 * Uninstalls the program by handing the work to a detached bash script, since the app must have
 * exited before its files go. After the user confirms, the desktop is checked, the script is built
 * as text, written to a private temporary folder and launched, and the app then quits. The script
 * waits for that exit, archives what exists and deletes it only once the archive is written.
 * Failures on the way surface as UninstallError, which confirmAndRun() turns into an alert while
 * the app stays open.
 */
#include "Vantrel/Shell/Uninstaller.hpp"

#include <stdlib.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <QCoreApplication>
#include <QStandardPaths>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Paths.hpp"

namespace vantrel::app {

namespace fs = std::filesystem;

namespace {

// The backup must be possible before anything is written: the script deletes nothing without it.
void requireWritableFolder(const fs::path& desktop) {
    std::error_code error;
    // The overload taking an error code returns false instead of throwing, so a missing or
    // unreachable folder ends in the same message.
    if (desktop.empty() || !fs::is_directory(desktop, error)) {
        throw UninstallError("There is no desktop folder at " + desktop.string() +
                             ", so the backup can't be saved.");
    }
    // Creating a file in a folder takes both write and search permission on it.
    if (::access(desktop.c_str(), W_OK | X_OK) != 0) {
        throw UninstallError("The desktop folder " + desktop.string() +
                             " is read-only, so the backup can't be saved.");
    }
}

fs::path makePrivateFolder() {
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error)
        throw UninstallError("There is no temporary folder for the uninstall script: " + error.message());
    // mkdtemp replaces the six X's in place, so pattern holds the real folder name afterwards; the
    // folder is open to its owner only.
    std::string pattern = (temporary / "vantrel-uninstall-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw UninstallError("The folder for the uninstall script couldn't be made in " + temporary.string() +
                             ": " + std::strerror(errno));
    }
    return pattern;
}

}  // namespace

Uninstaller::Uninstaller(Deps deps, QObject* parent) : QObject(parent), deps_(std::move(deps)) {}

void Uninstaller::confirmAndRun() {
    if (!deps_.alerts->confirm(QStringLiteral("Uninstall Vantrel?"), confirmationText(deps_.programFolder),
                               QStringLiteral("Uninstall"), Alerts::Role::destructive)) {
        return;
    }
    try {
        spawnDetachedScript();
    } catch (const UninstallError& error) {
        logger_.error("Uninstall spawn failed: " + error.description());
        deps_.alerts->notice(QStringLiteral("Couldn't start the uninstaller"),
                             QString::fromStdString(error.description()));
        return;
    }
    logger_.notice("Uninstall script spawned — terminating app.");
    // The quit callback is copied into the lambda, so the deferred call does not read deps_; an
    // empty callback is skipped.
    deps_.scheduler->after(200, this, [quit = deps_.quit] {
        if (quit)
            quit();
    });
}

// The order matters: everything that can be checked or computed comes before the folder is made,
// so a refused desktop leaves nothing behind. From then on, a failed write or launch discards the
// folder before throwing.
fs::path Uninstaller::spawnDetachedScript() {
    // Zero or a negative number means the current process. The script waits on this id, so it must
    // be that of the app about to quit.
    const std::int64_t processID = deps_.processID > 0 ? deps_.processID : QCoreApplication::applicationPid();
    const fs::path desktop = desktopFolder();
    requireWritableFolder(desktop);
    const QDateTime now = deps_.now ? deps_.now() : QDateTime::currentDateTime();
    const fs::path archive =
        desktop / ("vantrel-uninstall-backup-" +
                   now.toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString() + ".tar.gz");
    const std::string text = scriptText(processID, removalPaths(), archive);

    const fs::path folder = makePrivateFolder();
    const fs::path script = folder / ("vantrel-uninstall-" + std::to_string(processID) + ".sh");
    // Errors are ignored here so that the write or launch failure remains the one reported.
    const auto discard = [&folder] {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    };
    try {
        files::writeFileAtomically(script, text, 0700);
    } catch (const files::FileError& error) {
        discard();
        throw UninstallError("The uninstall script couldn't be written to " + script.string() + ": " +
                             error.reason());
    }
    try {
        deps_.launcher->launch("/bin/bash", {script.string()});
    } catch (const DetachedLaunchError& error) {
        discard();
        throw UninstallError(std::string("Could not start /bin/bash: ") + error.what());
    }
    // After a successful launch the folder belongs to the script, which removes itself and the
    // folder when it finishes.
    return script;
}

std::vector<fs::path> Uninstaller::removalPaths() const {
    const fs::path support = paths::applicationSupportFolder();
    const fs::path cache = paths::cacheFolder();
    std::vector<fs::path> candidates{
        paths::appDataFolder(),        support / "default.store", support / "default.store-shm",
        support / "default.store-wal", deps_.settingsFile,        cache / "Pondrel",
        cache / "vantrel-mcp"};
    // Only the two programs are listed, never the folder itself, which may hold other files.
    if (!deps_.programFolder.empty()) {
        candidates.push_back(deps_.programFolder / "Vantrel");
        candidates.push_back(deps_.programFolder / "vantrel-mcp");
    }
    // The script runs rm -rf on each: a relative path would be taken from wherever it runs.
    std::vector<fs::path> result;
    // An empty path counts as relative, so an unset settings file drops out here. Normalizing is
    // purely textual: /opt/a/../b/Vantrel becomes /opt/b/Vantrel.
    for (auto& path : candidates) {
        if (path.is_absolute())
            result.push_back(path.lexically_normal());
    }
    return result;
}

fs::path Uninstaller::desktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
}

QString Uninstaller::confirmationText(const fs::path& programFolder) {
    return QStringLiteral(
               "This will quit Vantrel and permanently remove the app along with all of its data:\n"
               "\n"
               "• Every app you've added, with push history, brand voice and glossary\n"
               "• ASO keyword tracking, snapshots, and cache\n"
               "• Build artifacts and MCP handoff files\n"
               "• The Vantrel programs in ") +
           QString::fromStdString(programFolder.string()) +
           QStringLiteral(
               "\n"
               "• Your API keys stay in your desktop keyring.\n"
               "\n"
               "A timestamped backup tarball will be saved to your Desktop. You can drag it to the "
               "Trash once you're certain you don't need it.");
}

// Inside single quotes bash expands nothing, so only the quote itself needs care: it closes the
// string, adds an escaped quote and reopens it. The text it's becomes 'it'\''s'.
std::string Uninstaller::shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

// Builds the script without touching the disk. Paths go through shellQuoted(), so spaces or dollar
// signs in them stay literal; the process id is a plain number and needs no quoting.
std::string Uninstaller::scriptText(std::int64_t processID, const std::vector<fs::path>& paths,
                                    const fs::path& backupArchive, int waitSteps) {
    const std::string pid = std::to_string(processID);
    // Each wait step sleeps half a second, so 5 steps read as "2.5" and 4 as "2". The figure
    // appears only in the script's comment; the loop counts the steps.
    const std::string seconds = std::to_string(waitSteps / 2) + (waitSteps % 2 ? ".5" : "");
    std::vector<std::string> lines{
        "#!/bin/bash",
        "# Vantrel self-uninstall — runs detached after the app exits.",
        "set +e",
        "",
        "# Removes this script and its private folder.",
        "finish() {",
        "    rm -f \"$0\"",
        "    rmdir \"${0%/*}\" 2>/dev/null",
        "    exit \"$1\"",
        "}",
        "",
        "# Wait up to " + seconds + "s for the parent app (PID " + pid + ") to fully exit.",
        "for _ in $(seq 1 " + std::to_string(waitSteps) + "); do",
        "    kill -0 " + pid + " 2>/dev/null || break",
        "    sleep 0.5",
        "done",
        "sleep 0.5",
        "",
        "# Still running: nothing is touched.",
        "kill -0 " + pid + " 2>/dev/null && finish 1",
        "",
        "PATHS=( \\",
    };
    // One quoted path per line; the trailing backslash continues the array up to the closing
    // parenthesis.
    for (const auto& path : paths)
        lines.push_back("  " + shellQuoted(path.string()) + " \\");
    // The tar line guards the deletion: if it fails, finish 1 exits before the rm loop. Paths that
    // don't exist are filtered out first, because tar would fail on them, and with none left the
    // script ends with 0 and makes no archive.
    const std::vector<std::string> rest{
        ")",
        "",
        "# Backup whatever still exists; nothing is deleted unless the backup was written.",
        "EXISTING=()",
        "for p in \"${PATHS[@]}\"; do",
        "    [[ -e \"$p\" ]] && EXISTING+=(\"$p\")",
        "done",
        "(( ${#EXISTING[@]} > 0 )) || finish 0",
        "tar -czf " + shellQuoted(backupArchive.string()) + " \"${EXISTING[@]}\" 2>/dev/null || finish 1",
        "",
        "# Delete everything.",
        "for p in \"${EXISTING[@]}\"; do",
        "    rm -rf \"$p\"",
        "done",
        "",
        "finish 0",
    };
    lines.insert(lines.end(), rest.begin(), rest.end());
    std::string text;
    // Newlines go between lines only, so the text ends right after the last command.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    return text;
}

}  // namespace vantrel::app
