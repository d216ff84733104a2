// The reviews pull and the reply runs against the stand-in App Store Connect, with a fake AI client.
#include <atomic>
#include <future>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "Core/Client/ASCClient.hpp"
#include "Core/Tracking/CachedReview.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Reviews/ReviewsController.hpp"
#include "Vantrel/Session/AppSessionStore.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/FakeAppSessionFactory.hpp"
#include "tests/support/FakeClaudeClient.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StoredApps.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono_literals;
using Kind = ReviewsController::RefreshState::Kind;
using testing::processUntil;

constexpr const char* appID = "3f0c7c1e-0000-4000-8000-00000000000a";
// The 42 is the App Store ID that the fixture gives its stored app; the two must agree or the pull
// asks for a path that isn't served.
constexpr const char* reviewsPath = "/v1/apps/42/customerReviews";

// Builds one review resource as the listing returns it. A responseID adds only the link to a
// response; the response's text has to come from an entry with the same ID under "included".
JSON review(const std::string& id, int rating, std::optional<std::string> responseID = std::nullopt) {
    JSON resource{
        {"type", "customerReviews"},
        {"id", id},
        {"attributes", {{"rating", rating}, {"title", "T " + id}, {"createdDate", "2026-02-03T04:05:06Z"}}}};
    if (responseID)
        resource["relationships"] = {
            {"response", {{"data", {{"type", "customerReviewResponses"}, {"id", *responseID}}}}}};
    return resource;
}

// Members are built from top to bottom and destroyed in reverse, so the environment variable is
// set before anything else exists, and the fixture lets go of the store before the folder that
// holds its file.
class ReviewsControllerTest : public ::testing::Test {
protected:
    vantrel::testing::ScopedEnvironment loopback{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    vantrel::testing::TemporaryFolder folder;
    vantrel::testing::StandInASC asc;
    std::shared_ptr<vantrel::testing::FakeClaudeClient> claude =
        std::make_shared<vantrel::testing::FakeClaudeClient>();
    std::shared_ptr<vantrel::testing::ManualClock> clock = std::make_shared<vantrel::testing::ManualClock>();
    std::shared_ptr<CoreStore> store = std::make_shared<CoreStore>(folder.path() / "vantrel.store");
    AppSettings settings{QString::fromStdString((folder.path() / "settings.ini").string())};
    // The name spaces that the clients factory was asked for. The factory runs on a worker and
    // nothing locks this list, so read it only once the pull has ended.
    std::vector<std::string> nameSpaces;
    // Read when the AI factory is called, not when the services are built, so a test can change it
    // in between.
    bool withAI = true;

    // The brand voice is stored here because the draft test looks for it in the prompt.
    ReviewsControllerTest() {
        auto app = vantrel::testing::insertApp(*store, appID, "Tips", "42");
        app.brandVoice = "warm";
        store->save(app);
    }

    // The factories capture the fixture and the settings go in by address, so a controller made
    // from these services must not outlive the test. A test passes its own pool when it has to
    // decide when the work runs.
    ReviewsController::Services services(TaskPool& pool = WorkerPool::shared()) {
        ReviewsController::Services services{.pool = pool};
        services.store = store;
        services.clients = [this](const std::string& nameSpace) {
            nameSpaces.push_back(nameSpace);
            return std::shared_ptr<const ASCClientProtocol>(std::make_shared<ASCClient>(asc.makeClient(0)));
        };
        auto ai = claude;
        // A missing AI setup shows as an exception from the factory, which the controller has to
        // survive during a pull.
        services.aiStack = [this, ai] {
            if (!withAI)
                throw std::runtime_error("no AI folder");
            return ASOClaudeStack::Components{ai, "fake-model", nullptr, nullptr};
        };
        services.settings = &settings;
        services.clock = clock;
        return services;
    }

    // Serves five reviews on one page. Only r1 has a response, joined to its text through the ID
    // resp1, so r1 is the one review whose log entry a pull can fill.
    void serveFive() {
        asc.serveDocument("GET", reviewsPath,
                          JSON{{"data", JSON::array({review("r1", 5, "resp1"), review("r2", 4),
                                                     review("r3", 1), review("r4", 3), review("r5", 2)})},
                               {"included", JSON::array({{{"type", "customerReviewResponses"},
                                                          {"id", "resp1"},
                                                          {"attributes",
                                                           {{"responseBody", "Thanks!"},
                                                            {"lastModifiedDate", "2026-02-04T00:00:00Z"},
                                                            {"state", "PUBLISHED"}}}}})},
                               {"links", {{"self", "x"}}}});
    }
};

TEST_F(ReviewsControllerTest, APullCachesClassifiesAndReconcilesTheLog) {
    serveFive();
    // One answer for each of the five reviews, all alike, so the order of classification doesn't
    // matter.
    for (int i = 0; i < 5; ++i)
        claude->reply(R"({"sentiment":"positive","themes":["sync"]})");
    ReviewsController controller(appID, services());
    QSignalSpy logChanges(&controller, &ReviewsController::replyLogChanged);

    // pull() returns at once with the running state already set, which is why the state can be
    // checked before any event is processed.
    ASSERT_TRUE(controller.pull());
    EXPECT_EQ(controller.refreshState(),
              (ReviewsController::RefreshState{Kind::running, "Pulling reviews from ASC…"}));
    EXPECT_FALSE(controller.pull());  // one at a time
    // The end of a pull reaches the controller through the event loop, so the test has to process
    // events while it waits.
    ASSERT_TRUE(processUntil([&] { return !controller.isPulling(); }));

    EXPECT_EQ(controller.refreshState(),
              (ReviewsController::RefreshState{Kind::finished, "Pulled 5 · 5 new · 5 classified"}))
        << controller.lastError().value_or("");
    // Exactly one entry: the whole pull asks for one client, under the app's own name space.
    EXPECT_EQ(nameSpaces, (std::vector<std::string>{std::string("app-") + appID}));
    ASSERT_EQ(CachedReview::forApp(*store, appID).size(), 5u);
    EXPECT_EQ(CachedReview::find(*store, "r3")->sentiment, "positive");
    // Nothing was sent from here; the entry comes from the response served with r1.
    const auto entry = controller.replyLog().entry("r1");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->text, "Thanks!");
    EXPECT_EQ(entry->state, "PUBLISHED");
    // The signal comes once for the pull, not once for each review.
    EXPECT_EQ(logChanges.count(), 1);
}

