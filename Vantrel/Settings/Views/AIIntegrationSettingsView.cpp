/*
 * Builds the pane once and afterwards only updates it. The constructor creates every row that
 * could be needed, including those for states that exclude each other, and redraw then chooses
 * which are visible and fills in their texts, colours and buttons. User actions go to the
 * controller and change no widget directly; the controller's changed signal brings the result back
 * through redraw. Showing the pane asks the controller to refresh, so the same path also picks up
 * changes made elsewhere.
 */
#include "Vantrel/Settings/Views/AIIntegrationSettingsView.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Settings/Views/SettingsForm.hpp"

namespace vantrel::app {

namespace {

using P = DesignTokens::Palette;
using Kind = AIIntegrationController::ClientUIState::Kind;

// There is no default case, so compilers can report a client that has no symbol yet; claudeCode
// takes the return after the switch.
QString clientSymbol(MCPClient client) {
    switch (client) {
        case MCPClient::claudeDesktop:
            return QStringLiteral("macwindow");
        case MCPClient::cursor:
            return QStringLiteral("cursorarrow.click.2");
        case MCPClient::windsurf:
            return QStringLiteral("wind");
        case MCPClient::claudeCode:
            break;
    }
    return QStringLiteral("terminal");
}

QString nameOf(MCPClient client) {
    const auto name = displayName(client);
    // The length is passed with the pointer, so the name needs no terminating zero.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

AIIntegrationSettingsView::AIIntegrationSettingsView(AIIntegrationController::Dependencies dependencies,
                                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("aiSettings"));
    setMinimumWidth(540);
    // Created before any widget, since the handlers below and the closing redraw all go through
    // it.
    controller_ = new AIIntegrationController(std::move(dependencies), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(18);

    auto* workspace = new SettingsSection(QStringLiteral("Workspace"), {}, this);
    // The three workspace rows are all built here, and their index is their meaning: redraw shows
    // exactly one by its position, so the order must match the choice made there.
    workspaceRows_[0] = (symbolTextRow(
        QStringLiteral("info.circle"), &P::textDim,
        formLabel(noWorkspacesText(), designBodyPoints, QFont::Normal, &P::textDim, nullptr, true), nullptr));
    {
        auto* one = new QWidget;
        auto* oneLayout = new QHBoxLayout(one);
        oneLayout->setContentsMargins(0, 0, 0, 0);
        oneLayout->addWidget(
            formLabel(QStringLiteral("Active workspace"), designBodyPoints, QFont::Normal, &P::text, one));
        oneLayout->addStretch(1);
        oneLayout->addWidget(new SymbolView(QStringLiteral("checkmark.circle.fill"), 13, &P::success, one));
        oneLayout->addSpacing(6);
        singleWorkspace_ = formLabel({}, designBodyPoints, QFont::Normal, &P::text, one);
        oneLayout->addWidget(singleWorkspace_);
        workspaceRows_[1] = one;
    }
    {
        auto* many = new QWidget;
        auto* manyLayout = new QHBoxLayout(many);
        manyLayout->setContentsMargins(0, 0, 0, 0);
        manyLayout->addWidget(
            formLabel(QStringLiteral("Active workspace"), designBodyPoints, QFont::Normal, &P::text, many));
        manyLayout->addStretch(1);
        picker_ = new QComboBox(many);
        manyLayout->addWidget(picker_);
        workspaceRows_[2] = many;
        // activated fires only when the user picks an entry, not when code changes the index.
        // redraw can therefore refill the picker without sending a selection back to the
        // controller, which currentIndexChanged would do.
        connect(picker_, &QComboBox::activated, this, [this](int index) {
            // The item data is the workspace id that redraw stored with the name; names may
            // repeat, so the id is what identifies the choice.
            controller_->setSelectedWorkspaceID(picker_->itemData(index).toString().toStdString());
        });
    }
    for (auto* row : workspaceRows_)
        workspace->addRow(row);
    layout->addWidget(workspace);

    auto* clients = new SettingsSection(QStringLiteral("AI clients"), {}, this);
    for (const auto client : MCPClientAllCases) {
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(6);
        rowLayout->addWidget(new SymbolView(clientSymbol(client), 14, &P::ship, row));
        rowLayout->addWidget(formLabel(nameOf(client), designBodyPoints, QFont::Normal, &P::text, row));
        rowLayout->addStretch(1);
        // Collects the widgets of this client that redraw changes later. It is copied into rows_
        // only after every pointer has been set.
        Row entry{};
        entry.status = formLabel({}, 11, QFont::Normal, &P::textDim, nullptr);
        entry.statusRow = symbolTextRow(QStringLiteral("link.circle.fill"), &P::success, entry.status, row);
        rowLayout->addWidget(entry.statusRow);
        rowLayout->addSpacing(10);
        // Label and style stay empty here because redraw sets both from the client's state.
        entry.action = formButton({}, {}, std::nullopt, row);
        entry.action->setObjectName(QStringLiteral("action-") + QString::fromUtf8(rawValue(client).data()));
        rowLayout->addWidget(entry.action);
        entry.notInstalled =
            formLabel(QStringLiteral("Not installed"), 11, QFont::Normal, &P::textFaint, row);
        rowLayout->addWidget(entry.notInstalled);
        // One button serves connecting, updating and disconnecting. The state is read at the time
        // of the click, and only a connected client is disconnected; a stale one, whose button
        // reads "Update", goes through connectClient again. The client is captured by value
        // because the loop variable is gone by then.
        connect(entry.action, &QPushButton::clicked, this, [this, client] {
            if (controller_->state(client).kind == Kind::connected) {
                controller_->disconnectClient(client);
            } else {
                controller_->connectClient(client);
            }
        });
        auto* secretText =
            formLabel(aiSecretNeededText(client), 11, QFont::Normal, &P::warning, nullptr, true);
        // A row of its own below the client's, so that it can be hidden separately.
        entry.needsSecret = symbolTextRow(QStringLiteral("key.fill"), &P::warning, secretText, nullptr);
        rows_[client] = entry;
        clients->addRow(row);
        clients->addRow(entry.needsSecret);
    }
    layout->addWidget(clients);

    auto* notes = new SettingsSection({}, {}, this);
    notes->rows()->setSpacing(6);
    notes->addRow(formLabel(
        QStringLiteral("Once connected, your AI assistant can drive the full release workflow — pull "
                       "metadata, expand English locales, push changes back to App Store Connect — "
                       "without leaving the chat."),
        11, QFont::Normal, &P::textDim, nullptr, true));
    notes->addRow(
        formLabel(QStringLiteral("Vantrel's MCP server runs locally. Credentials never leave your computer."),
                  11, QFont::Normal, &P::textFaint, nullptr, true));
    layout->addWidget(notes);

    auto* missing = new SettingsSection({}, {}, this);
    missingBinaryText_ = formLabel({}, 11, QFont::Normal, &P::danger, nullptr, true);
    missing->addRow(symbolTextRow(QStringLiteral("exclamationmark.triangle.fill"), &P::danger,
                                  missingBinaryText_, nullptr));
    // The whole section is kept, not just its label, so hiding it takes the symbol and the frame
    // along with the text.
    missingBinary_ = missing;
    layout->addWidget(missing);

    auto* error = new SettingsSection({}, {}, this);
    errorText_ = formLabel({}, 11, QFont::Normal, &P::danger, nullptr, true);
    error->addRow(
        symbolTextRow(QStringLiteral("exclamationmark.triangle.fill"), &P::danger, errorText_, nullptr));
    error_ = error;
    layout->addWidget(error);
    layout->addStretch(1);

    // redraw uses nearly every member, and most of the pointers have no initial value, so this
    // first call has to come after all widgets exist. It gives the pane a consistent look even
    // before the first refresh.
    connect(controller_, &AIIntegrationController::changed, this, &AIIntegrationSettingsView::redraw);
    redraw();
}

QPushButton* AIIntegrationSettingsView::actionButton(MCPClient client) const {
    // at() throws std::out_of_range for a client without a row instead of adding an empty one, as
    // operator[] would.
    return rows_.at(client).action;
}

QWidget* AIIntegrationSettingsView::aiSecretNote(MCPClient client) const {
    return rows_.at(client).needsSecret;
}

void AIIntegrationSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs on each show, so a client connected or removed while the pane was hidden is noticed.
    controller_->refresh();
}

// Brings all widgets in line with the controller's present state. It keeps nothing from the
// previous call, so it may run at any time and any number of times once the constructor has built
// the widgets.
void AIIntegrationSettingsView::redraw() {
    const auto& c = *controller_;
    const auto& workspaces = c.workspaces();
    // Index into workspaceRows_: no workspace gives 0, a single one 1, and three, for example,
    // give 2.
    const std::size_t shown = workspaces.empty() ? 0 : workspaces.size() == 1 ? 1 : 2;
    for (std::size_t i = 0; i < workspaceRows_.size(); ++i)
        workspaceRows_[i]->setVisible(i == shown);
    if (workspaces.size() == 1)
        singleWorkspace_->setText(QString::fromStdString(workspaces.front().name));
    // Rebuilt from scratch so that renamed or removed workspaces leave no old entries. The
    // selection is lost with them and is found again by id below; if no id matches, the first
    // entry is shown.
    picker_->clear();
    int current = 0;
    for (std::size_t i = 0; i < workspaces.size(); ++i) {
        picker_->addItem(QString::fromStdString(workspaces[i].name),
                         QString::fromStdString(workspaces[i].id));
        if (c.selectedWorkspaceID() == workspaces[i].id)
            current = static_cast<int>(i);
    }
    picker_->setCurrentIndex(current);

    for (auto& [client, row] : rows_) {
        const auto state = c.state(client);
        // Whether the button or "Not installed" is shown depends on this and not on the state's
        // kind, so the right one is there even while the state is still checking.
        const bool present = isInstalled(client);
        // Row keeps no pointer to the symbol, so it is looked up inside the status row. The code
        // below relies on there being one.
        auto* symbol = row.statusRow->findChild<SymbolView*>();
        // Hidden while checking or when not installed; those kinds set no status text, so an
        // earlier one would otherwise remain visible.
        row.statusRow->setVisible(state.kind == Kind::connected || state.kind == Kind::stale ||
                                  state.kind == Kind::disconnected || state.kind == Kind::tooLarge);
        // "Not connected" stands as plain text without a symbol, which is why that case below sets
        // none.
        symbol->setVisible(state.kind != Kind::disconnected);
        switch (state.kind) {
            case Kind::connected:
                symbol->setSymbol(QStringLiteral("link.circle.fill"));
                symbol->setColorRole(&P::success);
                row.status->setColorRole(&P::success);
                row.status->setText(QStringLiteral("Connected"));
                row.action->setText(QStringLiteral("Disconnect"));
                setButtonStyle(*row.action, ButtonStyleKind::primaryGradient);
                break;
            case Kind::stale:
                symbol->setSymbol(QStringLiteral("arrow.triangle.2.circlepath"));
                symbol->setColorRole(&P::warning);
                row.status->setColorRole(&P::warning);
                row.status->setText(QStringLiteral("Outdated"));
                row.action->setText(QStringLiteral("Update"));
                setButtonStyle(*row.action, ButtonStyleKind::ship);
                break;
            case Kind::tooLarge:
                symbol->setSymbol(QStringLiteral("exclamationmark.triangle.fill"));
                symbol->setColorRole(&P::warning);
                row.status->setColorRole(&P::warning);
                row.status->setText(QStringLiteral("Config file too large to read (over 64 MiB)"));
                row.action->setText(QStringLiteral("Connect"));
                setButtonStyle(*row.action, ButtonStyleKind::ship);
                break;
            case Kind::disconnected:
                row.status->setColorRole(&P::textDim);
                row.status->setText(QStringLiteral("Not connected"));
                // Only the status text differs from the next two kinds; the button is the same for
                // all three.
                [[fallthrough]];
            case Kind::notInstalled:
            case Kind::checking:
                row.action->setText(QStringLiteral("Connect"));
                setButtonStyle(*row.action, ButtonStyleKind::ship);
                break;
        }
        // Only a button that reads "Connect" needs the server program. With the program missing,
        // "Disconnect" and "Update" can still be clicked, while "Connect" is greyed out and the
        // warning section says why.
        const bool connectAction = state.kind != Kind::connected && state.kind != Kind::stale;
        // Checking: a reading or a change of the file is under way.
        row.action->setEnabled((!connectAction || c.binaryExists()) && state.kind != Kind::tooLarge &&
                               state.kind != Kind::checking);
        row.action->setVisible(present);
        row.notInstalled->setVisible(!present);
        // A client that is not installed shows no note, even if its state asks for the secret.
        row.needsSecret->setVisible(present && state.needsAISecret);
    }
    // The texts of this section and the next are set even while they are hidden, so they are right
    // as soon as they appear.
    missingBinary_->setVisible(!c.binaryExists());
    missingBinaryText_->setText(missingBinaryText(c.serverExecutablePath()));
    error_->setVisible(c.lastError().has_value());
    errorText_->setText(c.lastError().value_or(QString()));
}

}  // namespace vantrel::app
