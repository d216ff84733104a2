#include "Vantrel/Revenue/WorkspaceRevenueModel.hpp"

#include <functional>
#include <mutex>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Foundation/Text.hpp"
#include "Vantrel/Revenue/AppSKUBook.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/Vantrel/Revenue/RevenueTestRows.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/ShellWorld.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono_literals;
using namespace vantrel::testing;
using namespace app::testing;
using Key = KeychainStore::AccountKey;
using StatusKind = RevenueStatus::Kind;

// Matches the name followed by an encoded closing bracket, so "vendorNumber" finds 100 in
// "...vendorNumber%5D=100&...". The value ends at the first character that is not a letter, digit
// or hyphen. The name goes into the pattern unescaped, so it must hold no regex characters. A
// parameter that is absent gives an empty string.
std::string queryValue(const RecordedRequest& request, const std::string& name) {
    std::smatch match;
    const std::regex pattern(name + R"(%5D=([0-9A-Za-z-]+))");
    return std::regex_search(request.query, match, pattern) ? match[1].str() : "";
}

class WorkspaceRevenueModelTest : public ::testing::Test {
protected:
    // The key ID, issuer and private key are stored once, under the shared account names. Only the
    // vendor number differs: app 1 has none of its own and uses the shared 100, app 2 has 200 in
    // its own namespace. That is why one key serves two vendors here.
    WorkspaceRevenueModelTest() {
        clock_->set(march(20) + 12h);
        for (const int n : {1, 2}) {
            ManagedApp app;
            app.id = testUUID(n);
            app.bundleId = "com.example." + std::to_string(n);
            app.appStoreId = std::to_string(n * 111);
            apps_.push_back(app);
        }
        keychain_.setString(StandInASC::keyID, KeychainStore::accountName(Key::ascKeyID, std::nullopt));
        keychain_.setString(StandInASC::issuerID, KeychainStore::accountName(Key::ascIssuerID, std::nullopt));
        keychain_.setString(asc_.privateKeyPEM(),
                            KeychainStore::accountName(Key::ascPrivateKeyPEM, std::nullopt));
        const ASCCredentialsLoader loader(keychain_);
        // The stored number carries a trailing space, while the fallback below compares with plain
        // "100".
        loader.saveVendorNumber("100 ", std::nullopt);
        loader.saveVendorNumber("200", ASCCredentialsLoader::appNameSpace(apps_[1].id));
        // Vendor 100 sells app 1, vendor 200 app 2; a day of vendor 200 fails.
        asc_.setFallback([this](const RecordedRequest& request) -> std::optional<ScriptedAnswer> {
            const std::string vendor = queryValue(request, "vendorNumber");
            const std::string date = queryValue(request, "reportDate");
            // Held for the whole answer, because requests() reads the counter from the test's
            // side. The sets of days are read here too, and tests fill them before the reload
            // starts.
            std::lock_guard guard(lock_);
            ++requests_;
            // Failures are decided before missing reports, so a date in both failingDays_ and
            // missingFor100_ would give 500, not 404. The request is already counted by then, so
            // failed ones are part of requests().
            if ((vendor == "200" && (date == failingDay_ || failingFor200_.contains(date))) ||
                failingDays_.contains(date))
                return StandInASC::serverError(500);
            if (vendor == "100" && missingFor100_.contains(date))
                return StandInASC::errorDocument(404, "NOT_FOUND", "There is no report for that day.");
            // One unit at 2 USD per vendor and day keeps the sums easy: seven days read give 14.
            // The app's store ID is also the end of its SKU, as in "sku.222".
            const std::string app = vendor == "100" ? "111" : "222";
            return ScriptedAnswer{
                200, {}, reportOf({Sale{"US", 1, "2", "USD", "sku." + app, app}}), "application/a-gzip"};
        });
    }

