/*
 * Holds the workspace list, the chosen workspace and a state for each client, and keeps work on
 * the assistants' configuration files off the GUI thread. Refreshing, connecting and disconnecting
 * go through readState, which runs an optional change on a worker, reads the client's state there
 * and brings both results back to the GUI thread. A counter per client decides there whether an
 * answer is still the latest. The selection travels separately: persistActiveWorkspace writes or
 * clears the hand-off on the calling thread. The constructor loads only the workspaces, so clients
 * read as checking until a refresh, connect or disconnect has been answered.
 */
#include "Vantrel/Settings/AIIntegrationController.hpp"

#include <QCoreApplication>
#include <QFileInfo>

#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

std::string AIIntegrationController::defaultServerExecutablePath() {
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel-mcp")).toStdString();
}

AIIntegrationController::AIIntegrationController(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {
    reloadWorkspaces();
    connect(deps_.changes, &StoreChanges::workspacesChanged, this, [this] {
        reloadWorkspaces();
        Q_EMIT changed();
    });
}

// The list is emptied before the read, so a failing store leaves no rows from an earlier read
// behind.
void AIIntegrationController::reloadWorkspaces() {
    workspaces_.clear();
    if (!deps_.store)
        return;
    try {
        workspaces_ = deps_.store->workspaces();
    } catch (const std::exception&) {
        // An unreadable store lists no workspaces; the server then uses the global key.
    }
}

// The id is not checked against the list: one that matches no workspace is kept as the selection,
// and persistActiveWorkspace then clears the hand-off.
void AIIntegrationController::setSelectedWorkspaceID(const std::optional<std::string>& id) {
    if (id == selected_)
        return;
    selected_ = id;
    persistActiveWorkspace();
    Q_EMIT changed();
}

// A client without an entry gets the default state, whose kind is checking.
AIIntegrationController::ClientUIState AIIntegrationController::state(MCPClient client) const {
    const auto found = states_.find(client);
    return found == states_.end() ? ClientUIState{} : found->second;
}

void AIIntegrationController::setLastError(std::optional<QString> error) {
    lastError_ = std::move(error);
}

void AIIntegrationController::refresh() {
    const QFileInfo binary(QString::fromStdString(deps_.serverExecutablePath));
    binaryExists_ = binary.isFile() && binary.isExecutable();
    // Picks only when nothing is selected, so showing the pane again keeps the user's choice. The
    // workspace named by the hand-off comes first, which carries a choice over a restart: if its
    // namespace is that of the second of three workspaces, the second is picked. Without a match
    // it is the first in the list.
    if (!selected_) {
        std::optional<std::string> pick;
        if (const auto handoff = deps_.handoff.load()) {
            for (const auto& workspace : workspaces_) {
                if (workspace.keychainNamespace() == handoff->workspaceNamespace) {
                    pick = workspace.id;
                    break;
                }
            }
        }
        if (!pick && !workspaces_.empty())
            pick = workspaces_.front().id;
        // Saved even when the pick came from the hand-off itself, which brings the stored name up
        // to date if the workspace was renamed.
        if (pick) {
            selected_ = pick;
            persistActiveWorkspace();
        }
    }
    for (const auto client : MCPClientAllCases)
        readState(client);
    Q_EMIT changed();
}

void AIIntegrationController::readState(MCPClient client, std::function<void()> change,
                                        std::function<void(std::optional<std::string>)> done) {
    // Numbers this request. If a refresh took 4 and a connect then took 5, the refresh's answer no
    // longer matches the counter and its state is dropped, whichever finishes first.
    const int asked = ++asked_[client];
    struct Reading {
        std::optional<std::string> error;
        ClientUIState state;
    };
    BackgroundOperation::detached<Reading>(
        this,
        [client, change = std::move(change), path = deps_.serverExecutablePath] {
            // A change that throws does not skip the reading: the state comes from what the files
            // hold after the attempt, and the error travels beside it.
            Reading reading;
            try {
                if (change)
                    change();
            } catch (const std::exception& error) {
                reading.error = error.what();
            }
            reading.state = clientState(client, path);
            return reading;
        },
        [this, client, asked, done = std::move(done)](Reading reading) {
            // Only the state depends on being the latest. The callback runs for a superseded
            // request too, so the error of an overtaken connect is still reported.
            if (asked == asked_[client])
                states_[client] = reading.state;
            if (done)
                done(reading.error);
            Q_EMIT changed();
        },
        {}, deps_.pool);
}

AIIntegrationController::ClientUIState AIIntegrationController::clientState(
    MCPClient client, const std::string& serverExecutablePath) {
    using Kind = ClientUIState::Kind;
    if (!isInstalled(client))
        return {Kind::notInstalled, {}};
    const MCPClientInstaller installer(serverExecutablePath);
    const auto status = installer.status(client);
    // Asked only for the two kinds that have an entry to look in.
    const auto lacksSecret = [&] {
        return !installer.entrySets(client, MCPClientInstaller::aiSecretVariable);
    };
    switch (status.kind()) {
        case MCPClientInstaller::Status::Kind::installed:
            return {Kind::connected, {}, lacksSecret()};
        case MCPClientInstaller::Status::Kind::installedButStale:
            return {Kind::stale, status.binaryPath(), lacksSecret()};
        case MCPClientInstaller::Status::Kind::tooLarge:
            return {Kind::tooLarge, {}};
        // Here the assistant exists but has no entry for the server, which the pane calls
        // disconnected; its own notInstalled kind means the assistant itself was not found above.
        case MCPClientInstaller::Status::Kind::notInstalled:
            break;
    }
    return {Kind::disconnected, {}};
}

namespace {

// The action brings its own trailing space. The name is passed with its length, so it need not end
// in a null character.
QString failureText(const char* action, MCPClient client, const std::string& error) {
    const auto name = displayName(client);
    return QString::fromUtf8(action) + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
           QStringLiteral(": ") + QString::fromStdString(error);
}

}  // namespace

void AIIntegrationController::connectClient(MCPClient client) {
    // Back to checking at once, so the pane does not show the old state while the worker changes
    // the file.
    states_[client] = {};
    Q_EMIT changed();
    const MCPClientInstaller installer(deps_.serverExecutablePath, MCPClientInstaller::serverEnvironment());
    readState(
        client, [installer, client] { installer.install(client); },
        [this, client](std::optional<std::string> error) {
            if (error) {
                setLastError(failureText("Couldn't connect ", client, *error));
                return;
            }
            // Cleared first, so that a failure to save the hand-off stays shown.
            setLastError(std::nullopt);
            // Writes the hand-off again once the entry is in place; without a selection this
            // clears it.
            persistActiveWorkspace();
        });
}

// Takes the same path as connectClient but leaves the hand-off alone, as it belongs to the
// selection and not to one client.
void AIIntegrationController::disconnectClient(MCPClient client) {
    states_[client] = {};
    Q_EMIT changed();
    const MCPClientInstaller installer(deps_.serverExecutablePath, MCPClientInstaller::serverEnvironment());
    readState(
        client, [installer, client] { installer.uninstall(client); },
        [this, client](std::optional<std::string> error) {
            setLastError(error ? std::optional(failureText("Couldn't disconnect ", client, *error))
                               : std::nullopt);
        });
}

// Looks the selection up by id on each call, because the list may have been re-read since it was
// chosen. The pointer into the list is used only within this call.
void AIIntegrationController::persistActiveWorkspace() {
    const ManagedWorkspace* chosen = nullptr;
    if (selected_) {
        for (const auto& workspace : workspaces_) {
            if (workspace.id == *selected_) {
                chosen = &workspace;
                break;
            }
        }
    }
    if (!chosen) {
        try {
            deps_.handoff.clear();
        } catch (const std::exception&) {
            // The old hand-off stays; nothing is shown.
        }
        return;
    }
    try {
        deps_.handoff.save({1, chosen->keychainNamespace(), chosen->name});
    } catch (const std::exception& error) {
        // setLastError does not signal, so the change is announced here for callers that emit
        // nothing afterwards.
        setLastError(QStringLiteral("Couldn't save active workspace: ") +
                     QString::fromStdString(error.what()));
        Q_EMIT changed();
    }
}

QString noWorkspacesText() {
    return QStringLiteral(
        "No workspaces yet — Vantrel will use your global App Store Connect credentials when AI calls in. "
        "Create a workspace if you want per-client isolation.");
}

// Names the variable through the same constant that clientState looks for, so the text and the
// check cannot drift apart.
QString aiSecretNeededText(MCPClient client) {
    const auto name = displayName(client);
    const QString assistant = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    return QStringLiteral("For its AI translations (vantrel_translate_field), ") + assistant +
           QStringLiteral(" also needs ") + QString::fromLatin1(MCPClientInstaller::aiSecretVariable) +
           QStringLiteral(", which Vantrel leaves out of ") +
           QString::fromStdString(configURL(client).string()) +
           QStringLiteral(". Add it under \"env\" in the \"vantrel\" entry there, then restart ") +
           assistant + QStringLiteral(".");
}

QString missingBinaryText(const std::string& path) {
    return QStringLiteral("MCP binary not found at ") + QString::fromStdString(path) +
           QStringLiteral(". Rebuild Vantrel so that vantrel-mcp sits beside the Vantrel program.");
}

}  // namespace vantrel::app
