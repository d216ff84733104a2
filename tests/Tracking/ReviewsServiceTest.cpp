#include "Core/Tracking/ReviewsService.hpp"

#include <gtest/gtest.h>

#include "Core/AI/ClaudeError.hpp"
#include "Core/Client/ASCClient.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/Text.hpp"
#include "tests/PublicStore/PublicStoreTesting.hpp"
#include "tests/Tracking/TrackingTestSupport.hpp"
#include "tests/support/FakeClaudeClient.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/StandInASC.hpp"

namespace vantrel {
namespace {

using testing::at;
using testing::kAppID;

// The 42 is the store id given to the fixture's app; the two have to change together or the served
// document is not found.
constexpr const char* kReviewsPath = "/v1/apps/42/customerReviews";

// The response is only linked here by type and id. Its text has to come from an entry with the
// same id in the document's included list.
JSON reviewResource(const std::string& id, JSON attributes,
                    std::optional<std::string> responseId = std::nullopt) {
    JSON resource{{"type", "customerReviews"}, {"id", id}, {"attributes", std::move(attributes)}};
    if (responseId)
        resource["relationships"] = {
            {"response", {{"data", {{"type", "customerReviewResponses"}, {"id", *responseId}}}}}};
    return resource;
}

// The links name no next page, so one request holds the whole pull.
JSON reviewsDocument(JSON data, JSON included = JSON::array()) {
    return JSON{{"data", std::move(data)}, {"included", std::move(included)}, {"links", {{"self", "x"}}}};
}

// The tests read these fixed values back, among them the fraction of a second in the date, which
// has to survive both as raw text and as a parsed time.
JSON fullReview(const std::string& title, int rating) {
    return JSON{{"rating", rating},       {"title", title},
                {"body", "Syncs slowly"}, {"reviewerNickname", "kim"},
                {"territory", "DEU"},     {"createdDate", "2026-02-03T04:05:06.789Z"}};
}

// GoogleTest builds a new fixture for each test, so queued replies and recorded requests do not
// carry over from one test to the next.
class ReviewsServiceTest : public ::testing::Test, protected testing::TrackingStore {
protected:
    testing::StandInASC asc;
    // Shared with the service, so that the test can still queue replies and read requests after
    // handing it over.
    std::shared_ptr<testing::FakeClaudeClient> claude = std::make_shared<testing::FakeClaudeClient>();
    // Starts at 20, the time expected on classifications unless a test moves the clock.
    std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>(at(20));
    ManagedApp app = testing::trackingApp(kAppID, "42");