    // Each call builds a new model over the same settings, keychain and clock, so whatever a
    // second model knows before a reload was read from the settings.
    std::unique_ptr<WorkspaceRevenueModel> makeModel() {
        return std::make_unique<WorkspaceRevenueModel>(WorkspaceRevenueModel::Services{
            .settings = &settings_,
            .keychain = keychain_,
            .clients = storedKeyClients(
                defaultASCClientFactory(std::make_shared<CurlHTTPClient>(), asc_.baseURL()), keychain_),
            .clock = clock_,
            .pool = WorkerPool::shared(),
            .changes = &changes_});
    }
    int requests() {
        std::lock_guard guard(lock_);
        return requests_;
    }
    // Both conditions are needed: after a credentials change the status is idle at once while the
    // fetch may still be running. A model that has not started anything counts as settled too, so
    // a caller must know that a load began.
    static bool settled(const WorkspaceRevenueModel& model) {
        return model.status().kind != StatusKind::loading && !model.isFetching();
    }
    // Whether the refresh reloaded and the reload ended, seen through the change signal: a reload
    // without a vendor begins and ends between two polls.
    static bool reloadsAndSettles(WorkspaceRevenueModel& model, const std::function<void()>& refresh) {
        bool loaded = false;
        // Connected before the refresh runs, since the loading status can come and go inside that
        // call. Once seen, it stays noted in the flag.
        const auto watch = QObject::connect(&model, &WorkspaceRevenueModel::changed, [&] {
            loaded = loaded || model.status().kind == StatusKind::loading;
        });
        refresh();
        const bool ended = processUntil([&] { return loaded && settled(model); });
        // The slot refers to a local variable, so it must be cut off before this function returns;
        // the model lives on.
        QObject::disconnect(watch);
        return ended;
    }