TEST_F(ReviewsControllerTest, WithoutAnAIStackThePullGoesOnUnclassified) {
    serveFive();
    withAI = false;
    ReviewsController controller(appID, services());
    ASSERT_TRUE(controller.pull());
    ASSERT_TRUE(processUntil([&] { return !controller.isPulling(); }));
    EXPECT_EQ(controller.refreshState().message, "Pulled 5 · 5 new · 0 classified");
    // The AI client was never reached, so the 0 classified are reviews not tried, not failures.
    EXPECT_TRUE(claude->requests().empty());
}

TEST_F(ReviewsControllerTest, AFailedPullGoesBackToIdleWithTheErrorAndLeavesTheCache) {
    asc.serve("GET", reviewsPath, vantrel::testing::StandInASC::errorDocument(403, "FORBIDDEN", "No access"));
    ReviewsController controller(appID, services());
    ASSERT_TRUE(controller.pull());
    ASSERT_TRUE(processUntil([&] { return !controller.isPulling(); }));
    // A failure has no kind of its own: the state goes back to idle, and lastError() is what tells
    // it from a pull that never ran.
    EXPECT_EQ(controller.refreshState().kind, Kind::idle);
    ASSERT_TRUE(controller.lastError());
    EXPECT_NE(controller.lastError()->find("No access"), std::string::npos) << *controller.lastError();
    EXPECT_TRUE(CachedReview::forApp(*store, appID).empty());
}

