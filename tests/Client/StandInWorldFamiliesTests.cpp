// The stand-in App Store Connect's customer reviews, responses, screenshot sets and screenshots, through
// the real client where it has the call and straight to the world where it has none.
#include <gtest/gtest.h>

#include <fstream>

#include "Core/Client/ASCClient.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Time.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInMetadataWorld.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using testing::RecordedRequest;
using testing::StandInASC;
using testing::StandInMetadataWorld;

// The tests lean on details here. The older review of app 100 comes first, so listing newest first
// takes a sort; r-elsewhere is the newest of all but belongs to app 200; only r-old has a
// response; and set-a's screenshots give no delivery state.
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

// A PNG's signature and header (1242 × 2688) followed by `size` bytes in all.
std::string pngBytes(std::size_t size) {
    // The length has to be given, since the text holds zero bytes and would otherwise end at the
    // first one. It is 8 bytes of signature, 4 of chunk length, 4 of chunk name and 4 each for
    // width and height: 0x04da is 1242 and 0x0a80 is 2688.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x04\xda\0\0\x0a\x80", 24);
    for (std::size_t i = bytes.size(); i < size; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    return bytes;
}

// The status App Store Connect answered `call` with, 0 when it succeeded.
template <class Call>
int statusOf(Call call) {
    // The first listed error's own status wins over the exception's statusCode(), which serves
    // when no errors are listed. Exceptions other than ASCError pass through and fail the test.
    try {
        call();
        return 0;
    } catch (const ASCError& error) {
        return error.errors().empty() ? error.statusCode()
                                      : std::stoi(error.errors()[0].status.value_or("0"));
    }
}

// Joins one world, the server it is installed in, a real client of that server and a folder for
// upload files. Each test gets fresh ones, so changes made to the world do not reach the next
// test.
class StandInWorldFamiliesTest : public ::testing::Test {
protected:
    StandInWorldFamiliesTest() { world_.install(server_); }
    // Runs after each test, so a request with a faulty token fails it even when its answers were
    // as expected.
    void TearDown() override { EXPECT_EQ(server_.tokenFaults(), std::vector<std::string>{}); }

    // What the world answers a request the client has no call for.
    testing::ScriptedAnswer ask(const std::string& method, const std::string& path, const JSON& body = {}) {
        // Goes to the world directly, past client and server. The answer is dereferenced
        // unchecked, so the path must be one the world handles. A null body is sent as empty text,
        // not as the word "null".
        return *world_.answer(RecordedRequest{method, path, "", {}, body.is_null() ? "" : body.dump()});
    }

    std::filesystem::path writeFile(const std::string& name, const std::string& bytes) {
        const auto path = folder_.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    StandInMetadataWorld world_{worldDocument()};
    StandInASC server_;
    // Made from server_, so it must stay declared after it: members are built in the order of
    // declaration.
    ASCClient client_ = server_.makeClient();
    testing::TemporaryFolder folder_;
};

TEST_F(StandInWorldFamiliesTest, ReviewsListNewestFirstWithTheirResponsesAndAReplyTakesTheOldOnesPlace) {
    auto pulled = client_.getCustomerReviewsWithResponses("100", 50, std::nullopt);
    ASSERT_EQ(pulled.reviews.size(), 2u);
    EXPECT_EQ(pulled.reviews[0].id, "r-new");
    EXPECT_EQ(pulled.reviews[1].attributes.title, "Good");
    // Responses are keyed by the review's id, and a review without one, such as r-new, has no
    // entry.
    ASSERT_EQ(pulled.responses.size(), 1u);
    EXPECT_EQ(pulled.responses.at("r-old").responseBody, "Thanks");
    EXPECT_EQ(pulled.responses.at("r-old").state, "PUBLISHED");
    EXPECT_EQ(client_.getCustomerReviews("100", 50, "USA").at(0).id, "r-old");
    EXPECT_EQ(client_.getCustomerReviews("100", 1, std::nullopt).size(), 1u);

    const auto reply = client_.createCustomerReviewResponse("r-old", "Fixed in 2.2");
    // A new id here and a count still at 1 below show that the reply replaced the old record
    // rather than editing it or adding a second.
    EXPECT_NE(reply.id, "resp-old");
    EXPECT_EQ(reply.attributes.state, "PENDING_PUBLISH");
    EXPECT_TRUE(parseISO8601Lenient(reply.attributes.lastModifiedDate.value_or("")));
    pulled = client_.getCustomerReviewsWithResponses("100", 50, std::nullopt);
    EXPECT_EQ(pulled.responses.at("r-old").responseBody, "Fixed in 2.2");
    EXPECT_EQ(world_.document()["customerReviewResponses"].size(), 1u);

    EXPECT_EQ(ask("GET", "/v1/customerReviewResponses/" + reply.id).status, 200);
    EXPECT_EQ(ask("DELETE", "/v1/customerReviewResponses/" + reply.id).status, 204);
    EXPECT_TRUE(client_.getCustomerReviewsWithResponses("100", 50, std::nullopt).responses.empty());
    // The review is still there without its response, and data reads as null.
    EXPECT_EQ(parseJSON(ask("GET", "/v1/customerReviews/r-old/response").body)["data"], JSON());
}

TEST_F(StandInWorldFamiliesTest, ReviewRequestsOfWhatIsNotThereAreRefused) {
    // Only the review's id and the text vary, so each refused POST is well formed apart from the
    // one thing its case tests.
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
    // The refused requests left the stored responses alone: resp-old is still the only one.
    EXPECT_EQ(world_.document()["customerReviewResponses"].size(), 1u);
}

TEST_F(StandInWorldFamiliesTest, AScreenshotSentInPartsIsCommittedByItsChecksumAndServedBack) {
    const auto sets = client_.getAppScreenshotSets("vl-en");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].attributes.screenshotDisplayType, "APP_IPHONE_67");
    const auto set = client_.createAppScreenshotSet("vl-en", "APP_IPAD_PRO_3GEN_129");

    // 1,053,576 bytes, just over 1 MiB, so that the reservation asks for two parts and the upload
    // has to split the file.
    const std::string bytes = pngBytes(1024 * 1024 + 5000);
    const auto file = writeFile("home.png", bytes);
    const auto reserved =
        client_.reserveAppScreenshot(set.id, "home.png", static_cast<std::int64_t>(bytes.size()));
    ASSERT_TRUE(reserved.attributes.uploadOperations);
    ASSERT_EQ(reserved.attributes.uploadOperations->size(), 2u);
    client_.uploadAppScreenshotBytes(*reserved.attributes.uploadOperations, file);
    // All the bytes have arrived, so only the checksum is wrong. The refusal must leave the
    // screenshot awaiting upload, or the right commit below could not follow.
    EXPECT_EQ(statusOf([&] { client_.commitAppScreenshot(reserved.id, "0123456789abcdef0123456789abcdef"); }),
              409);
    EXPECT_EQ(client_.getAppScreenshots(set.id).at(0).attributes.assetDeliveryState->state,
              "AWAITING_UPLOAD");
    // The checksum is the MD5 of the whole file in lowercase hex, not one for each part.
    const std::string checksum = crypto::hexLower(crypto::md5(bytes));
    client_.commitAppScreenshot(reserved.id, checksum);

    const auto shots = client_.getAppScreenshots(set.id);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].attributes.assetDeliveryState->state, "COMPLETE");
    EXPECT_EQ(shots[0].attributes.sourceFileChecksum, checksum);
    ASSERT_TRUE(shots[0].attributes.imageAsset);
    // These are the width and height pngBytes puts in the header.
    EXPECT_EQ(shots[0].attributes.imageAsset->width, 1242);
    EXPECT_EQ(shots[0].attributes.imageAsset->height, 2688);
    const auto image = shots[0].attributes.imageAsset->resolvedURL(300);
    ASSERT_TRUE(image);
    // The world takes a path, so the server's base URL is cut off the front. Equal bytes show that
    // the two parts were joined in order.
    EXPECT_EQ(ask("GET", image->substr(server_.baseURL().size())).body, bytes);
    const JSON stored = world_.document()["screenshotSets"];
    ASSERT_EQ(stored.size(), 2u);
    // The new set comes after set-a, hence index 1.
    EXPECT_EQ(stored[1]["screenshots"][0]["sourceFileChecksum"], checksum);
}