    // Members are built in this order and destroyed in reverse. The environment variable is
    // therefore set before the others exist, the folder is there before the settings take a path
    // in it, and the secrets before the keychain that uses them.
    ScopedEnvironment loopback_{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    TemporaryHome home_;
    QTemporaryDir folder_;
    AppSettings settings_{folder_.filePath("settings.ini")};
    std::shared_ptr<InMemorySecretBackend> secrets_ = std::make_shared<InMemorySecretBackend>();
    KeychainStore keychain_{KeychainStore::defaultService, secrets_};
    StandInASC asc_;
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    StoreChanges changes_;
    std::vector<ManagedApp> apps_;
    std::mutex lock_;
    int requests_ = 0;
    // Applies to vendor 200 only and is in force by default. A test that wants every day answered
    // has to clear it.
    std::string failingDay_ = "2026-03-15";
    std::set<std::string> failingDays_;  // for every vendor
    std::set<std::string> failingFor200_;
    std::set<std::string> missingFor100_;  // no report: 404
};

TEST_F(WorkspaceRevenueModelTest, TwoVendorsMergeIntoOneWeekAndTheFailedDayIsNamed) {
    auto model = makeModel();
    model->reload(apps_);
    EXPECT_EQ(model->status().kind, StatusKind::loading);
    ASSERT_TRUE(processUntil([&] { return settled(*model); }));
    ASSERT_TRUE(model->summary());
    const auto& summary = *model->summary();
    // Two vendors times fourteen days, the week shown and the one before it. The failed day is
    // asked for once; a second attempt would make it 29.
    EXPECT_EQ(requests(), 28);
    // The day that failed for vendor 200 still counts as published, because vendor 100 delivered
    // it. Only the money shows the gap: 7 x 2 = 14 for app 1, 6 x 2 = 12 for app 2.
    EXPECT_EQ(summary.publishedDays, 7);
    EXPECT_DOUBLE_EQ(summary.proceedsByApp.at(text::uppercased(apps_[0].id)), 14);
    EXPECT_DOUBLE_EQ(summary.proceedsByApp.at(text::uppercased(apps_[1].id)), 12);
    EXPECT_EQ(model->fetchedAt(), clock_->now());
    EXPECT_EQ(model->incompleteNote(), std::string("Vendor # 200: 1 report day(s) failed \u2014 ") +
                                           SalesReportService::vendorMismatchReason);
    // A reload also records the SKUs it meets in the reports, filed under the app's store ID.
    EXPECT_EQ(AppSKUBook(settings_).skus("222"), (std::set<std::string>{"sku.222"}));
}

// Five of seven days failing for every vendor once gave a week's total and change as if whole: the
// model counts the days no vendor could read, and keeps the count with the summary.
TEST_F(WorkspaceRevenueModelTest, DaysNoVendorCouldReadAreCountedAndKept) {
    // Five of these dates lie in the current week and 03-10 in the week before, hence the counts 5
    // and 1 below. 03-15 is left out: it fails for vendor 200 alone, so vendor 100 makes it a read
    // day.
    failingDays_ = {"2026-03-13", "2026-03-14", "2026-03-16", "2026-03-17", "2026-03-18", "2026-03-10"};
    {
        auto model = makeModel();
        model->reload(apps_);
        ASSERT_TRUE(processUntil([&] { return settled(*model); }));
        ASSERT_TRUE(model->summary());
        EXPECT_EQ(model->summary()->publishedDays, 2);
        EXPECT_EQ(model->unreadDays(), (UnreadDays{5, 1}));
    }
    // The first model is gone and this one never reloads, so the counts can only come from the
    // settings.
    EXPECT_EQ(makeModel()->unreadDays(), (UnreadDays{5, 1}));
}

// Vendor 100's "no report" days hid vendor 200's failed ones: "$40.00 · updated now", nothing unread.
TEST_F(WorkspaceRevenueModelTest, ADayOneVendorFailedAndNoneReadIsUnreadWhateverTheOthersAnswered) {
    failingDay_.clear();
    // On these five dates vendor 100 answers 404 and vendor 200 answers 500, which leaves two days
    // with a report. A 404 says there is no report, so it does not make up for the other vendor's
    // failure.
    missingFor100_ = {"2026-03-13", "2026-03-14", "2026-03-15", "2026-03-16", "2026-03-17"};
    failingFor200_ = missingFor100_;
    auto model = makeModel();
    model->reload(apps_);
    ASSERT_TRUE(processUntil([&] { return settled(*model); }));
    ASSERT_TRUE(model->summary());
    EXPECT_EQ(model->summary()->publishedDays, 2);
    EXPECT_EQ(model->unreadDays().current, 5);
}

// A vendor whose key could not be loaded was dropped without a word: "$70.00 · updated now".
TEST_F(WorkspaceRevenueModelTest, AVendorWhoseKeyDoesNotLoadIsNamedInTheNote) {
    failingDay_.clear();
    const std::string own = ASCCredentialsLoader::appNameSpace(apps_[1].id);
    // A key ID alone in app 2's namespace is an incomplete set. The shared issuer and private key
    // do not fill it up, so the credentials for vendor 200 fail to load.
    keychain_.setString(StandInASC::keyID, KeychainStore::accountName(Key::ascKeyID, own));
    auto model = makeModel();
    model->reload(apps_);
    ASSERT_TRUE(processUntil([&] { return settled(*model); }));
    ASSERT_TRUE(model->summary());
    EXPECT_EQ(model->summary()->publishedDays, 7);
    // Vendor 100 read all seven days, so no day is unread although vendor 200 contributed nothing.
    // The note is the one place where that loss appears.
    EXPECT_EQ(model->unreadDays(), (UnreadDays{0, 0}));
    EXPECT_EQ(model->incompleteNote(),
              "Vendor # 200: 7 report day(s) failed \u2014 " + ASCError::partialCredentials().description());
}

TEST_F(WorkspaceRevenueModelTest, MergeKeepsADayReadByEitherVendor) {
    using Status = SalesReportService::DayResult::Status;
    // The first list lacks day 1 and the second has it, so the result must hold days 1 to 4 in
    // date order. Day 2 is failed in one and read in the other: it comes out as ok, with the row
    // of each side kept.
    const auto merged = WorkspaceRevenueModel::mergeDayResults(
        {dayOf(2, {Sale{}}, Status::failed("a")), dayOf(3, {}, Status::notYetPublished()),
         dayOf(4, {}, Status::failed("c"))},
        {dayOf(1, {}), dayOf(2, {Sale{}}), dayOf(3, {}, Status::failed("b")),
         dayOf(4, {}, Status::notYetPublished())});
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[0].date, march(1));
    EXPECT_EQ(merged[1].status, Status::ok());
    EXPECT_EQ(merged[1].rows.size(), 2u);
    // Unread by both: failed wins over "no report yet", in either order.
    EXPECT_EQ(merged[2].status, Status::failed("b"));
    EXPECT_EQ(merged[3].status, Status::failed("c"));
}

