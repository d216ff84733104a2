// The rules of the first-run sheet, the settings window's pending tab, the drop of a key file, the
// notifications pane's texts and the AI-assistant connections in a temporary home.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "Core/Foundation/JSON.hpp"
#include "Vantrel/Onboarding/WelcomeFlow.hpp"
#include "Vantrel/Settings/AIIntegrationController.hpp"
#include "Vantrel/Settings/KeyFileDrop.hpp"
#include "Vantrel/Settings/NotificationsSettings.hpp"
#include "Vantrel/Settings/SettingsTab.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using Status = ASCSettingsViewModel::ValidationStatus;
using vantrel::testing::TemporaryHome;

TEST(WelcomeFlowTest, StepsMoveForwardAndBackWithinTheirEnds) {
    EXPECT_EQ(forward(ActivationStep::intro), ActivationStep::ascSetup);
    EXPECT_EQ(forward(ActivationStep::ascSetup), ActivationStep::ready);
    EXPECT_EQ(forward(ActivationStep::ready), ActivationStep::ready);
    EXPECT_EQ(back(ActivationStep::ascSetup), ActivationStep::intro);
    EXPECT_EQ(back(ActivationStep::intro), ActivationStep::intro);
    EXPECT_EQ(activationStepFrom(1), ActivationStep::ascSetup);
    EXPECT_EQ(activationStepFrom(3), std::nullopt);
    EXPECT_EQ(activationStepFrom(-1), std::nullopt);
    EXPECT_EQ(badgeName(ActivationStep::ascSetup), QStringLiteral("Connect"));
}

struct PrimaryCase {
    ActivationStep step;
    bool validated;
    PrimaryButton expected;
};

class PrimaryButtonTest : public ::testing::TestWithParam<PrimaryCase> {};