    // Each call builds a new service over the same server, AI client and clock, so requests from
    // several refreshes gather in one place. Without AI the service gets a null client.
    ReviewsService service(bool withAI = true) const {
        return ReviewsService(std::make_shared<ASCClient>(asc.makeClient()), withAI ? claude : nullptr,
                              "model-x", clock);
    }
    // A second call replaces the document served before, which is how a test stages the next pull.
    void serve(JSON data, JSON included = JSON::array()) {
        asc.serveDocument("GET", kReviewsPath, reviewsDocument(std::move(data), std::move(included)));
    }
};

TEST_F(ReviewsServiceTest, PullsInsertsAndClassifiesNewReviews) {
    // The second review has no attributes at all, to show what each field falls back to.
    serve(JSON::array(
              {reviewResource("r1", fullReview("Slow", 2), "resp1"), reviewResource("r2", JSON::object())}),
          JSON::array({{{"type", "customerReviewResponses"},
                        {"id", "resp1"},
                        {"attributes", {{"responseBody", "Thanks"}, {"state", "PUBLISHED"}}}}}));
    // Puts prose around the object, a capital in the sentiment, and blank and padded themes into
    // one reply. It has to end up as negative with the themes slow sync and data loss.
    claude->reply(
        R"(Sure! {"sentiment": "Negative", "themes": [" slow sync ", "", "\tdata loss"]} Hope that helps.)");
    claude->reply(R"({"sentiment":"neutral","themes":[]})");
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;

    const auto outcome =
        service().refresh(app, store, 50, std::nullopt, true,
                          [&](std::int64_t done, std::int64_t total) { progress.emplace_back(done, total); });

    EXPECT_EQ(outcome.fetched, 2);
    EXPECT_EQ(outcome.newRecords, 2);
    EXPECT_EQ(outcome.classified, 2);
    EXPECT_TRUE(outcome.errors.empty());
    EXPECT_EQ(outcome.fetchedReviewIds, (std::set<std::string>{"r1", "r2"}));
    ASSERT_EQ(outcome.responses.count("r1"), 1u);
    EXPECT_EQ(outcome.responses.at("r1").responseBody, "Thanks");
    // Progress is reported once before the first review and once after each, so two reviews give
    // three calls.
    EXPECT_EQ(progress, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 2}, {1, 2}, {2, 2}}));
    // The newest reviews are asked for first, so a limit cuts off the oldest. With no territory
    // given, the query has no filter.
    EXPECT_EQ(asc.requests().at(0).query, "sort=-createdDate&limit=50&include=response");

    const auto r1 = CachedReview::find(store, "r1");
    EXPECT_EQ(r1->rating, 2);
    EXPECT_EQ(r1->territory, "DEU");
    EXPECT_EQ(r1->createdAtRaw, "2026-02-03T04:05:06.789Z");
    // The date is kept twice, as the text received and as a parsed time.
    EXPECT_EQ(r1->createdAt, *parseISO8601Fractional("2026-02-03T04:05:06.789Z"));
    EXPECT_EQ(r1->sentiment, "negative");
    EXPECT_EQ(r1->themes, "slow sync, data loss");
    EXPECT_EQ(r1->sentimentClassifiedAt, at(20));
    const auto r2 = CachedReview::find(store, "r2");
    // A review without a date gets the distant past instead of failing the pull.
    EXPECT_EQ(r2->createdAt, distantPast);
    EXPECT_EQ(r2->sentiment, "neutral");
    EXPECT_EQ(r2->themes, "");

    const auto requests = claude->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].model, "model-x");
    EXPECT_EQ(requests[0].maxTokens, 400);
    EXPECT_EQ(requests[0].temperature, 0.0);
    // No response format is requested. JSON is asked for in the prompt alone, which is why the
    // parser has to find the object inside other text.
    EXPECT_EQ(requests[0].responseFormat, std::nullopt);
    EXPECT_EQ(requests[0].system, ReviewsService::classifierPrompt());
    // The reviewer's nickname and the date are not part of what is sent to the AI service.
    EXPECT_EQ(requests[0].messages.at(0).content,
              "Rating: 2/5 stars\nTitle: Slow\nBody: Syncs slowly\nTerritory: DEU\n\nReturn JSON only.");
    // Absent texts are sent as (none) and an absent rating as 0, while an absent territory leaves
    // its line blank after the colon.
    EXPECT_EQ(requests[1].messages.at(0).content,
              "Rating: 0/5 stars\nTitle: (none)\nBody: (none)\nTerritory: \n\nReturn JSON only.");
}

// Each review once announced a change of the cache, and every screen over it reloaded as often.
TEST_F(ReviewsServiceTest, APullOfTenReviewsIsOneChangeStoredAndOneClassified) {
    JSON data = JSON::array();
    for (int i = 0; i < 10; ++i) {
        data.push_back(reviewResource("r" + std::to_string(i), fullReview("T", 4)));
        claude->reply(R"({"sentiment":"positive","themes":["speed"]})");
    }
    serve(std::move(data));
    std::vector<ChangedModels> batches;
    // Keeps the model names of each batch, so the number of batches can be told from the number of
    // rows.
    const int token =
        store.changes().connect([&](const ChangeBatch& batch) { batches.push_back(batch.models()); });
    const auto outcome = service().refresh(app, store, 50, std::nullopt, true);
    // The listener holds a reference to the local vector, so it is disconnected before that goes
    // out of scope.
    store.changes().disconnect(token);

    EXPECT_EQ(outcome.classified, 10);
    // The first batch is the ten stored rows, the second their ten classifications.
    EXPECT_EQ(batches, (std::vector<ChangedModels>{{"CachedReview"}, {"CachedReview"}}));
    EXPECT_TRUE(CachedReview::unclassified(store, kAppID).empty());
}