TEST_F(WorkspaceRevenueModelTest, FreshForSixHoursUnlessNoVendorWasFound) {
    auto model = makeModel();
    model->refreshIfStale(apps_);
    // Waits for the summary as well, because settled() alone is also true for an idle model.
    ASSERT_TRUE(processUntil([&] { return model->summary() && settled(*model); }));
    const int first = requests();
    clock_->advance(5h);
    model->refreshIfStale(apps_);
    // Turns the event loop for a moment, so that a fetch started against the rule would have time
    // to show in the count.
    processUntil([] { return false; }, 50ms);
    EXPECT_EQ(requests(), first);

    // No vendor any more: the reload says so and keeps the summary; a refresh then tries again.
    keychain_.deleteAccount(KeychainStore::accountName(Key::ascVendorNumber, std::nullopt));
    // Both numbers have to go, the shared one and app 2's own, or one vendor would remain.
    keychain_.deleteAccount(
        KeychainStore::accountName(Key::ascVendorNumber, ASCCredentialsLoader::appNameSpace(apps_[1].id)));
    model->reload(apps_);
    ASSERT_TRUE(processUntil([&] { return settled(*model); }));
    EXPECT_EQ(model->status().kind, StatusKind::noVendor);
    EXPECT_TRUE(model->summary());
    // The summary is only five hours old here, so it is the noVendor status that lets this refresh
    // through.
    EXPECT_TRUE(reloadsAndSettles(*model, [&] { model->refreshIfStale(apps_); }));

    ASCCredentialsLoader(keychain_).saveVendorNumber("100", std::nullopt);
    // 21600 seconds are the six hours, measured from the model's own fetch time.
    clock_->set(*model->fetchedAt() + std::chrono::seconds(21600));
    ASSERT_TRUE(reloadsAndSettles(*model, [&] { model->refreshIfStale(apps_); }));
    EXPECT_GT(requests(), first);
}

TEST_F(WorkspaceRevenueModelTest, ACredentialsChangeMidReloadAppliesNothing) {
    auto model = makeModel();
    model->reload(apps_);
    // Announced before the event loop turns again, so the reload is still under way. The status
    // drops to idle within this call, and the wait below is then for the fetch itself to end.
    changes_.announceCredentialsChanged();
    EXPECT_EQ(model->status().kind, StatusKind::idle);
    ASSERT_TRUE(processUntil([&] { return settled(*model); }));
    processUntil([] { return false; }, 50ms);
    EXPECT_FALSE(model->summary());
    EXPECT_FALSE(model->fetchedAt());
    // A late result must not reach the settings either, or the next start would show figures
    // fetched with the old credentials.
    EXPECT_FALSE(settings_.contains(WorkspaceRevenueModel::cacheKey));
}

TEST_F(WorkspaceRevenueModelTest, TheSummaryAndItsNoteSurviveARestart) {
    {
        auto model = makeModel();
        model->reload(apps_);
        ASSERT_TRUE(processUntil([&] { return settled(*model); }));
        ASSERT_TRUE(model->summary());
    }
    const auto stored = settings_.value(WorkspaceRevenueModel::cacheKey).toByteArray().toStdString();
    const JSON document = JSON::parse(stored);
    EXPECT_TRUE(document.contains("summary"));
    // Seconds since 2001-01-01 UTC.
    EXPECT_NEAR(document["fetchedAt"].get<double>(),
                std::chrono::duration<double>(clock_->now().time_since_epoch()).count() - 978307200, 1e-3);

    auto restarted = makeModel();
    ASSERT_TRUE(restarted->summary());
    EXPECT_EQ(restarted->summary()->publishedDays, 7);
    // A restored summary comes without a fetch, so the status is idle. The note is there because
    // vendor 200's default failing day was part of the first reload.
    EXPECT_EQ(restarted->status().kind, StatusKind::idle);
    EXPECT_FALSE(restarted->incompleteNote().empty());
    EXPECT_NEAR(std::chrono::duration<double>(*restarted->fetchedAt() - clock_->now()).count(), 0, 1e-3);

    // Valid JSON with a fetch time but no summary counts as no cache at all.
    settings_.setValue(WorkspaceRevenueModel::cacheKey, QByteArray("{\"fetchedAt\": 1}"));
    EXPECT_FALSE(makeModel()->summary());
}

}  // namespace
}  // namespace vantrel::app
