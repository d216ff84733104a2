#include "Vantrel/Settings/AIIntegrationController.hpp"

#include <QCoreApplication>
#include <QFileInfo>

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

void AIIntegrationController::setSelectedWorkspaceID(const std::optional<std::string>& id) {
    if (id == selected_)
        return;
    selected_ = id;
    persistActiveWorkspace();
    Q_EMIT changed();
}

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
        if (pick) {
            selected_ = pick;
            persistActiveWorkspace();
        }
    }
    for (const auto client : MCPClientAllCases)
        states_[client] = clientState(client);
    Q_EMIT changed();
}

AIIntegrationController::ClientUIState AIIntegrationController::clientState(MCPClient client) const {
    using Kind = ClientUIState::Kind;
    if (!isInstalled(client))
        return {Kind::notInstalled, {}};
    const auto status = MCPClientInstaller(deps_.serverExecutablePath).status(client);
    switch (status.kind()) {
        case MCPClientInstaller::Status::Kind::installed:
            return {Kind::connected, {}};
        case MCPClientInstaller::Status::Kind::installedButStale:
            return {Kind::stale, status.binaryPath()};
        case MCPClientInstaller::Status::Kind::notInstalled:
            break;
    }
    return {Kind::disconnected, {}};
}

void AIIntegrationController::connectClient(MCPClient client) {
    try {
        MCPClientInstaller(deps_.serverExecutablePath).install(client);
    } catch (const std::exception& error) {
        setLastError(QStringLiteral("Couldn't connect ") +
                     QString::fromUtf8(displayName(client).data(),
                                       static_cast<qsizetype>(displayName(client).size())) +
                     QStringLiteral(": ") + QString::fromStdString(error.what()));
        Q_EMIT changed();
        return;
    }
    // Cleared first, so that a failure to save the hand-off stays shown.
    setLastError(std::nullopt);
    persistActiveWorkspace();
    states_[client] = clientState(client);
    Q_EMIT changed();
}

void AIIntegrationController::disconnectClient(MCPClient client) {
    try {
        MCPClientInstaller(deps_.serverExecutablePath).uninstall(client);
    } catch (const std::exception& error) {
        setLastError(QStringLiteral("Couldn't disconnect ") +
                     QString::fromUtf8(displayName(client).data(),
                                       static_cast<qsizetype>(displayName(client).size())) +
                     QStringLiteral(": ") + QString::fromStdString(error.what()));
        Q_EMIT changed();
        return;
    }
    states_[client] = clientState(client);
    setLastError(std::nullopt);
    Q_EMIT changed();
}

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

QString missingBinaryText(const std::string& path) {
    return QStringLiteral("MCP binary not found at ") + QString::fromStdString(path) +
           QStringLiteral(". Rebuild Vantrel so that vantrel-mcp sits beside the Vantrel program.");
}

}  // namespace vantrel::app
