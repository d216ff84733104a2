// The store's changes: each write batch, made on a thread of its own, reaches the GUI thread as one
// signal per kind it changed, typed, and nothing for a batch that rolled back.
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include "Core/Foundation/Crypto.hpp"
#include "Core/Metadata/PushHistoryEntry.hpp"
#include "Core/Tracking/CachedReview.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/StoredApps.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using Log = std::vector<std::string>;

// The app that the set-up inserts and that the rows built below belong to.
const std::string kApp = "11111111-1111-4111-8111-111111111111";

// Each call makes a new id, so two keywords with the same term are still separate rows.
TrackedKeyword keyword(const std::string& term) {
    return TrackedKeyword(crypto::uuidV4(), term, "us", "", TimePoint{}, TimePoint{}, kApp);
}

// Only the id and the link to its keyword are set; the app is not named here, yet a later case
// expects the signal to carry it.
KeywordSnapshot snapshot(const TrackedKeyword& of) {
    KeywordSnapshot result;
    result.id = crypto::uuidV4();
    result.keyword = of.id;
    return result;
}

// Rows differ only in their locale; the rest is fixed, the app included.
PushHistoryEntry historyRow(const std::string& locale) {
    return PushHistoryEntry(TimePoint{}, locale, FieldType::name, "before", "after", true, std::nullopt,
                            "00000000-0000-4000-8000-000000000001", std::string("1.0"), std::string("IOS"),
                            std::string("live"), kApp);
}

CachedReview review(const std::string& id) {
    CachedReview result;
    result.id = id;
    result.app = kApp;
    return result;
}

ManagedApp app(const std::string& id, const std::string& slug) {
    ManagedApp result;
    result.id = id;
    result.slug = slug;
    return result;
}

class StoreChangesTest : public ::testing::Test {
public:  // the cases write through it
    void SetUp() override {
        vantrel::testing::insertApp(*store, kApp, "Notes");
        // Leaves two stored keywords in `tracked`, so that cases can write snapshots for rows that
        // already exist.
        for (const auto& term : {"notes", "journal"})
            TrackedKeyword::insert(*store, tracked.emplace_back(keyword(term)));
        // Has to come before the connections below: changes queued by the inserts are delivered
        // here to nobody, and would otherwise turn up in the first case's log.
        QCoreApplication::processEvents();  // the set-up's own changes
        const auto note = [this](const char* what) {
            return [this, what] {
                // The connections have no receiver object, so Qt calls the lambda on the thread
                // that emits. This check therefore proves that the signal itself is emitted on the
                // GUI thread, though the write was made on another.
                EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread()) << what;
                heard.emplace_back(what);
            };
        };
        QObject::connect(&changes, &StoreChanges::appsChanged, note("apps"));
        QObject::connect(&changes, &StoreChanges::workspacesChanged, note("workspaces"));
        QObject::connect(&changes, &StoreChanges::pushHistoryChanged, note("push history"));
        QObject::connect(&changes, &StoreChanges::reviewsChanged, note("reviews"));
        // One signal serves both kinds of keyword change, so its argument decides which word is
        // logged.
        QObject::connect(&changes, &StoreChanges::keywordsChanged, [this](KeywordChange change) {
            heard.emplace_back(change == KeywordChange::keywords ? "keywords" : "snapshots");
        });
    }

    // Runs `write` on a thread of its own, then delivers what it queued.
    Log heardAfter(const std::function<void(CoreStore&)>& write) {
        // Starts from an empty log, so each call returns only what its own write caused.
        heard.clear();
        // Only runtime_error is caught. Another exception leaving the thread's function would end
        // the whole program, so a case that rolls back must throw that type.
        std::thread([&] {
            try {
                write(*store);
            } catch (const std::runtime_error&) {
                // a batch the test rolls back
            }
        }).join();
        // The thread has been joined, so everything it queued is already waiting and one pass
        // delivers it.
        QCoreApplication::processEvents();
        return heard;
    }

    // The order of these members matters: the store's file lies in the folder and the listener is
    // built on the store, so each must exist before the next and outlive it.
    vantrel::testing::TemporaryFolder folder;
    std::shared_ptr<CoreStore> store = std::make_shared<CoreStore>(folder.path() / "vantrel.store");
    StoreChanges changes{store};
    std::vector<TrackedKeyword> tracked;
    Log heard;
};