TEST_F(ReviewsServiceTest, AnEditedReviewKeepsItsClassification) {
    serve(JSON::array({reviewResource("r1", fullReview("Slow", 2))}));
    claude->reply(R"({"sentiment":"negative","themes":["slow sync"]})");
    service().refresh(app, store, 50, std::nullopt, true);

    // The nickname and the date change as well as the title and the rating, but only the latter
    // two may reach the cached row.
    auto edited = fullReview("Fixed now", 5);
    edited["reviewerNickname"] = "someone else";
    edited["createdDate"] = "2027-01-01T00:00:00Z";
    serve(JSON::array({reviewResource("r1", edited)}));
    // Moves the time so that a second classification would show: the stored time would become 30
    // instead of staying at 20.
    clock->set(at(30));
    const auto outcome = service().refresh(app, store, 50, std::string("DEU"), true);
    EXPECT_EQ(outcome.newRecords, 0);
    EXPECT_EQ(outcome.classified, 0);
    // Still the one request of the first refresh. A review that has a sentiment is not sent again,
    // even after its text changed.
    EXPECT_EQ(claude->requests().size(), 1u);
    // The brackets of the filter parameter are percent-encoded, [ as %5B and ] as %5D.
    EXPECT_EQ(asc.requests().back().query,
              "sort=-createdDate&limit=50&include=response&filter%5Bterritory%5D=DEU");

    const auto r1 = CachedReview::find(store, "r1");
    EXPECT_EQ(r1->title, "Fixed now");
    EXPECT_EQ(r1->rating, 5);
    EXPECT_EQ(r1->reviewerNickname, "kim");
    EXPECT_EQ(r1->createdAtRaw, "2026-02-03T04:05:06.789Z");
    EXPECT_EQ(r1->sentiment, "negative");
    EXPECT_EQ(r1->themes, "slow sync");
    EXPECT_EQ(r1->sentimentClassifiedAt, at(20));
}

// The four replies fail in four ways: no JSON, an unknown sentiment, no themes key, and an error
// of the client itself. A failure costs only its own review, so the loop goes on and each one
// leaves a line that starts with the review's id.
TEST_F(ReviewsServiceTest, FailedClassificationsBecomeErrorLinesAndStayForTheNextRefresh) {
    serve(JSON::array({reviewResource("r1", fullReview("A", 1)), reviewResource("r2", fullReview("B", 3)),
                       reviewResource("r3", fullReview("C", 4)), reviewResource("r4", fullReview("D", 5))}));
    claude->reply("I cannot tell.");
    claude->reply(R"({"sentiment":"very good","themes":[]})");
    claude->reply(R"({"sentiment":"positive"})");
    claude->fail(ClaudeError::rateLimited(std::nullopt));
    const auto outcome = service().refresh(app, store, 50, std::nullopt, true);

    EXPECT_EQ(outcome.classified, 0);
    ASSERT_EQ(outcome.errors.size(), 4u);
    // The reply is the AI service's: its failure once blamed Apple's response.
    EXPECT_EQ(outcome.errors[0],
              "r1: Failed to decode Kestrio response: no JSON object in classifier response");
    EXPECT_EQ(outcome.errors[1], "r2: Failed to decode Kestrio response: unknown sentiment 'very good'");
    // Searching backwards from position 0 matches only at the start. What follows the prefix is
    // left open.
    EXPECT_EQ(outcome.errors[2].rfind("r3: Failed to decode Kestrio response: decode: ", 0), 0u)
        << outcome.errors[2];
    EXPECT_EQ(outcome.errors[3], "r4: " + ClaudeError::rateLimited(std::nullopt).description());
    // No sentiment was stored for the failed reviews, and that alone puts them in line for the
    // next refresh.
    EXPECT_EQ(CachedReview::unclassified(store, kAppID).size(), 4u);
}

TEST_F(ReviewsServiceTest, ClassificationOffOrWithoutAnAIClientLeavesReviewsForLater) {
    serve(JSON::array({reviewResource("r1", fullReview("A", 1))}));
    // The first call asks for classification but has no client, the second has a client but does
    // not ask. Either one is enough to send nothing.
    EXPECT_EQ(service(false).refresh(app, store, 50, std::nullopt, true).classified, 0);
    EXPECT_EQ(service().refresh(app, store, 50, std::nullopt, false).classified, 0);
    EXPECT_TRUE(claude->requests().empty());

    serve(JSON::array());  // the next pull holds none of them
    claude->reply(R"({"sentiment":"MIXED","themes":["a","b","c","d","e"]})");
    // The reviews to classify are read from the store and not from the pull, so nothing is fetched
    // and yet the review left over from before is classified.
    const auto outcome = service().refresh(app, store, 50, std::nullopt, true);
    EXPECT_EQ(outcome.fetched, 0);
    EXPECT_EQ(outcome.classified, 1);
    EXPECT_EQ(CachedReview::find(store, "r1")->themes, "a, b, c, d, e");
    EXPECT_EQ(CachedReview::find(store, "r1")->sentiment, "mixed");
}

