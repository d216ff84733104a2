#include <map>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Home/AppImportBatch.hpp"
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

// Builds a listed app by hand; nullopt leaves the name or bundle ID out, as for a record that
// arrives without it.
Record record(std::string id, std::optional<std::string> name, std::optional<std::string> bundle) {
    Record app{std::move(id), "apps", {}};
    app.attributes.name = std::move(name);
    app.attributes.bundleId = std::move(bundle);
    return app;
}

// The store, the apps query, the pool and the temporary home come from ShellWorld. The fake client
// and the in-memory secrets are added here, fresh for each test.
class ImportAppsModelTest : public ::testing::Test, protected vantrel::testing::ShellWorld {
protected:
    std::shared_ptr<vantrel::testing::InMemorySecretBackend> secrets =
        std::make_shared<vantrel::testing::InMemorySecretBackend>();
    std::shared_ptr<FakeASCClient> fake = std::make_shared<FakeASCClient>();
    // The model's client maker reads this field when it is called, so a test can put another
    // client here before it loads.
    std::shared_ptr<const ASCClientProtocol> client = fake;

    // The lambdas capture the fixture, so the model must not outlive the test.
    std::unique_ptr<ImportAppsModel> makeModel() {
        return std::make_unique<ImportAppsModel>(
            [this] { return client; },
            [this] {
                // The usual service name is kept, but the secrets live in the fixture's memory
                // backend, and the client maker returns null.
                return std::make_unique<AddAppSheetModel>(
                    KeychainStore(KeychainStore::defaultService, secrets), [](ASCAuth) { return nullptr; },
                    pool);
            },
            apps, store, pool);
    }
    // One full round: load queues the request, the pool runs it, and the event loop delivers the
    // result. The model has then left the loading state, either loaded or failed.
    void loaded(ImportAppsModel& model) {
        model.load();
        pool.runAll();
        QCoreApplication::processEvents();
    }
    // Runs an import to its end.
    ImportAppsModel::Outcome imported(ImportAppsModel& model) {
        std::optional<ImportAppsModel::Outcome> outcome;
        // The handler writes to a local variable, so it has to be disconnected before this
        // function returns; the model lives on and may run a second import.
        const auto heard = QObject::connect(&model, &ImportAppsModel::importEnded,
                                            [&outcome](const ImportAppsModel::Outcome& o) { outcome = o; });
        model.importSelected();
        // An import may pass between the pool and the event loop more than once. The loop stops as
        // soon as the outcome arrives, and the limit of three rounds turns a stuck import into a
        // failed expectation instead of a hang.
        for (int i = 0; i < 3 && !outcome; ++i) {
            pool.runAll();
            QCoreApplication::processEvents();
        }
        QObject::disconnect(heard);
        // EXPECT rather than ASSERT, because the fatal macros work only in functions that return
        // void. A missing outcome therefore falls through to the default one below.
        EXPECT_TRUE(outcome) << "the import never ended";
        EXPECT_FALSE(model.isImporting());
        return outcome.value_or(ImportAppsModel::Outcome{});
    }
    // The names in the order the model lists them, with "-" for a record that has none.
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
    // The model asks for 200 apps at a time, so 250 cannot fit in one answer and the list is
    // complete only if the next page is followed.
    server.serveTeam(250);
    client = std::make_shared<ASCClient>(server.makeClient());
    ManagedApp seven = addApp(7, "Seven");
    // The spaces and capitals are deliberate: they must not keep this workspace app from being
    // recognised as the team's app 700007.
    seven.bundleId = " COM.Team.App7 ";
    store->save(seven);
    // The model is given the query and not just the store, so the saved bundle ID has to be read
    // again before the model compares against it.
    apps.reload();

