#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Core/Client/ASCError.hpp"
#include "Vantrel/Home/ImportAppsModel.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/ShellWorld.hpp"
#include "tests/support/StandInASC.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::FakeASCClient;
using Record = ImportAppsModel::Record;
using State = ImportAppsModel::LoadState;

Record record(std::string id, std::optional<std::string> name, std::optional<std::string> bundle) {
    Record app{std::move(id), "apps", {}};
    app.attributes.name = std::move(name);
    app.attributes.bundleId = std::move(bundle);
    return app;
}

class ImportAppsModelTest : public ::testing::Test, protected vantrel::testing::ShellWorld {
protected:
    std::shared_ptr<vantrel::testing::InMemorySecretBackend> secrets =
        std::make_shared<vantrel::testing::InMemorySecretBackend>();
    std::shared_ptr<FakeASCClient> fake = std::make_shared<FakeASCClient>();
    std::shared_ptr<const ASCClientProtocol> client = fake;

    std::unique_ptr<ImportAppsModel> makeModel() {
        return std::make_unique<ImportAppsModel>(
            [this] { return client; },
            [this] {
                return std::make_unique<AddAppSheetModel>(
                    KeychainStore(KeychainStore::defaultService, secrets), [](ASCAuth) { return nullptr; },
                    pool);
            },
            apps, store, pool);
    }
    void loaded(ImportAppsModel& model) {
        model.load();
        pool.runAll();
        QCoreApplication::processEvents();
    }
    static std::vector<std::string> names(const ImportAppsModel& model) {
        std::vector<std::string> result;
        for (const auto& app : model.apps())
            result.push_back(app.attributes.name.value_or("-"));
        return result;
    }
};

TEST_F(ImportAppsModelTest, ListsEveryPageOfTheTeamAndTicksAllButTheAppsAlreadyAdded) {
    const vantrel::testing::ScopedEnvironment loopback("VANTREL_ALLOW_LOOPBACK_HTTP", "1");
    vantrel::testing::StandInASC server;
    server.serveTeam(250);
    client = std::make_shared<ASCClient>(server.makeClient());
    ManagedApp seven = addApp(7, "Seven");
    seven.bundleId = " COM.Team.App7 ";
    store->save(seven);
    apps.reload();

    auto model = makeModel();
    EXPECT_EQ(model->loadState(), State::idle);
    model->load();
    EXPECT_EQ(model->loadState(), State::loading);
    pool.runAll();
    QCoreApplication::processEvents();
    ASSERT_EQ(model->loadState(), State::loaded);
    ASSERT_EQ(model->apps().size(), 250u);
    EXPECT_EQ(names(*model)[0], "Team app 1");
    EXPECT_EQ(names(*model)[1], "Team app 10");
    EXPECT_EQ(model->selected().size(), 249u);
    EXPECT_EQ(model->importTitle(), "Import 249 apps");
    EXPECT_EQ(model->toggleAllTitle(), "Deselect all");

    const auto added = std::find_if(model->apps().begin(), model->apps().end(),
                                    [](const Record& r) { return r.id == "700007"; });
    ASSERT_NE(added, model->apps().end());
    EXPECT_FALSE(model->isSelectable(*added));
    model->setTicked("700007", true);
    EXPECT_FALSE(model->selected().contains("700007"));

    model->setTicked("700001", false);
    EXPECT_EQ(model->toggleAllTitle(), "Select all");
    model->toggleAll();
    EXPECT_EQ(model->selected().size(), 249u);
    model->toggleAll();
    EXPECT_TRUE(model->selected().empty());
    EXPECT_FALSE(model->canImport());
    EXPECT_EQ(model->importTitle(), "Import app");
}

TEST_F(ImportAppsModelTest, SortsByNameIgnoringCaseNamelessFirstAndStable) {
    fake->enqueueAnswer(
        "getApps", std::vector<Record>{record("1", "beta", "b"), record("2", "Alpha", "a"),
                                       record("3", std::nullopt, std::nullopt), record("4", "alpha", "a2")});
    auto model = makeModel();
    loaded(*model);
    EXPECT_EQ(names(*model), (std::vector<std::string>{"-", "Alpha", "alpha", "beta"}));
    EXPECT_EQ(fake->calls("getApps")[0].arguments["limit"].get<std::int64_t>(), 200);
}

TEST_F(ImportAppsModelTest, AFailedLoadShowsTheClientsTextAndCanBeTriedAgain) {
    fake->enqueueFailure("getApps", ASCError::networkFailure("The network is down."));
    fake->enqueueFailure("getApps", std::runtime_error("No key is stored."));
    auto model = makeModel();
    loaded(*model);
    EXPECT_EQ(model->loadState(), State::failed);
    EXPECT_EQ(model->failure(), ASCError::networkFailure("The network is down.").description());
    loaded(*model);
    EXPECT_EQ(model->failure(), "No key is stored.");
    loaded(*model);
    EXPECT_EQ(model->loadState(), State::loaded);
    EXPECT_TRUE(model->apps().empty());
    EXPECT_FALSE(model->showsToggleAll());
}

TEST_F(ImportAppsModelTest, ARunWithFailuresStaysOpenNamingThemAndKeepsOnlyThemTicked) {
    vantrel::testing::CapturedLog log("ImportApps");
    fake->enqueueAnswer(
        "getApps",
        std::vector<Record>{record("11", "Alpha", "com.x.a"), record("12", "Beta", "com.x.a"),
                            record("13", std::nullopt, std::nullopt), record("14", "Delta", "com.x.d")});
    auto model = makeModel();
    loaded(*model);
    model->setTicked("14", false);
    const auto outcome = model->importSelected();
    ASSERT_TRUE(outcome.firstCreated);
    EXPECT_FALSE(outcome.close);
    const auto stored = store->apps();
    ASSERT_EQ(stored.size(), 2u);  // Alpha, and the nameless one under its id
    EXPECT_EQ(store->app(*outcome.firstCreated)->displayName, "13");  // nameless rows sort first
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [](const ManagedApp& app) {
        return app.displayName == "13" && app.bundleId.empty() && app.appStoreId == "13";
    }));
    EXPECT_EQ(model->importError(), "Couldn't import Beta.");
    EXPECT_EQ(model->selected(), (std::set<std::string>{"12"}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Import failed for com.x.a: ", 0), 0u);

    // Again: the one left fails again and nothing new is created.
    const auto again = model->importSelected();
    EXPECT_FALSE(again.firstCreated);
    EXPECT_FALSE(again.close);
    EXPECT_EQ(model->importError(), "Couldn't import Beta.");

    model->setTicked("14", true);
    model->setTicked("12", false);
    const auto last = model->importSelected();
    EXPECT_TRUE(last.firstCreated);
    EXPECT_TRUE(last.close);
    EXPECT_FALSE(model->importError());
}

}  // namespace
}  // namespace vantrel::app