struct BatchCase {
    const char* what;
    // Gets the fixture as well as the store, because some cases need the keywords tracked by the
    // set-up.
    std::function<void(StoreChangesTest&, CoreStore&)> write;
    // Compared in full, so order and repeats count: a kind signalled twice fails the case.
    Log expected;
};

// Adds the parameter to the existing fixture, which lets the plain cases further down share the
// same set-up.
class StoreChangesBatchTest : public StoreChangesTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(StoreChangesBatchTest, AWriteBatchReachesEachOfItsKindsListenersOnce) {
    EXPECT_EQ(heardAfter([this](CoreStore& store) { GetParam().write(*this, store); }), GetParam().expected)
        << GetParam().what;
}

// Joins several writes into one batch; a write made outside it counts as a batch of its own.
void inOneTransaction(CoreStore& store, const std::function<void()>& body) {
    store.connection().transaction(body);
}

// Cases are named by their index, 0 to 8, since their descriptions hold spaces and commas that a
// test name may not have. The description is printed when a case fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreChangesBatchTest,
    ::testing::Values(
        BatchCase{"three apps in one transaction",
                  [](StoreChangesTest&, CoreStore& store) {
                      inOneTransaction(store, [&] {
                          store.insert(app("22222222-2222-4222-8222-222222222222", "a"));
                          store.insert(app("33333333-3333-4333-8333-333333333333", "b"));
                          // The other way of inserting an app is put in the same batch, to show
                          // that it adds no signal of its own.
                          store.insertWithFirstLocale(app("44444444-4444-4444-8444-444444444444", "c"));
                      });
                  },
                  {"apps"}},
        BatchCase{"two workspaces",
                  [](StoreChangesTest&, CoreStore& store) {
                      inOneTransaction(store, [&] {
                          store.insert(ManagedWorkspace{"55555555-5555-4555-8555-555555555555", "A", {}});
                          store.insert(ManagedWorkspace{"66666666-6666-4666-8666-666666666666", "B", {}});
                      });
                  },
                  {"workspaces"}},
        BatchCase{"keywords added, and a keyword's snapshot with its new time",
                  [](StoreChangesTest& test, CoreStore& store) {
                      // Both keyword rows and a snapshot change here, yet one signal is expected:
                      // when keywords changed, it says so and the snapshot gets no second one.
                      inOneTransaction(store, [&] {
                          TrackedKeyword::insert(store, keyword("diary"));
                          TrackedKeyword::insert(store, keyword("planner"));
                          KeywordSnapshot::insert(store, snapshot(test.tracked[0]));
                          TrackedKeyword::save(store, test.tracked[0]);
                      });
                  },
                  {"keywords"}},
        BatchCase{"only snapshots",
                  [](StoreChangesTest& test, CoreStore& store) {
                      // With no keyword row touched, the two snapshots together are heard as a
                      // single "snapshots".
                      inOneTransaction(store, [&] {
                          for (const auto& each : test.tracked)
                              KeywordSnapshot::insert(store, snapshot(each));
                      });
                  },
                  {"snapshots"}},
        BatchCase{"a keyword removed with its snapshots",
                  [](StoreChangesTest& test, CoreStore& store) {
                      // Two batches, as there is no transaction around them. The insert gives
                      // "snapshots"; the removal takes that snapshot along with its keyword but
                      // gives only "keywords".
                      KeywordSnapshot::insert(store, snapshot(test.tracked[1]));
                      TrackedKeyword::remove(store, test.tracked[1].id);
                  },
                  {"snapshots", "keywords"}},
        BatchCase{"a push run's rows",
                  [](StoreChangesTest&, CoreStore& store) {
                      // Three rows in one insert call are one batch, even without a transaction
                      // around them.
                      PushHistoryEntry::insert(
                          store, {historyRow("en-US"), historyRow("de-DE"), historyRow("fr-FR")});
                  },
                  {"push history"}},
        BatchCase{"pulled reviews",
                  [](StoreChangesTest&, CoreStore& store) {
                      inOneTransaction(store, [&] {
                          for (const auto& id : {"r1", "r2", "r3"})
                              CachedReview::upsertPulled(store, review(id));
                      });
                  },
                  {"reviews"}},
        BatchCase{"an app removed with everything of it",
                  [](StoreChangesTest&, CoreStore& store) {
                      // Three batches in a row: the insert gives "push history", the pulled review
                      // gives "reviews", and the deletion gives the remaining four. That is why
                      // two kinds appear twice among the six expected entries.
                      PushHistoryEntry::insert(store, {historyRow("en-US")});
                      CachedReview::upsertPulled(store, review("r1"));
                      // The deletion also reports the kinds whose rows went with the app, so their
                      // listeners need not watch for removed apps.
                      store.deleteApp(kApp);
                  },
                  {"push history", "reviews", "apps", "keywords", "push history", "reviews"}},
        BatchCase{"a batch that rolled back",
                  [](StoreChangesTest&, CoreStore& store) {
                      inOneTransaction(store, [&] {
                          store.insert(app("22222222-2222-4222-8222-222222222222", "a"));
                          TrackedKeyword::insert(store, keyword("diary"));
                          // Leaves the transaction as an exception and is caught in heardAfter.
                          // Both inserts came before it, so a listener that signalled at each
                          // write would fail here.
                          throw std::runtime_error("given up");
                      });
                  },
                  {}}),
    [](const ::testing::TestParamInfo<BatchCase>& info) { return std::to_string(info.index); });