    auto model = makeModel();
    EXPECT_EQ(model->loadState(), State::idle);
    model->load();
    // Loading has only been queued at this point; the state changes once the pool and the event
    // loop have run.
    EXPECT_EQ(model->loadState(), State::loading);
    pool.runAll();
    QCoreApplication::processEvents();
    ASSERT_EQ(model->loadState(), State::loaded);
    ASSERT_EQ(model->apps().size(), 250u);
    EXPECT_EQ(names(*model)[0], "Team app 1");
    // Names are ordered as text, so 10 follows 1 and comes before 2.
    EXPECT_EQ(names(*model)[1], "Team app 10");
    // All 250 apps less the one already added.
    EXPECT_EQ(model->selected().size(), 249u);
    EXPECT_EQ(model->importTitle(), "Import 249 apps");
    EXPECT_EQ(model->toggleAllTitle(), "Deselect all");

    const auto added = std::find_if(model->apps().begin(), model->apps().end(),
                                    [](const Record& r) { return r.id == "700007"; });
    ASSERT_NE(added, model->apps().end());
    EXPECT_FALSE(model->isSelectable(*added));
    // Ticking a row that is not selectable is ignored, so the count cannot come to include it.
    model->setTicked("700007", true);
    EXPECT_FALSE(model->selected().contains("700007"));

    // One missing tick is enough to turn the button to "Select all". The first toggle then fills
    // the selection to 249 again, and the second empties it.
    model->setTicked("700001", false);
    EXPECT_EQ(model->toggleAllTitle(), "Select all");
    model->toggleAll();
    EXPECT_EQ(model->selected().size(), 249u);
    model->toggleAll();
    EXPECT_TRUE(model->selected().empty());
    EXPECT_FALSE(model->canImport());
    // With nothing ticked the title drops its number.
    EXPECT_EQ(model->importTitle(), "Import app");
}

TEST_F(ImportAppsModelTest, SortsByNameIgnoringCaseNamelessFirstAndStable) {
    // The ids give the order of arrival. "Alpha" and "alpha" are equal when case is ignored, so
    // record 2 stays before record 4, and the record without a name sorts ahead of both.
    fake->enqueueAnswer(
        "getApps", std::vector<Record>{record("1", "beta", "b"), record("2", "Alpha", "a"),
                                       record("3", std::nullopt, std::nullopt), record("4", "alpha", "a2")});
    auto model = makeModel();
    loaded(*model);
    EXPECT_EQ(names(*model), (std::vector<std::string>{"-", "Alpha", "alpha", "beta"}));
    EXPECT_EQ(fake->calls("getApps")[0].arguments["limit"].get<std::int64_t>(), 200);
}

TEST_F(ImportAppsModelTest, AFailedLoadShowsTheClientsTextAndCanBeTriedAgain) {
    // Two failures are queued for three loads. The third finds nothing queued and ends as a loaded
    // but empty list, which shows that a failure does not stick.
    fake->enqueueFailure("getApps", ASCError::networkFailure("The network is down."));
    fake->enqueueFailure("getApps", std::runtime_error("No key is stored."));
    auto model = makeModel();
    loaded(*model);
    EXPECT_EQ(model->loadState(), State::failed);
    // An ASCError is shown by its description, while another exception is shown by its own
    // message, as the second load checks.
    EXPECT_EQ(model->failure(), ASCError::networkFailure("The network is down.").description());
    loaded(*model);
    EXPECT_EQ(model->failure(), "No key is stored.");
    loaded(*model);
    EXPECT_EQ(model->loadState(), State::loaded);
    EXPECT_TRUE(model->apps().empty());
    EXPECT_FALSE(model->showsToggleAll());
}