TEST_F(ReviewsServiceTest, NoAppStoreIdSendsNothingAndRequestFailuresAreThrown) {
    auto withoutId = app;
    withoutId.appStoreId = "";
    // Without a store id the result is an outcome with its default values, not an error.
    EXPECT_EQ(service().refresh(withoutId, store, 50, std::nullopt, true), ReviewsService::RefreshOutcome{});
    EXPECT_TRUE(asc.requests().empty());

    asc.serve("GET", kReviewsPath, testing::StandInASC::errorDocument(403, "FORBIDDEN_ERROR", "No access"));
    // A failed pull ends the refresh with an exception, unlike a failed classification, which only
    // adds an error line.
    EXPECT_THROW(service().refresh(app, store, 50, std::nullopt, true), ASCError);
    EXPECT_TRUE(CachedReview::forApp(store, kAppID).empty());
}

TEST_F(ReviewsServiceTest, StoreFailuresAreThrownAndAStopEndsTheClassification) {
    serve(JSON::array({reviewResource("r1", fullReview("A", 1)), reviewResource("r2", fullReview("B", 2))}));
    // Has the same store id 42, so the pull succeeds and the failure comes from storing its rows.
    auto unknownApp = testing::trackingApp("3f1e2d3c-4b5a-4968-8776-655443322111", "42");
    EXPECT_THROW(service().refresh(unknownApp, store, 50, std::nullopt, true), StoreError);
    EXPECT_TRUE(CachedReview::forApp(store, unknownApp.id).empty());  // one transaction: nothing half-written

    std::stop_source stop;
    claude->reply(R"({"sentiment":"positive","themes":[]})");
    // A second reply is ready, so it is the stop and not a lack of replies that leaves the second
    // review unclassified.
    claude->reply(R"({"sentiment":"positive","themes":[]})");
    EXPECT_THROW(service().refresh(
                     app, store, 50, std::nullopt, true,
                     [&](std::int64_t done, std::int64_t) {
                         // The report of 0 comes first and is passed over; the stop is requested
                         // once the first review is done.
                         if (done == 1)
                             stop.request_stop();
                     },
                     stop.get_token()),
                 OperationCancelled);
    // The first review keeps its classification although the refresh ended with an exception.
    EXPECT_EQ(CachedReview::unclassified(store, kAppID).size(), 1u);
}

TEST(ReviewsServiceParsing, ClassifierPromptAndTimestamps) {
    const auto& prompt = ReviewsService::classifierPrompt();
    // Bytes and graphemes are both pinned, and they differ because some characters take more than
    // one byte in UTF-8. An edit of the prompt has to update both numbers.
    EXPECT_EQ(prompt.size(), 655u);
    EXPECT_EQ(text::graphemeCount(prompt), 645u);
    EXPECT_NE(prompt.find("\"great UI\",  \"crashes on iPhone 13\""), std::string::npos);
    EXPECT_NE(prompt.back(), '\n');

    // A Markdown fence around the object is passed over like any other text, and the sentiment is
    // lower-cased.
    EXPECT_EQ(ReviewsService::parseSentiment("```json\n{\"sentiment\":\"Positive\",\"themes\":[\"x\"]}\n```"),
              (ReviewsService::SentimentResult{"positive", {"x"}}));
    // An answer of any number and length of themes is cut to a few short ones.
    const std::string word(3000, 'w');
    // Seven themes are given and the first five kept. The long one is cut to 40 characters
    // followed by an ellipsis.
    const auto many = ReviewsService::parseSentiment(R"({"sentiment":"mixed","themes":[")" + word +
                                                     R"(","b","c","d","e","f","g"]})");
    EXPECT_EQ(many.themes, (std::vector<std::string>{std::string(40, 'w') + "\u2026", "b", "c", "d", "e"}));
    // Both braces are present but in the wrong order, so finding each of them is not enough to
    // have an object.
    EXPECT_EQ(testing::errorOf<ClaudeError>([] { ReviewsService::parseSentiment("} {"); }),
              ClaudeError::decoding("no JSON object in classifier response"));
}

}  // namespace
}  // namespace vantrel