// Keywords, push history and reviews carry the apps whose rows the batch changed: a batch of one app
// is not heard as the other app's news too, nor is the removal of that app with everything of it.
TEST_F(StoreChangesTest, EachAppsKindCarriesTheAppsItsBatchChangedAndNoOther) {
    const std::string other = "55555555-5555-4555-8555-555555555555";
    vantrel::testing::insertApp(*store, other, "Other");
    // The same term under the other app, so the two can only be told apart by the app a change
    // carries.
    TrackedKeyword::insert(*store, TrackedKeyword(crypto::uuidV4(), "notes", "us", "", {}, {}, other));
    // Delivers the other app's own inserts before anything is connected to `carried`.
    QCoreApplication::processEvents();
    std::vector<std::pair<std::string, ChangedApps>> carried;
    const auto carry = [&carried](const char* what) {
        return [&carried, what](const ChangedApps& apps) { carried.emplace_back(what, apps); };
    };
    // Connected by hand because this signal has an extra first argument. It is ignored, so
    // snapshot changes and keyword changes are both recorded as "keywords".
    QObject::connect(
        &changes, &StoreChanges::keywordsChanged,
        [&carried](KeywordChange, const ChangedApps& apps) { carried.emplace_back("keywords", apps); });
    QObject::connect(&changes, &StoreChanges::pushHistoryChanged, carry("push history"));
    QObject::connect(&changes, &StoreChanges::reviewsChanged, carry("reviews"));
    const std::vector<std::pair<std::string, ChangedApps>> ours{{"keywords", ChangedApps::only(kApp)},
                                                                {"push history", ChangedApps::only(kApp)},
                                                                {"reviews", ChangedApps::only(kApp)}};

    heardAfter([this](CoreStore& store) {
        inOneTransaction(store, [&] {
            // A snapshot alone, without a keyword row, must still lead to the app that owns its
            // keyword.
            KeywordSnapshot::insert(store, snapshot(tracked[0]));
            PushHistoryEntry::insert(store, {historyRow("en-US")});
            CachedReview::upsertPulled(store, review("r1"));
        });
    });
    EXPECT_EQ(carried, ours);
    for (const auto& [what, apps] : carried)
        EXPECT_FALSE(apps.touches(other)) << what;

    carried.clear();
    heardAfter([](CoreStore& store) { store.deleteApp(kApp); });
    // The same three entries as before, though now the rows were removed: the app has to be known
    // even when its rows no longer exist.
    EXPECT_EQ(carried, ours);
}

TEST_F(StoreChangesTest, AWriteAfterTheListenerWentIsHeardByNoOne) {
    // A second listener on the same store, so one can go while the fixture's own stays.
    auto gone = std::make_unique<StoreChanges>(store);
    int heardByGone = 0;
    QObject::connect(gone.get(), &StoreChanges::appsChanged, [&heardByGone] { ++heardByGone; });
    // Joined without processing events, so the batch is queued for both listeners and delivered to
    // neither.
    std::thread([this] { store->insert(app("22222222-2222-4222-8222-222222222222", "a")); }).join();
    gone.reset();  // its queued batch goes with it
    // Written after the listener is gone: the store must no longer call it.
    store->insert(app("33333333-3333-4333-8333-333333333333", "b"));
    QCoreApplication::processEvents();
    EXPECT_EQ(heardByGone, 0);
    // The fixture's listener hears both inserts, one signal for each batch, so the writes did
    // happen and only the destroyed listener missed them.
    EXPECT_EQ(heard, (Log{"apps", "apps"}));
}

}  // namespace
}  // namespace vantrel::app