// Two apps of the team with one bundle ID: the second stayed ticked reading "Already added" and failed
// every retry with "Couldn't import Beta." and no reason.
TEST_F(ImportAppsModelTest, ARunWithFailuresStaysOpenNamingThemAndUnticksTheAppWhoseBundleIDIsTaken) {
    vantrel::testing::CapturedLog log("ImportApps");
    // Record 12 repeats the bundle ID of 11, 13 has neither name nor bundle ID, and 14 is unticked
    // below so that it is left for a second run.
    fake->enqueueAnswer(
        "getApps",
        std::vector<Record>{record("11", "Alpha", "com.x.a"), record("12", "Beta", "com.x.a"),
                            record("13", std::nullopt, std::nullopt), record("14", "Delta", "com.x.d")});
    auto model = makeModel();
    loaded(*model);
    model->setTicked("14", false);
    const auto outcome = imported(*model);
    ASSERT_TRUE(outcome.firstCreated);
    // A run with a failure asks to stay open even though it created apps.
    EXPECT_FALSE(outcome.close);
    const auto stored = store->apps();
    ASSERT_EQ(stored.size(), 2u);  // Alpha, and the nameless one under its id
    EXPECT_EQ(store->app(*outcome.firstCreated)->displayName, "13");  // nameless rows sort first
    // Without a name the record's id becomes the display name as well as the App Store id, and the
    // bundle ID stays empty.
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [](const ManagedApp& app) {
        return app.displayName == "13" && app.bundleId.empty() && app.appStoreId == "13";
    }));
    EXPECT_EQ(model->importError(), "Couldn't import Beta.");
    ASSERT_EQ(log.lines().size(), 1u);
    // Finding the text at position 0 means the line starts with it. The reason after the colon is
    // left open.
    EXPECT_EQ(log.lines()[0].rfind("Import failed for com.x.a: ", 0), 0u);

    // Beta can no longer be imported: it is unticked, says why, and cannot be ticked again.
    const Record beta = record("12", "Beta", "com.x.a");
    // Alpha and the nameless app were stored, Beta has become unavailable and Delta was unticked
    // by hand, so no tick is left.
    EXPECT_TRUE(model->selected().empty());
    EXPECT_FALSE(model->canImport());
    EXPECT_EQ(model->unavailableReason(beta), "Bundle ID used by Alpha");
    model->setTicked("12", true);
    EXPECT_TRUE(model->selected().empty());
    apps.reload();  // the workspace read again says the same
    EXPECT_EQ(model->unavailableReason(beta), "Bundle ID used by Alpha");
    // Alpha holds the same bundle ID as Beta, yet reads differently: the stored app is this very
    // record, not another one using its bundle ID.
    EXPECT_EQ(model->unavailableReason(record("11", "Alpha", "com.x.a")), "Already added");
    EXPECT_FALSE(model->isSelectable(beta));

    // Delta alone runs without a failure, so this run asks to close and clears the error left by
    // the first.
    model->setTicked("14", true);
    const auto last = imported(*model);
    EXPECT_TRUE(last.firstCreated);
    EXPECT_TRUE(last.close);
    EXPECT_FALSE(model->importError());
}

// An app written in en-GB has no en-US texts to translate from: its primary locale is its source.
TEST_F(ImportAppsModelTest, AnImportedAppTakesItsPrimaryLocaleAsItsSourceLocale) {
    const auto withPrimary = [](Record app, std::optional<std::string> primary) {
        app.attributes.primaryLocale = std::move(primary);
        return app;
    };
    fake->enqueueAnswer("getApps",
                        std::vector<Record>{withPrimary(record("21", "Brolly", "com.x.gb"), "en-GB"),
                                            withPrimary(record("22", "Kaffee", "com.x.de"), "de-DE"),
                                            withPrimary(record("23", "Plain", "com.x.none"), std::nullopt),
                                            withPrimary(record("24", "Odd", "com.x.odd"), "tlh")});
    auto model = makeModel();
    loaded(*model);
    imported(*model);

    std::map<std::string, std::string> sources;
    for (const auto& app : store->apps())
        sources[app.appStoreId] = app.sourceLocale;
    // A known primary locale is taken over as it is. A missing one and "tlh" both fall back to
    // en-US.
    EXPECT_EQ(sources, (std::map<std::string, std::string>{
                           {"21", "en-GB"}, {"22", "de-DE"}, {"23", "en-US"}, {"24", "en-US"}}));
}