TEST_F(ReviewsControllerTest, AnAppWithoutAnAppStoreIDIsNotPulled) {
    auto app = *store->app(appID);
    app.appStoreId = "";
    store->save(app);
    ReviewsController controller(appID, services());
    // The refusal comes from the return value at once, before any work is queued, so there is
    // nothing to wait for.
    EXPECT_FALSE(controller.pull());
    EXPECT_TRUE(asc.requests().empty());
}

// The app's session was pruned while its pull waited for a worker: nothing of it lands, and the session
// hears when the work has returned.
TEST_F(ReviewsControllerTest, AStoppedPullChangesNothingAndSaysWhenItEnded) {
    serveFive();
    // This pool holds the work until runAll(), so the stop is certain to fall between the start of
    // the pull and its run. It is declared before the controller so that it outlives it.
    vantrel::testing::ManualTaskPool pool;
    ReviewsController controller(appID, services(pool));
    ASSERT_TRUE(controller.pull());
    bool ended = false;
    controller.stop([&] { ended = true; });
    // A stopped controller takes no new pull, even though the old one hasn't run yet.
    EXPECT_FALSE(controller.pull());
    pool.runAll();
    ASSERT_TRUE(processUntil([&] { return ended; }));
    // A pull left to finish would have set the finished state and filled r1's entry from the
    // served response.
    EXPECT_NE(controller.refreshState().kind, Kind::finished);
    EXPECT_FALSE(controller.replyLog().entry("r1"));
}

// The session owns the controller: the pull goes on without any page, and an app removed mid-pull has
// its session kept until the pull returned, with nothing of it landing.
TEST_F(ReviewsControllerTest, TheSessionKeepsThePullAndPruningTheAppStopsIt) {
    serveFive();
    vantrel::testing::ManualTaskPool pool;
    vantrel::testing::FakeAppSessionFactory parts;
    parts.reviews = [&](const ManagedApp& app) {
        return std::make_shared<ReviewsController>(app.id, services(pool));
    };
    AppSessionStore sessions(&parts);
    const auto session = sessions.session(*store->app(appID));
    ASSERT_NE(session->reviews, nullptr);
    // Held weakly, so that this variable adds no owner to the controller whose life the test is
    // about.
    const std::weak_ptr<ReviewsController> controller = session->reviews;
    ASSERT_TRUE(session->reviews->pull());
    // Asking again for the same app gives the same controller, so a page opened later finds the
    // running pull.
    EXPECT_EQ(sessions.session(*store->app(appID))->reviews, session->reviews);

    // An empty list means that no app is left. The pull is still queued, so the session is counted
    // as stopping instead of being dropped.
    sessions.prune({});
    EXPECT_EQ(sessions.stoppingCount(), 1u);
    EXPECT_FALSE(controller.lock()->pull());
    pool.runAll();
    ASSERT_TRUE(processUntil([&] { return sessions.stoppingCount() == 0; }));
    EXPECT_FALSE(controller.lock()->replyLog().entry("r1"));
}

TEST_F(ReviewsControllerTest, ASendThatEndsAfterTheSheetClosedStillWritesTheLog) {
    asc.serveDocument(
        "POST", "/v1/customerReviewResponses",
        JSON{{"data", {{"type", "customerReviewResponses"}, {"id", "new"}, {"attributes", JSON::object()}}},
             {"links", {{"self", "x"}}}},
        201);
    ReviewsController controller(appID, services());
    QSignalSpy logChanges(&controller, &ReviewsController::replyLogChanged);
    // On the heap because the test deletes it while the send is under way.
    auto* sheet = new QObject;
    bool told = false;
    controller.send("r2", "Thanks for writing.", sheet,
                    [&](const ReviewsController::Outcome&) { told = true; });
    // Deleted before the event loop runs again. The sheet bounds the life of its callback only,
    // not that of the send.
    delete sheet;
    // Waits for the log's signal, since the callback that would set told must not come.
    ASSERT_TRUE(processUntil([&] { return logChanges.count() == 1; }));
    EXPECT_FALSE(told);
    // The served answer has empty attributes, so the text and the pending state in the log come
    // from the send itself.
    const auto entry = controller.replyLog().entry("r2");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->text, "Thanks for writing.");
    EXPECT_EQ(entry->state, "PENDING_PUBLISH");
    const auto body = parseJSON(asc.requests().back().body);
    EXPECT_EQ(body["data"]["attributes"]["responseBody"], "Thanks for writing.");
    EXPECT_EQ(body["data"]["relationships"]["review"]["data"]["id"], "r2");
}

