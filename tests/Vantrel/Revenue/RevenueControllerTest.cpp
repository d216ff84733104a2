#include "Vantrel/Revenue/RevenueController.hpp"

#include <mutex>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Vantrel/Revenue/AppSKUBook.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/Vantrel/Revenue/RevenueTestRows.hpp"
#include "tests/support/FakeClaudeClient.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"
#include "tests/support/ShellWorld.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono_literals;
using namespace vantrel::testing;
using app::testing::march;
using app::testing::processUntil;
using app::testing::reportOf;
using app::testing::Sale;
using Kind = RevenueController::Status::Kind;
using Key = KeychainStore::AccountKey;

// A complete reply in the form the controller reads; the last test looks for its summary.
const char* goodReading = R"({"summary": "Steady", "findings": [], "confidence": "medium"})";

// The report date a request asked for ("2026-03-09").
std::string reportDate(const RecordedRequest& request) {
    std::smatch match;
    // The query is still percent-encoded, so the bracket that closes the parameter name is matched
    // as %5D. A request without a report date gives an empty string.
    static const std::regex pattern(R"(reportDate%5D=([0-9-]+))");
    return std::regex_search(request.query, match, pattern) ? match[1].str() : "";
}

class RevenueControllerTest : public ::testing::Test {
protected:
    RevenueControllerTest() {
        app_.id = testUUID(1);
        app_.slug = "example";
        app_.displayName = "Example";
        app_.bundleId = app::testing::bundleId;
        app_.appStoreId = app::testing::appStoreId;
        store_->insert(app_);
        clock_->set(march(20) + 12h);
        // Every day a report with one row of the app, unless the test says otherwise.
        asc_.setFallback([this](const RecordedRequest& request) -> std::optional<ScriptedAnswer> {
            // Requests for other paths are not noted, so asked_ counts sales reports only.
            if (request.path != "/v1/salesReports")
                return std::nullopt;
            std::lock_guard guard(lock_);
            const std::string date = reportDate(request);
            asked_.push_back(date);
            // An answer stored for this date wins. Otherwise the report is built from sales_,
            // which is empty unless the test fills it, so by default a day adds no rows.
            if (const auto answer = answers_.find(date); answer != answers_.end())
                return answer->second;
            return ScriptedAnswer{200, {}, reportOf(sales_), "application/a-gzip", delay_};
        });
    }

    // A test that leaves this call out has no key at all, and its pull fails before any request
    // goes out.
    void storeKey() {
        keychain_.setString(StandInASC::keyID, KeychainStore::accountName(Key::ascKeyID, std::nullopt));
        keychain_.setString(StandInASC::issuerID, KeychainStore::accountName(Key::ascIssuerID, std::nullopt));
        keychain_.setString(asc_.privateKeyPEM(),
                            KeychainStore::accountName(Key::ascPrivateKeyPEM, std::nullopt));
    }
    // Passes the text on as it is, so a test can try a number with spaces around it or one made of
    // spaces only.
    void storeVendor(const std::string& vendor) {
        ASCCredentialsLoader(keychain_).saveVendorNumber(vendor, std::nullopt);
    }

    // Controllers made in one test share settings, store and session cache, which is what lets a
    // second one restore what the first one pulled. They must not outlive the fixture, since
    // settings and cache are passed as plain pointers.
    std::unique_ptr<RevenueController> makeController() {
        RevenueController::Services services{
            .store = store_,
            .settings = &settings_,
            .keychain = keychain_,
            .clients = storedKeyClients(
                defaultASCClientFactory(std::make_shared<CurlHTTPClient>(), asc_.baseURL()), keychain_),
            .ai =
                [this](const std::string&) {
                    return RevenueController::AIService{claude_, "fake-model"};
                },
            .rates = FXRateStore::make(nullptr, std::make_shared<ScriptedHTTPClient>(), clock_),
            .clock = clock_,
            .cache = &cache_,
            .pool = WorkerPool::shared()};
        auto controller = std::make_unique<RevenueController>(app_, std::move(services));
        // The controller is also the context object, so the connection ends with it and its raw
        // pointer is not used later. All controllers of a test write to the same statuses_, so
        // tests clear it between them.
        QObject::connect(controller.get(), &RevenueController::statusChanged, controller.get(),
                         [this, c = controller.get()] { statuses_.push_back(c->status()); });
        return controller;
    }