TEST_F(ImportAppsModelTest, TwoHundredAppsAreStoredAsOneBatchAnnouncedOnceWithTheStepShown) {
    // The store's writes reach the query as they do in the program.
    StoreChanges wired(store);
    AppsQuery live(store, wired);
    // The remainder by 7 gives 200 apps only seven different names, so their folder names collide
    // unless the import tells them apart. The bundle IDs stay unique, so no app is refused for
    // that.
    std::vector<Record> team;
    for (int n = 1; n <= 200; ++n)
        team.push_back(record(std::to_string(800000 + n), "Team app " + std::to_string(n % 7),
                              "com.team.app" + std::to_string(n)));
    fake->enqueueAnswer("getApps", team);
    // Built here rather than with makeModel, because this model has to read the query wired to the
    // store's changes.
    auto model = std::make_unique<ImportAppsModel>(
        [this] { return client; },
        [this] {
            return std::make_unique<AddAppSheetModel>(
                KeychainStore(KeychainStore::defaultService, secrets), [](ASCAuth) { return nullptr; }, pool);
        },
        live, store, pool);
    loaded(*model);
    ASSERT_EQ(model->selected().size(), 200u);
    // The counters are connected after the load, so they see only what the import causes.
    int announced = 0;
    int reloaded = 0;
    QObject::connect(&wired, &StoreChanges::appsChanged, [&announced] { ++announced; });
    QObject::connect(&live, &AppsQuery::appsChanged, [&reloaded] { ++reloaded; });
    std::set<std::string> steps;
    // The progress text is sampled at each change signal while the import runs. A set is enough,
    // since the check asks only whether a step was seen.
    QObject::connect(model.get(), &ImportAppsModel::changed, [&] {
        if (model->isImporting())
            steps.insert(model->importProgress());
    });

    const auto outcome = imported(*model);
    EXPECT_TRUE(outcome.close);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();  // the announcement, then the query's read
    // 200 stored apps cause one announcement, and that one causes a single read of the query.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(reloaded, 1);
    ASSERT_EQ(live.apps().size(), 200u);
    EXPECT_TRUE(steps.contains("Setting up 1 of 200 apps\u2026")) << "the sheet saw no step";
    std::set<std::string> slugs;
    for (const auto& app : live.apps()) {
        slugs.insert(app.slug);
        // Each stored app must have its folder bookmark and exactly one locale, not just its own
        // record.
        EXPECT_FALSE(app.metadataFolderBookmark.empty()) << app.slug;
        EXPECT_EQ(store->locales(app.id).size(), 1u) << app.slug;
    }
    EXPECT_EQ(slugs.size(), 200u) << "apps of one name share a folder";
    // Apps 3 and 10 are both called "Team app 3", as 10 leaves 3 when divided by 7. The second to
    // take the name gets the suffix -2.
    EXPECT_TRUE(slugs.contains("team-app-3-2"));
}

TEST_F(ImportAppsModelTest, TheBatchStoresWhatTheStoreTakesInOneAnnouncementAndNothingAfterAStop) {
    StoreChanges wired(store);
    int announced = 0;
    QObject::connect(&wired, &StoreChanges::appsChanged, [&announced] { ++announced; });
    const auto entry = [this](int n, std::string slug) {
        ManagedApp app;
        app.id = vantrel::testing::testUUID(n);
        app.slug = std::move(slug);
        app.displayName = "App " + std::to_string(n);
        app.sourceLocale = "en-US";
        return AppImportBatch::Entry{app, home.home() / "Documents" / "Pondrel" / app.slug};
    };
    // A slug the store refuses (it would name a hidden folder) undoes that record alone.
    const auto result =
        AppImportBatch::store(*store, {entry(1, "one"), entry(2, ".two"), entry(3, "three")}, {}, {});
    // Results refer to entries by their zero-based position, so 0 and 2 are "one" and "three" and
    // the refused ".two" is 1.
    EXPECT_EQ(result.stored, (std::vector<std::size_t>{0, 2}));
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(result.failed[0].entry, 1u);
    // The announcement arrives through the event loop, so it is counted only after this call.
    QCoreApplication::processEvents();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(store->apps().size(), 2u);

    std::stop_source stop;
    // The stop is requested before the batch starts. It must throw and leave both counts at the
    // values of the first batch.
    stop.request_stop();
    EXPECT_THROW(AppImportBatch::store(*store, {entry(4, "four")}, stop.get_token(), {}), OperationCancelled);
    QCoreApplication::processEvents();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(store->apps().size(), 2u);
}

}  // namespace
}  // namespace vantrel::app
