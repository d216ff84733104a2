// The stand-in App Store Connect's customer reviews and responses, through the real client where it has
// the call and straight to the world where it has none.
#include <gtest/gtest.h>

#include "Core/Client/ASCClient.hpp"
#include "Core/Foundation/Time.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInMetadataWorld.hpp"

namespace vantrel {
namespace {

using testing::RecordedRequest;
using testing::StandInASC;
using testing::StandInMetadataWorld;

JSON worldDocument() {
    return parseJSON(R"({
      "apps": [{"id": "100", "name": "Notes", "bundleId": "com.example.notes",
                "versions": [{"id": "v1", "platform": "IOS", "versionString": "2.1",
                              "appStoreState": "PREPARE_FOR_SUBMISSION",
                              "localizations": [{"id": "vl-en", "locale": "en-US"}]}]},
               {"id": "200", "name": "Other", "bundleId": "com.example.other"}],
      "customerReviews": [
        {"id": "r-old", "app": "100", "rating": 4, "title": "Good", "territory": "USA",
         "createdDate": "2026-12-01T08:00:00Z"},
        {"id": "r-new", "app": "100", "rating": 2, "title": "Lost an entry", "territory": "GBR",
         "createdDate": "2026-12-10T08:00:00Z"},
        {"id": "r-elsewhere", "app": "200", "rating": 5, "createdDate": "2026-12-11T08:00:00Z"}],
      "customerReviewResponses": [
        {"id": "resp-old", "review": "r-old", "responseBody": "Thanks", "state": "PUBLISHED",
         "lastModifiedDate": "2026-12-02T09:00:00Z"}],
      "screenshotSets": [
        {"id": "set-a", "localization": "vl-en", "screenshotDisplayType": "APP_IPHONE_67",
         "screenshots": [{"id": "s1", "fileName": "one.png", "fileSize": 10},
                         {"id": "s2", "fileName": "two.png", "fileSize": 20}]}]})");
}

class StandInWorldFamiliesTest : public ::testing::Test {
protected:
    StandInWorldFamiliesTest() { world_.install(server_); }
    void TearDown() override { EXPECT_EQ(server_.tokenFaults(), std::vector<std::string>{}); }

    // What the world answers a request the client has no call for.
    testing::ScriptedAnswer ask(const std::string& method, const std::string& path, const JSON& body = {}) {
        return *world_.answer(RecordedRequest{method, path, "", {}, body.is_null() ? "" : body.dump()});
    }

    StandInMetadataWorld world_{worldDocument()};
    StandInASC server_;
    ASCClient client_ = server_.makeClient();
};

TEST_F(StandInWorldFamiliesTest, ReviewsListNewestFirstWithTheirResponsesAndAReplyTakesTheOldOnesPlace) {
    auto pulled = client_.getCustomerReviewsWithResponses("100", 50, std::nullopt);
    ASSERT_EQ(pulled.reviews.size(), 2u);
    EXPECT_EQ(pulled.reviews[0].id, "r-new");
    EXPECT_EQ(pulled.reviews[1].attributes.title, "Good");
    ASSERT_EQ(pulled.responses.size(), 1u);
    EXPECT_EQ(pulled.responses.at("r-old").responseBody, "Thanks");
    EXPECT_EQ(pulled.responses.at("r-old").state, "PUBLISHED");
    EXPECT_EQ(client_.getCustomerReviews("100", 50, "USA").at(0).id, "r-old");
    EXPECT_EQ(client_.getCustomerReviews("100", 1, std::nullopt).size(), 1u);

    const auto reply = client_.createCustomerReviewResponse("r-old", "Fixed in 2.2");
    EXPECT_NE(reply.id, "resp-old");
    EXPECT_EQ(reply.attributes.state, "PENDING_PUBLISH");
    EXPECT_TRUE(parseISO8601Lenient(reply.attributes.lastModifiedDate.value_or("")));
    pulled = client_.getCustomerReviewsWithResponses("100", 50, std::nullopt);
    EXPECT_EQ(pulled.responses.at("r-old").responseBody, "Fixed in 2.2");
    EXPECT_EQ(world_.document()["customerReviewResponses"].size(), 1u);

    EXPECT_EQ(ask("GET", "/v1/customerReviewResponses/" + reply.id).status, 200);
    EXPECT_EQ(ask("DELETE", "/v1/customerReviewResponses/" + reply.id).status, 204);
    EXPECT_TRUE(client_.getCustomerReviewsWithResponses("100", 50, std::nullopt).responses.empty());
    EXPECT_EQ(parseJSON(ask("GET", "/v1/customerReviews/r-old/response").body)["data"], JSON());
}

TEST_F(StandInWorldFamiliesTest, ReviewRequestsOfWhatIsNotThereAreRefused) {
    const auto reply = [](const std::string& review, const std::string& text) {
        return JSON{
            {"data",
             {{"type", "customerReviewResponses"},
              {"attributes", {{"responseBody", text}}},
              {"relationships", {{"review", {{"data", {{"type", "customerReviews"}, {"id", review}}}}}}}}}};
    };
    const struct {
        const char* method;
        const char* path;
        JSON body;
        int status;
    } cases[] = {
        {"POST", "/v1/customerReviewResponses", reply("r-gone", "Thanks"), 404},
        {"POST", "/v1/customerReviewResponses", reply("r-new", ""), 409},
        {"GET", "/v1/apps/999/customerReviews", {}, 404},
        {"GET", "/v1/customerReviews/r-gone", {}, 404},
        {"GET", "/v1/customerReviewResponses/resp-gone", {}, 404},
        {"DELETE", "/v1/customerReviewResponses/resp-gone", {}, 404},
    };
    for (const auto& item : cases)
        EXPECT_EQ(ask(item.method, item.path, item.body).status, item.status)
            << item.method << " " << item.path;
    EXPECT_EQ(world_.document()["customerReviewResponses"].size(), 1u);
}

}  // namespace
}  // namespace vantrel