TEST_F(StandInWorldFamiliesTest, AReorderAndADeletionChangeTheSetAndWhatIsNotThereIsRefused) {
    client_.reorderAppScreenshots("set-a", {"s2", "s1"});
    client_.deleteAppScreenshot("s1");
    const auto shots = client_.getAppScreenshots("set-a");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].id, "s2");
    EXPECT_EQ(shots[0].attributes.assetDeliveryState->state, "COMPLETE");  // given in the world

    const auto half = client_.reserveAppScreenshot("set-a", "big.png", 3 * 1024 * 1024);
    const auto file = writeFile("big.png", pngBytes(3 * 1024 * 1024));
    // Only the first part is sent, which leaves the reservation incomplete for the commit case
    // below.
    client_.uploadAppScreenshotBytes({half.attributes.uploadOperations->front()}, file);
    // The true checksum of the whole file, so the missing parts are the only reason to refuse that
    // commit.
    const std::string checksum = crypto::hexLower(crypto::md5(pngBytes(3 * 1024 * 1024)));
    // An unknown id gives 404, a clash with what is stored 409: vl-en already has an APP_IPHONE_67
    // set in set-a. The last case relies on s1 having been deleted above.
    const struct {
        const char* what;
        std::function<void()> call;
        int status;
    } cases[] = {
        {"a second set of a display type", [&] { client_.createAppScreenshotSet("vl-en", "APP_IPHONE_67"); },
         409},
        {"a set of an unknown localization",
         [&] { client_.createAppScreenshotSet("vl-xx", "APP_IPHONE_67"); }, 404},
        {"the sets of an unknown localization", [&] { client_.getAppScreenshotSets("vl-xx"); }, 404},
        {"a reservation in an unknown set", [&] { client_.reserveAppScreenshot("set-x", "a.png", 5); }, 404},
        {"a commit with parts missing", [&] { client_.commitAppScreenshot(half.id, checksum); }, 409},
        {"a deletion of an unknown screenshot", [&] { client_.deleteAppScreenshot("s1"); }, 404},
    };
    // A call that wrongly succeeds gives 0, which matches none of the expected statuses.
    for (const auto& item : cases)
        EXPECT_EQ(statusOf(item.call), item.status) << item.what;
}

}  // namespace
}  // namespace vantrel