    // Idle is ruled out because it is also the state before a pull has begun. A final status alone
    // is not enough either; the controller must have no work left.
    static bool finished(const RevenueController& controller) {
        const auto kind = controller.status().kind;
        return kind != Kind::idle && kind != Kind::pulling && !controller.isWorking();
    }

    // Returns a copy made under the lock, so the caller can sort or count it while requests still
    // come in.
    std::vector<std::string> asked() {
        std::lock_guard guard(lock_);
        return asked_;
    }

    ScopedEnvironment loopback_{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    // The order of these members matters: home_, folder_ and secrets_ come before the store,
    // settings and keychain that are built from them.
    TemporaryHome home_;
    QTemporaryDir folder_;
    AppSettings settings_{folder_.filePath("settings.ini")};
    std::shared_ptr<CoreStore> store_ = std::make_shared<CoreStore>(home_.home() / "vantrel.store");
    std::shared_ptr<InMemorySecretBackend> secrets_ = std::make_shared<InMemorySecretBackend>();
    KeychainStore keychain_{KeychainStore::defaultService, secrets_};
    StandInASC asc_;
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<FakeClaudeClient> claude_ = std::make_shared<FakeClaudeClient>();
    RevenueSessionCache cache_;
    ManagedApp app_;
    std::vector<RevenueController::Status> statuses_;

    // Guards what the fallback uses. Tests fill answers_, sales_ and delay_ without it, so they
    // have to do that before a pull starts.
    std::mutex lock_;
    std::map<std::string, ScriptedAnswer> answers_;
    std::vector<Sale> sales_;
    std::chrono::milliseconds delay_{0};
    std::vector<std::string> asked_;
};

TEST_F(RevenueControllerTest, APullShowsItsProgressThenWhatItRead) {
    storeKey();
    storeVendor(" 8812345\t");
    // 20 March: the window is 19 February to 19 March; one day of it holds the app's one row.
    answers_["2026-03-19"] = StandInASC::errorDocument(404, "NOT_FOUND", "Not yet.");
    // A 404 counts as not yet published and a 500 as failed, so these two days account for 28 of
    // 30 and for a single failed day.
    answers_["2026-03-18"] = StandInASC::serverError(500);
    // The second row belongs to another app and must not count, which leaves one row and proceeds
    // of 1.
    answers_["2026-03-10"] =
        ScriptedAnswer{200, {}, reportOf({Sale{}, {"US", 1, "1", "USD", "x", "999"}}), "application/a-gzip"};
    auto controller = makeController();
    controller->pull();
    ASSERT_TRUE(processUntil([&] { return finished(*controller); }));

    ASSERT_EQ(statuses_.size(), 2u);
    // The total covers both windows, 30 days shown and the 30 before them.
    EXPECT_EQ(statuses_[0], RevenueController::Status::pulling(60));
    EXPECT_EQ(statuses_[1], RevenueController::Status::completed("Pulled 28 of 30 day(s) \u00B7 1 row"));
    EXPECT_EQ(controller->dayResults().days.size(), 30u);
    EXPECT_EQ(controller->previousResults().days.size(), 30u);
    EXPECT_EQ(controller->selectedCurrency(), "USD");
    EXPECT_DOUBLE_EQ(controller->derived().totalProceeds, 1);
    EXPECT_EQ(controller->pullDiagnostic().failedDays, 1);
    EXPECT_EQ(controller->lastPulledAt(), clock_->now());
    // The analytics reports are not there; the pull still completes and says so in the funnel.
    EXPECT_EQ(controller->funnelStatus().kind(), AnalyticsReportService::FetchStatus::Kind::failed);
    // Sixty requests for sixty days: neither the 404 nor the 500 was asked for a second time.
    EXPECT_EQ(asked().size(), 60u);
    EXPECT_TRUE(cache_.snapshot(app_.id).has_value());
    EXPECT_EQ(AppSKUBook(settings_).skus(app_.appStoreId), (std::set<std::string>{"com.example.app"}));
}

TEST_F(RevenueControllerTest, TheWindowsEndYesterdayInPacificTime) {
    storeKey();
    storeVendor("1");
    // 01:00 in Central Europe on 15 March is still 14 March in California.
    clock_->set(TimePoint(std::chrono::seconds(1773532800)));  // 2026-03-15 00:00 UTC, 01:00 in Paris
    auto controller = makeController();
    // Changing the range starts a pull by itself; the test never calls pull().
    controller->setRange(RevenueDateRange::last7Days);
    ASSERT_TRUE(processUntil([&] { return finished(*controller); }));
    EXPECT_EQ(statuses_.front(), RevenueController::Status::pulling(14));
    // Requests may arrive in any order, so the dates are sorted before they are compared.
    auto dates = asked();
    std::sort(dates.begin(), dates.end());
    // Yesterday in California is 13 March, so the window is 7 to 13 March and the one before it 28
    // February to 6 March.
    EXPECT_EQ(dates,
              (std::vector<std::string>{"2026-02-28", "2026-03-01", "2026-03-02", "2026-03-03", "2026-03-04",
                                        "2026-03-05", "2026-03-06", "2026-03-07", "2026-03-08", "2026-03-09",
                                        "2026-03-10", "2026-03-11", "2026-03-12", "2026-03-13"}));
}

TEST_F(RevenueControllerTest, AVendorNumberOfSpacesIsNone) {
    storeKey();
    storeVendor("   ");
    auto controller = makeController();
    controller->pullIfNeeded();
    ASSERT_TRUE(processUntil([&] { return finished(*controller); }));
    EXPECT_EQ(controller->status().kind, Kind::noVendorConfigured);
    EXPECT_TRUE(controller->dayResults().empty());
    // A missing vendor number is a final answer, so asking again starts nothing. Events are
    // processed first to let a queued start show itself.
    controller->pullIfNeeded();
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->isWorking());
    EXPECT_TRUE(asc_.requests().empty());
}

