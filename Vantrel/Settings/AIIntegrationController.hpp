// Vantrel/Settings/AIIntegrationController.hpp
//
// The AI-assistant connections pane without its widgets: registers the server program (vantrel-mcp
// beside this program) with the assistants found on this computer, renews or removes that
// registration, and hands the chosen workspace to the server through the hand-off file. It keeps no
// file or setting of its own; the assistants' files change only through MCPClientInstaller.
//
// The workspaces are the data store's, oldest first, re-read when they change (the selection is
// then left as it is). A selection that changes writes the hand-off for it; none, or a workspace that
// is gone, clears it. lastError is set by a failed connect, disconnect or hand-off save and cleared
// by a successful connect or disconnect; a save failure during a connect stays shown.
//
// A connected assistant whose entry lacks the AI service's secret is told so beside its action, with
// the file to put it in: Connect writes the service's address there but never the secret.
//
// The assistants' files may run to tens of megabytes: reading their states, connecting and
// disconnecting run on a worker, and a client reads as checking until its answer is back (the last
// asked for wins).
//
// Thread-safety: GUI thread only; the file work runs on the pool over copied inputs.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/MCPClientInstaller.hpp"
#include "Core/Stores/MCPHandoff.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

class AIIntegrationController : public QObject {
    Q_OBJECT
public:
    struct ClientUIState {
        // tooLarge: the assistant's file is past the size Vantrel reads, so neither is known nor changed.
        enum class Kind { checking, notInstalled, disconnected, connected, stale, tooLarge };
        Kind kind = Kind::checking;
        std::string registeredPath;  // stale only; never shown
        // Connected or stale, and the entry lacks the AI service's secret, which Connect never writes:
        // the server's AI tools fail until the user adds it there.
        bool needsAISecret = false;
        friend bool operator==(const ClientUIState&, const ClientUIState&) = default;
    };

    struct Dependencies {
        std::shared_ptr<CoreStore> store{};
        MCPHandoffStore handoff{};
        std::string serverExecutablePath{};
        StoreChanges* changes = nullptr;
        TaskPool& pool;
    };
    // The program folder's "vantrel-mcp".
    static std::string defaultServerExecutablePath();

    AIIntegrationController(Dependencies dependencies, QObject* parent = nullptr);

    const std::vector<ManagedWorkspace>& workspaces() const { return workspaces_; }
    const std::optional<std::string>& selectedWorkspaceID() const { return selected_; }
    void setSelectedWorkspaceID(const std::optional<std::string>& id);
    ClientUIState state(MCPClient client) const;
    const std::optional<QString>& lastError() const { return lastError_; }
    bool binaryExists() const { return binaryExists_; }
    const std::string& serverExecutablePath() const { return deps_.serverExecutablePath; }

    // Each time the pane is shown.
    void refresh();
    // Reads the files; any thread.
    static ClientUIState clientState(MCPClient client, const std::string& serverExecutablePath);
    void connectClient(MCPClient client);
    void disconnectClient(MCPClient client);
    void persistActiveWorkspace();

signals:
    void changed();

private:
    void reloadWorkspaces();
    void setLastError(std::optional<QString> error);
    // Runs `change` (none: nothing) and then reads the client's state on the pool; `done` gets the
    // change's error, if any, on the GUI thread.
    void readState(MCPClient client, std::function<void()> change = {},
                   std::function<void(std::optional<std::string> error)> done = {});

    Dependencies deps_;
    std::vector<ManagedWorkspace> workspaces_;
    std::optional<std::string> selected_;
    std::map<MCPClient, ClientUIState> states_;
    std::map<MCPClient, int> asked_;  // per client, the last reading asked for
    std::optional<QString> lastError_;
    bool binaryExists_ = false;
};

// The texts of the pane.
QString noWorkspacesText();
QString missingBinaryText(const std::string& path);
// What a connected assistant still needs for the server's AI tools, and where to put it.
QString aiSecretNeededText(MCPClient client);

}  // namespace vantrel::app