TEST_P(PrimaryButtonTest, FollowsTheStepAndTheCheckedKey) {
    EXPECT_EQ(primaryButton(GetParam().step, GetParam().validated), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrimaryButtonTest,
    ::testing::Values(PrimaryCase{ActivationStep::intro, false, {"arrow.right", "Next", true, false}},
                      PrimaryCase{ActivationStep::ascSetup, false, {"arrow.right", "Next", false, false}},
                      PrimaryCase{ActivationStep::ascSetup, true, {"arrow.right", "Next", true, false}},
                      PrimaryCase{ActivationStep::ready, false, {"arrow.right", "Open Vantrel", true, true}},
                      PrimaryCase{ActivationStep::ready,
                                  true,
                                  {"square.and.arrow.down.on.square", "Import your apps", true, true}}));

TEST(WelcomeFlowTest, TheKeyStepChecksByItselfOnlyACompleteUncheckedForm) {
    EXPECT_TRUE(shouldCheckOnEntry(true, Status::idle()));
    EXPECT_TRUE(
        shouldCheckOnEntry(true, Status::invalid(QStringLiteral("401"))));  // a failed check runs again
    EXPECT_FALSE(shouldCheckOnEntry(true, Status::valid(std::nullopt)));
    EXPECT_FALSE(shouldCheckOnEntry(true, Status::valid(QStringLiteral("com.example.a"))));
    EXPECT_FALSE(shouldCheckOnEntry(false, Status::validating()));
    EXPECT_FALSE(shouldCheckOnEntry(false, Status::idle()));
    EXPECT_TRUE(keyValidated(Status::valid(std::nullopt)));
    EXPECT_FALSE(keyValidated(Status::idle()));
}

struct DropCase {
    QList<QUrl> urls;
    KeyFileDrop::Kind kind;
    QString path;
    QString extension;
};

class KeyFileDropTest : public ::testing::TestWithParam<DropCase> {};

TEST_P(KeyFileDropTest, TakesTheFirstLocalFileAndChecksItsExtension) {
    const auto drop = keyFileDrop(GetParam().urls);
    EXPECT_EQ(drop.kind, GetParam().kind);
    EXPECT_EQ(drop.path, GetParam().path);
    EXPECT_EQ(drop.extension, GetParam().extension);
}

QUrl file(const char* path) {
    return QUrl::fromLocalFile(QString::fromLatin1(path));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFileDropTest,
    ::testing::Values(
        DropCase{{}, KeyFileDrop::Kind::refused, {}, {}},
        DropCase{
            {file("/k/AuthKey_2X9AB7C4DE.P8")}, KeyFileDrop::Kind::import, "/k/AuthKey_2X9AB7C4DE.P8", {}},
        DropCase{{file("/k/notes.txt")}, KeyFileDrop::Kind::wrongType, {}, "txt"},
        DropCase{{file("/k/README")}, KeyFileDrop::Kind::wrongType, {}, ""},
        DropCase{
            {file("/k/a.p8"), file("/k/b.p8"), file("/k/c.p8")}, KeyFileDrop::Kind::import, "/k/a.p8", {}},
        DropCase{{QUrl(QStringLiteral("https://example.com/a.p8"))}, KeyFileDrop::Kind::ignored, {}, {}}));

TEST(WelcomeFlowTest, TheWrongFileMessageKeepsTheExtensionAsWritten) {
    EXPECT_EQ(onboardingWrongFileMessage(QStringLiteral("TXT")),
              QStringLiteral("Drop a .p8 file (received .TXT)."));
    EXPECT_EQ(onboardingWrongFileMessage({}), QStringLiteral("Drop a .p8 file (received .)."));
}

class PendingTabTest : public ::testing::Test {
protected:
    QTemporaryDir folder_;
    AppSettings settings_{folder_.filePath("settings.ini")};
    const QString key_ = QString::fromLatin1(SettingsKeys::pendingSettingsTab);
};

TEST_F(PendingTabTest, APendingTabIsTakenOnceAndAnUnknownOneStays) {
    EXPECT_EQ(takePendingTab(settings_), std::nullopt);
    settings_.setValue(key_, QStringLiteral("notifications"));
    EXPECT_EQ(takePendingTab(settings_), SettingsTabID::notifications);
    EXPECT_FALSE(settings_.contains(key_));
    for (const QString& stale :
         {QString(""), QStringLiteral("Notifications"), QStringLiteral(" ai"), QStringLiteral("apperance")}) {
        settings_.setValue(key_, stale);
        EXPECT_EQ(takePendingTab(settings_), std::nullopt) << stale.toStdString();
        EXPECT_EQ(settings_.stringValue(key_), stale);
    }
    for (const auto tab : settingsTabs)
        EXPECT_EQ(settingsTabFrom(rawValue(tab)), tab);
}

TEST(NotificationsSettingsTest, LabelsAndStatusLine) {
    namespace N = NotificationsSettings;
    EXPECT_EQ(N::intervalLabel(15), QStringLiteral("15 minutes"));
    EXPECT_EQ(N::intervalLabel(60), QStringLiteral("1 hour"));
    EXPECT_EQ(N::intervalLabel(180), QStringLiteral("3 hours"));
    EXPECT_EQ(N::intervalLabel(90), QStringLiteral("1 hours"));  // whole hours, plural unless exactly 60
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    EXPECT_EQ(N::statusLine(std::nullopt, now), QStringLiteral("Not checked yet"));
    EXPECT_EQ(N::statusLine(now.addSecs(-300), now), QStringLiteral("Last checked 5 minutes ago"));
    EXPECT_EQ(N::statusLine(now.addSecs(-3600), now), QStringLiteral("Last checked 1 hour ago"));
    EXPECT_EQ(N::statusLine(now.addSecs(5), now), QStringLiteral("Last checked less than a minute ago"));
}

// ---- AI-assistant connections ---------------------------------------------------------------------

class AIIntegrationTest : public ::testing::Test {
protected:
    AIIntegrationTest() {
        fs::create_directories(home_.home() / ".cursor");  // Cursor is present
        std::ofstream(server_) << "#!/bin/sh\n";
        fs::permissions(server_, fs::perms::owner_all);
    }
    std::unique_ptr<AIIntegrationController> makeController() {
        return std::make_unique<AIIntegrationController>(
            AIIntegrationController::Dependencies{.store = store_,
                                                  .handoff = MCPHandoffStore(),
                                                  .serverExecutablePath = server_.string(),
                                                  .changes = &changes_,
                                                  .pool = pool_});
    }
    // The file work of the calls so far, and its answers.
    void settle() {
        pool_.runAll();
        QCoreApplication::processEvents();
    }
    ManagedWorkspace addWorkspace(const std::string& id, const std::string& name, int ageSeconds) {
        ManagedWorkspace workspace{id, name,
                                   std::chrono::system_clock::now() - std::chrono::seconds(ageSeconds)};
        store_->insert(workspace);
        return workspace;
    }
    JSON cursorConfig() const {
        std::ifstream in(configURL(MCPClient::cursor));
        return JSON::parse(in);
    }

    TemporaryHome home_;
    std::shared_ptr<CoreStore> store_ = std::make_shared<CoreStore>(home_.home() / "vantrel.store");
    StoreChanges changes_;
    vantrel::testing::ManualTaskPool pool_;
    fs::path server_ = home_.home() / "vantrel-mcp";
};

using UIKind = AIIntegrationController::ClientUIState::Kind;

TEST_F(AIIntegrationTest, OneWorkspaceIsHandedToTheServerWhenThePaneOpens) {
    const auto workspace = addWorkspace("11111111-1111-4111-8111-111111111111", "Client A", 10);
    auto controller = makeController();
    EXPECT_EQ(controller->state(MCPClient::cursor).kind, UIKind::checking);
    controller->refresh();
    settle();
    EXPECT_TRUE(controller->binaryExists());
    EXPECT_EQ(controller->selectedWorkspaceID(), workspace.id);
    const auto handoff = MCPHandoffStore().load();
    ASSERT_TRUE(handoff.has_value());
    EXPECT_EQ(handoff->workspaceNamespace, workspace.keychainNamespace());
    EXPECT_EQ(handoff->workspaceName, "Client A");
    EXPECT_EQ(controller->state(MCPClient::cursor).kind, UIKind::disconnected);
}

TEST_F(AIIntegrationTest, AHandOffOfAGoneWorkspaceMovesToTheOldestAndAChoiceRewritesIt) {
    const auto older = addWorkspace("22222222-2222-4222-8222-222222222222", "Older", 100);
    const auto newer = addWorkspace("33333333-3333-4333-8333-333333333333", "Newer", 10);
    MCPHandoffStore().save({1, "ws-gone", "Gone"});
    auto controller = makeController();
    controller->refresh();
    settle();
    EXPECT_EQ(controller->selectedWorkspaceID(), older.id);
    EXPECT_EQ(MCPHandoffStore().load()->workspaceName, "Older");
    controller->setSelectedWorkspaceID(newer.id);
    EXPECT_EQ(MCPHandoffStore().load()->workspaceNamespace, newer.keychainNamespace());
}

TEST_F(AIIntegrationTest, WithoutWorkspacesTheHandOffStaysUntilAConnectClearsIt) {
    MCPHandoffStore().save({1, "ws-x", "X"});
    auto controller = makeController();
    controller->refresh();
    settle();
    EXPECT_TRUE(MCPHandoffStore().load().has_value());
    controller->connectClient(MCPClient::cursor);
    settle();
    EXPECT_FALSE(MCPHandoffStore().load().has_value());
    EXPECT_EQ(controller->state(MCPClient::cursor).kind, UIKind::connected);
}

TEST_F(AIIntegrationTest, AStaleEntryBecomesConnectedAfterUpdateAndDisconnectKeepsTheRest) {
    fs::create_directories(configURL(MCPClient::cursor).parent_path());
    std::ofstream(configURL(MCPClient::cursor))
        << R"({"mcpServers": {"vantrel": {"command": "/old/copy/vantrel-mcp"}, "other": {"command": "x"}}, "theme": 1})";
    MCPHandoffStore().save({1, "ws-x", "X"});
    auto controller = makeController();
    controller->refresh();
    settle();
    const auto stale = controller->state(MCPClient::cursor);
    EXPECT_EQ(stale.kind, UIKind::stale);
    EXPECT_EQ(stale.registeredPath, "/old/copy/vantrel-mcp");

    controller->connectClient(MCPClient::cursor);  // "Update"

    settle();
    EXPECT_EQ(controller->state(MCPClient::cursor).kind, UIKind::connected);
    EXPECT_EQ(cursorConfig()["mcpServers"]["vantrel"]["command"], server_.string());
    EXPECT_EQ(cursorConfig()["theme"], 1);
    EXPECT_EQ(controller->lastError(), std::nullopt);

    controller->disconnectClient(MCPClient::cursor);

    settle();
    EXPECT_EQ(controller->state(MCPClient::cursor).kind, UIKind::disconnected);
    EXPECT_FALSE(cursorConfig()["mcpServers"].contains("vantrel"));
    EXPECT_TRUE(cursorConfig()["mcpServers"].contains("other"));
}

// Connect writes no secret, so the pane says what the assistant still needs; a secret the user then
// adds to the entry silences it and survives the next renewal.
TEST_F(AIIntegrationTest, AConnectedEntryWithoutTheAISecretSaysWhereToPutIt) {
    auto controller = makeController();
    controller->refresh();
    settle();
    EXPECT_FALSE(controller->state(MCPClient::cursor).needsAISecret);  // not connected
    controller->connectClient(MCPClient::cursor);
    settle();
    ASSERT_EQ(controller->state(MCPClient::cursor).kind, UIKind::connected);
    EXPECT_TRUE(controller->state(MCPClient::cursor).needsAISecret);
    EXPECT_FALSE(cursorConfig()["mcpServers"]["vantrel"]["env"].contains("VANTREL_AI_PROXY_SECRET"));
    EXPECT_EQ(
        aiSecretNeededText(MCPClient::cursor),
        QStringLiteral("For its AI translations (vantrel_translate_field), Cursor also needs "
                       "VANTREL_AI_PROXY_SECRET, which Vantrel leaves out of ") +
            QString::fromStdString(configURL(MCPClient::cursor).string()) +
            QStringLiteral(". Add it under \"env\" in the \"vantrel\" entry there, then restart Cursor."));

    auto config = cursorConfig();
    config["mcpServers"]["vantrel"]["env"]["VANTREL_AI_PROXY_SECRET"] = "users-own";
    std::ofstream(configURL(MCPClient::cursor)) << config.dump();
    controller->refresh();
    settle();
    EXPECT_FALSE(controller->state(MCPClient::cursor).needsAISecret);

    controller->connectClient(MCPClient::cursor);  // a renewal keeps it
    settle();
    EXPECT_EQ(cursorConfig()["mcpServers"]["vantrel"]["env"]["VANTREL_AI_PROXY_SECRET"], "users-own");
    EXPECT_FALSE(controller->state(MCPClient::cursor).needsAISecret);
}

TEST_F(AIIntegrationTest, AConfigThatIsNotJSONStaysUntouched) {
    const std::string broken = "{ this is not json";
    std::ofstream(configURL(MCPClient::cursor)) << broken;
    auto controller = makeController();
    controller->refresh();
    settle();
    EXPECT_EQ(controller->state(MCPClient::cursor).kind, UIKind::disconnected);
    controller->connectClient(MCPClient::cursor);
    settle();
    ASSERT_TRUE(controller->lastError().has_value());
    EXPECT_EQ(*controller->lastError(),
              QStringLiteral("Couldn't connect Cursor: Existing config at ") +
                  QString::fromStdString(configURL(MCPClient::cursor).string()) +
                  QStringLiteral(" isn't valid JSON. Open it manually or remove it before connecting."));
    std::ifstream in(configURL(MCPClient::cursor));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), broken);
    EXPECT_EQ(controller->state(MCPClient::cursor).kind, UIKind::disconnected);
}