// A reply sent while a pull is held at a latch, after the pull's request but before its result: the
// pull returns the older response, and the reply just sent stays in the log.
TEST_F(ReviewsControllerTest, AReplySentDuringAPullSurvivesTheOlderResponseThePullReturns) {
    serveFive();
    asc.serveDocument(
        "POST", "/v1/customerReviewResponses",
        JSON{{"data", {{"type", "customerReviewResponses"}, {"id", "new"}, {"attributes", JSON::object()}}},
             {"links", {{"self", "x"}}}},
        201);
    // Two promises order the threads: reached tells the test that the pull is being held, and
    // release lets it go on.
    std::promise<void> release;
    const std::shared_future<void> latch = release.get_future().share();
    std::promise<void> reached;
    // The pull and the send both ask this factory for a client, on worker threads. exchange() lets
    // only the first caller through to the wait, and also keeps reached from being set twice,
    // which would throw.
    std::atomic<bool> first{true};
    auto held = services();
    // No AI factory at all, so this pull has no classifying to do and needs no scripted answers.
    held.aiStack = {};
    held.clients = [this, latch, &reached, &first](const std::string&) {
        if (first.exchange(false)) {
            reached.set_value();
            latch.wait();  // the pull, until the reply has been sent
        }
        return std::shared_ptr<const ASCClientProtocol>(std::make_shared<ASCClient>(asc.makeClient(0)));
    };
    ReviewsController controller(appID, std::move(held));
    ASSERT_TRUE(controller.pull());
    // Makes sure that the pull took the first call. If the send took it, the send would wait at
    // the latch and sent would never become true. The pull keeps its worker while it waits, so the
    // send needs a second one.
    reached.get_future().wait();

    QObject sheet;
    bool sent = false;
    controller.send("r1", "Thanks, fixed in 2.1.", &sheet,
                    [&](const ReviewsController::Outcome&) { sent = true; });
    ASSERT_TRUE(processUntil([&] { return sent; }));
    // Only now may the pull fetch the listing, whose r1 still carries the older "Thanks!".
    release.set_value();
    ASSERT_TRUE(processUntil([&] { return !controller.isPulling(); }));
    EXPECT_EQ(controller.refreshState().kind, Kind::finished) << controller.lastError().value_or("");
    // The reply sent during the pull wins over the served "Thanks!" with its PUBLISHED state.
    const auto entry = controller.replyLog().entry("r1");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->text, "Thanks, fixed in 2.1.");
    EXPECT_EQ(entry->state, "PENDING_PUBLISH");
}

TEST_F(ReviewsControllerTest, AFailedSendReportsItsTextAndLogsNothing) {
    asc.serve("POST", "/v1/customerReviewResponses",
              vantrel::testing::StandInASC::errorDocument(409, "ENTITY_ERROR.RELATIONSHIP.INVALID", "gone"));
    ReviewsController controller(appID, services());
    QObject sheet;
    // Empty until the callback runs, which tells "not called yet" from an outcome without an
    // error.
    std::optional<ReviewsController::Outcome> outcome;
    controller.send("r2", "Hi", &sheet, [&](const ReviewsController::Outcome& o) { outcome = o; });
    ASSERT_TRUE(processUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->error);
    EXPECT_NE(outcome->error->find("RELATIONSHIP.INVALID"), std::string::npos) << *outcome->error;
    EXPECT_FALSE(controller.replyLog().entry("r2"));
}