TEST_F(RevenueControllerTest, AMissingKeyClearsTheFiltersAndNothingElse) {
    storeVendor("1");
    auto controller = makeController();
    controller->setShowEvents(false);
    controller->setSelectedCountry("DE");
    controller->pull();
    ASSERT_TRUE(processUntil([&] { return finished(*controller); }));
    EXPECT_EQ(controller->status().kind, Kind::failed);
    EXPECT_FALSE(controller->status().message.empty());
    // The filter goes even though the pull fails. The failure leaves no results, no pull time and
    // no cached copy that could pass for a real pull.
    EXPECT_EQ(controller->selectedCountry(), std::nullopt);
    EXPECT_TRUE(controller->dayResults().empty());
    EXPECT_EQ(controller->lastPulledAt(), std::nullopt);
    EXPECT_FALSE(cache_.snapshot(app_.id).has_value());
    EXPECT_TRUE(asc_.requests().empty());
}

TEST_F(RevenueControllerTest, ARangeChangeMidPullStopsItAndOnlyTheNewOneApplies) {
    storeKey();
    storeVendor("1");
    // Slows each report down so that the first pull is still running when the range changes.
    delay_ = 150ms;
    sales_ = {Sale{}};
    auto controller = makeController();
    controller->pull();
    ASSERT_TRUE(processUntil([&] { return controller->status().kind == Kind::pulling && !asked().empty(); }));
    controller->setRange(RevenueDateRange::last7Days);
    ASSERT_TRUE(processUntil(
        [&] { return controller->status().kind == Kind::completed && !controller->isWorking(); }));
    EXPECT_EQ(controller->dayResults().days.size(), 7u);
    // One row for each of the seven days shown; the rows of the window before are not in this
    // count.
    EXPECT_EQ(controller->status().message, "Pulled 7 of 7 day(s) \u00B7 7 rows");
    // The first pull's late results change nothing.
    processUntil([] { return false; }, 300ms);
    EXPECT_EQ(controller->dayResults().days.size(), 7u);
    // 74 requests would mean that the first pull had asked for all its 60 days; fewer shows that
    // it was stopped.
    EXPECT_LT(asked().size(), 60u + 14u);
}