TEST_F(AIIntegrationTest, AMissingServerProgramIsReported) {
    fs::remove(server_);
    auto controller = makeController();
    controller->refresh();
    settle();
    EXPECT_FALSE(controller->binaryExists());
    EXPECT_EQ(missingBinaryText(server_.string()),
              QStringLiteral("MCP binary not found at ") + QString::fromStdString(server_.string()) +
                  QStringLiteral(". Rebuild Vantrel so that vantrel-mcp sits beside the Vantrel program."));
}

TEST_F(AIIntegrationTest, AFailedHandOffSaveDuringAConnectStaysShown) {
    addWorkspace("44444444-4444-4444-8444-444444444444", "Client", 10);
    // A regular file where the hand-off's folder must be.
    const auto folder = MCPHandoffStore().directory();
    fs::create_directories(folder.parent_path());
    std::ofstream(folder) << "not a folder";
    auto controller = makeController();
    controller->refresh();
    settle();
    controller->connectClient(MCPClient::cursor);
    settle();
    ASSERT_TRUE(controller->lastError().has_value());
    EXPECT_TRUE(controller->lastError()->startsWith(QStringLiteral("Couldn't save active workspace: ")));
    EXPECT_EQ(controller->state(MCPClient::cursor).kind, UIKind::connected);
}

}  // namespace
}  // namespace vantrel::app