// A 404 on the reply of a review still listed once said the customer had deleted the review.
TEST_F(ReviewsControllerTest, ASendRefusedAsNotFoundIsTheReviewsGoneOnlyWhenItIsNoLongerListed) {
    serveFive();
    asc.serve("POST", "/v1/customerReviewResponses",
              vantrel::testing::StandInASC::errorDocument(404, "NOT_FOUND", "There is no resource"));
    ReviewsController controller(appID, services());
    QObject sheet;
    // Runs one send to its end and returns its outcome. It checks with EXPECT because an ASSERT
    // returns without a value, which a lambda with a result can't do.
    const auto sendTo = [&](const std::string& reviewID) {
        std::optional<ReviewsController::Outcome> outcome;
        controller.send(reviewID, "Hi", &sheet, [&](const ReviewsController::Outcome& o) { outcome = o; });
        EXPECT_TRUE(processUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(ReviewsController::Outcome{});
    };
    // Both sends get the same 404. r2 is in the served listing and r9 is not, so only the listing
    // can tell the two apart.
    const auto listed = sendTo("r2");
    ASSERT_TRUE(listed.error);
    EXPECT_FALSE(listed.reviewGone);
    // rfind() from position 0 finds the text only at the very start, so this checks a prefix.
    EXPECT_EQ(listed.error->rfind("App Store Connect didn't post the reply: ", 0), 0u) << *listed.error;
    const auto gone = sendTo("r9");
    EXPECT_TRUE(gone.reviewGone);
    EXPECT_FALSE(controller.replyLog().entry("r2"));
}

// Every classification failing once read "✓ Pulled 3 · 3 new · 0 classified", with no reason.
TEST_F(ReviewsControllerTest, APullWhoseClassificationsFailedSaysSoAndIsNotDone) {
    serveFive();
    for (int i = 0; i < 5; ++i)
        claude->reply("I cannot tell.");
    ReviewsController controller(appID, services());
    ASSERT_TRUE(controller.pull());
    ASSERT_TRUE(processUntil([&] { return !controller.isPulling(); }));
    // All five reviews were stored, yet the pull isn't shown as finished: failed classifications
    // end it in idle with an error.
    EXPECT_EQ(controller.refreshState().kind, Kind::idle);
    // The message gives the number of failures and the reason of the first only;
    // classificationErrors() holds all five.
    EXPECT_EQ(controller.lastError(),
              "Pulled 5 · 5 new · 0 classified · 5 couldn't be classified: r1: Failed to decode Kestrio "
              "response: no JSON object in classifier response");
    EXPECT_EQ(controller.classificationErrors().size(), 5u);
    EXPECT_EQ(CachedReview::forApp(*store, appID).size(), 5u);
}

TEST_F(ReviewsControllerTest, ADraftAsksTheAIWithTheReviewTheBrandVoiceAndTheNote) {
    serveFive();
    // This pull only fills the cache. Without the AI it sends no request to the fake client, so
    // the first request recorded later is the draft's.
    withAI = false;
    ReviewsController puller(appID, services());
    ASSERT_TRUE(puller.pull());
    ASSERT_TRUE(processUntil([&] { return !puller.isPulling(); }));

    withAI = true;
    // The answer comes wrapped in quotation marks, and the outcome's text is expected without
    // them.
    claude->reply("\"Thank you!\"");
    // A new controller on the same store: the review that the draft needs comes from the cache,
    // not from the pull's own memory.
    ReviewsController controller(appID, services());
    QObject sheet;
    std::optional<ReviewsController::Outcome> outcome;
    controller.draft("r3", " fixed in 2.0.1 ", &sheet,
                     [&](const ReviewsController::Outcome& o) { outcome = o; });
    ASSERT_TRUE(processUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->text, "Thank you!");
    const auto prompt = claude->requests().at(0).messages.at(0).content;
    // The three searches cover the three sources of the prompt: the brand voice stored by the
    // fixture, the developer's note, and the cached review's title.
    EXPECT_NE(prompt.find("warm"), std::string::npos);
    EXPECT_NE(prompt.find("fixed in 2.0.1"), std::string::npos);
    EXPECT_NE(prompt.find("T r3"), std::string::npos);
}

}  // namespace
}  // namespace vantrel::app
