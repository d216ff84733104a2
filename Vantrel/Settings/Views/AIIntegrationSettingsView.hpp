// Vantrel/Settings/Views/AIIntegrationSettingsView.hpp
//
// The AI-assistant connections pane: the active workspace (a note, the one workspace, or a picker),
// one row per assistant with its connection state and action (and, below it, what a connected
// assistant still needs for the server's AI tools and where to put it), two notes, the warning when the
// server program is missing and the last error. Every rule is the controller's; the pane refreshes it each
// time it is shown.
//
// Thread-safety: GUI thread only.
#pragma once

#include <array>
#include <map>

#include <QWidget>

#include "Vantrel/Settings/AIIntegrationController.hpp"

class QComboBox;
class QPushButton;

namespace vantrel::app {

class TokenLabel;

class AIIntegrationSettingsView : public QWidget {
    Q_OBJECT
public:
    AIIntegrationSettingsView(AIIntegrationController::Dependencies dependencies, QWidget* parent = nullptr);

    AIIntegrationController& controller() { return *controller_; }
    QComboBox* workspacePicker() const { return picker_; }
    QPushButton* actionButton(MCPClient client) const;
    // The note under the assistant's row that its entry still lacks the AI service's secret.
    QWidget* aiSecretNote(MCPClient client) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        TokenLabel* status;
        QWidget* statusRow;
        QPushButton* action;
        TokenLabel* notInstalled;
        QWidget* needsSecret;
    };
    void redraw();

    AIIntegrationController* controller_;
    std::array<QWidget*, 3> workspaceRows_{};  // no workspace, one, several
    TokenLabel* singleWorkspace_;
    QComboBox* picker_;
    std::map<MCPClient, Row> rows_;
    QWidget* missingBinary_;
    TokenLabel* missingBinaryText_;
    QWidget* error_;
    TokenLabel* errorText_;
};

}  // namespace vantrel::app