TEST_F(RevenueControllerTest, ARestoreShowsTheCopyAndPullsOnlyForAnotherRange) {
    storeKey();
    storeVendor("1");
    sales_ = {Sale{}};
    {
        // This controller lives only in this block. What the next one shows has to come from the
        // session cache.
        auto first = makeController();
        first->pull();
        ASSERT_TRUE(processUntil([&] { return finished(*first); }));
    }
    statuses_.clear();
    auto again = makeController();
    again->restoreFromSessionCache();
    // Checked without a wait: the copy is applied within the call.
    EXPECT_EQ(again->status(), RevenueController::Status::completed("Loaded 30 days from cache"));
    EXPECT_EQ(again->dayResults().days.size(), 30u);
    EXPECT_EQ(again->selectedCurrency(), "USD");
    EXPECT_TRUE(again->derived().hasData);
    again->pullIfNeeded();
    // Gives a pull that should not have started 50 ms to show itself.
    processUntil([] { return false; }, 50ms);
    EXPECT_FALSE(again->isWorking());
    EXPECT_EQ(statuses_.size(), 1u);

    auto snapshot = *cache_.snapshot(app_.id);
    // The copy now names seven days but still holds results for thirty. These are shown first,
    // then a pull of 7 + 7 days replaces them.
    snapshot.range = RevenueDateRange::last7Days;
    cache_.save(app_.id, snapshot);
    statuses_.clear();
    auto other = makeController();
    other->restoreFromSessionCache();
    EXPECT_EQ(other->dayResults().days.size(), 30u);
    // The restored status is itself a completed one, so the count makes sure that the wait covers
    // all three: restored, pulling, completed.
    ASSERT_TRUE(processUntil([&] { return finished(*other) && statuses_.size() >= 3; }));
    EXPECT_EQ(statuses_[0], RevenueController::Status::completed("Loaded 30 days from cache"));
    EXPECT_EQ(statuses_[1], RevenueController::Status::pulling(14));
    EXPECT_EQ(other->dayResults().days.size(), 7u);
}

TEST_F(RevenueControllerTest, AnAnalysisOvertakenByAPullIsDropped) {
    storeKey();
    storeVendor("1");
    sales_ = {Sale{}};
    auto controller = makeController();
    // Without sales data the request is turned down at once with a fixed message.
    controller->analyze();
    EXPECT_EQ(controller->analysisStatus().message, RevenueController::noSalesDataMessage);
    controller->pull();
    ASSERT_TRUE(processUntil([&] { return finished(*controller); }));

    claude_->reply(goodReading);
    controller->analyze();
    EXPECT_EQ(controller->analysisStatus().kind, RevenueController::AnalysisStatus::Kind::running);
    controller->pull();
    // No pending reply means that the fake has given its answer, so there was a result to drop.
    ASSERT_TRUE(processUntil([&] { return finished(*controller) && claude_->pending() == 0; }));
    // Leaves time for a late result to arrive and be ignored.
    processUntil([] { return false; }, 50ms);
    EXPECT_EQ(controller->analysis(), std::nullopt);
    // An overtaken analysis goes back to idle; it is neither kept nor reported as failed.
    EXPECT_EQ(controller->analysisStatus().kind, RevenueController::AnalysisStatus::Kind::idle);

    claude_->reply(goodReading);
    controller->analyze();
    ASSERT_TRUE(processUntil(
        [&] { return controller->analysisStatus().kind == RevenueController::AnalysisStatus::Kind::done; }));
    EXPECT_EQ(controller->analysis()->summary, "Steady");
    // The finished analysis is written to the cached copy as well as to the controller.
    EXPECT_EQ(cache_.snapshot(app_.id)->analysis, controller->analysis());
    // The dropped analysis sent a request too, so the one for the kept result is the last.
    const auto request = claude_->requests().back();
    EXPECT_EQ(request.maxTokens, RevenueController::analysisMaxTokens);
}

}  // namespace
}  // namespace vantrel::app
