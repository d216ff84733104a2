/*
 * Checks the client protocol's default methods, the scripted fake the other tests rely on, and the
 * choice of a sales report version. The default methods are called on the fake, whose call log
 * shows which arguments they passed on. The fake takes a queued answer or failure first, then a
 * standing handler, and gives an empty result if it has neither. The version checks need no
 * client: they look up a default by report type and subtype, or read the version out of the
 * details of an error response.
 */
#include <gtest/gtest.h>

#include "Core/Client/ASCError.hpp"
#include "Core/Client/SalesReportVersion.hpp"
#include "tests/support/FakeASCClient.hpp"

namespace vantrel {
namespace {

using testing::FakeASCClient;

// The attributes keep their defaults; the tests tell reviews apart by id.
ASCResource<CustomerReviewAttributes> review(std::string id) {
    ASCResource<CustomerReviewAttributes> out;
    out.id = std::move(id);
    out.type = "customerReviews";
    return out;
}

TEST(ASCClientProtocolTest, DefaultReviewsWithResponsesPassTheArgumentsAndKeepTheOrder) {
    FakeASCClient fake;
    // The ids are queued out of alphabetical order, so sorting them on the way would show.
    fake.enqueueAnswer("getCustomerReviews",
                       std::vector<ASCResource<CustomerReviewAttributes>>{review("r2"), review("r1")});
    // Called through the interface, whose default is built on getCustomerReviews: the log shows
    // one such call with the same arguments, and the result has no responses.
    const ASCClientProtocol& client = fake;
    const auto result = client.getCustomerReviewsWithResponses("app", 7, "FRA");
    ASSERT_EQ(result.reviews.size(), 2u);
    EXPECT_EQ(result.reviews[0].id, "r2");
    EXPECT_TRUE(result.responses.empty());
    const auto calls = fake.calls("getCustomerReviews");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, (JSON{{"appId", "app"}, {"limit", 7}, {"territory", "FRA"}}));

    // A failure of the inner call has to reach the caller instead of turning into an empty list.
    fake.enqueueFailure("getCustomerReviews", ASCError::rateLimited(std::nullopt));
    EXPECT_THROW(client.getCustomerReviewsWithResponses("app", 7, std::nullopt), ASCError);
}

TEST(ASCClientProtocolTest, EditableVersionWithoutPlatformAsksForIOS) {
    FakeASCClient fake;
    ASCResource<AppStoreVersionAttributes> version{"v1", "appStoreVersions", {}};
    // The handler answers for "IOS" alone, so getting v1 from the call without a platform proves
    // that iOS was filled in. It captures version by reference, which is why version has to
    // outlive the calls.
    fake.setHandler<std::optional<ASCResource<AppStoreVersionAttributes>>>(
        "getEditableAppStoreVersion",
        [&](const JSON& arguments) -> std::optional<ASCResource<AppStoreVersionAttributes>> {
            if (arguments["platform"] == "IOS")
                return version;
            return std::nullopt;
        });
    EXPECT_EQ(fake.getEditableAppStoreVersion("app")->id, "v1");
    EXPECT_FALSE(fake.getEditableAppStoreVersion("app", ASCPlatform::tvOS));
    // A standing failure now stands in for the handler, yet the queued empty answer is used first,
    // so the next call doesn't throw.
    fake.setFailure("getEditableAppStoreVersion", ASCError::missingCredentials());
    fake.enqueueAnswer("getEditableAppStoreVersion", std::optional<ASCResource<AppStoreVersionAttributes>>{});
    EXPECT_FALSE(fake.getEditableAppStoreVersion("app")) << "queued answers come before the handler";
    EXPECT_EQ(fake.callCount("getEditableAppStoreVersion"), 3u);
}

TEST(ASCClientProtocolTest, FakeLogsCallsAndAnswersEmptyWithoutAScript) {
    FakeASCClient fake;
    EXPECT_TRUE(fake.getApps(std::nullopt, 3).empty());
    // An empty name and an absent subtitle have to stay distinct: the log shows "" for the one and
    // null for the other.
    fake.updateAppInfoLocalization("loc", {.name = ""});
    // A queued failure is used up by one call, so the second delete succeeds.
    fake.enqueueFailure("deleteAppScreenshot", ASCError::httpStatus(409, std::nullopt));
    EXPECT_THROW(fake.deleteAppScreenshot("s1"), ASCError);
    EXPECT_NO_THROW(fake.deleteAppScreenshot("s1"));
    const auto calls = fake.calls();
    // The delete that threw is logged too: one list, one update and two deletes.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].arguments, (JSON{{"filterBundleId", nullptr}, {"limit", 3}}));
    EXPECT_EQ(calls[1].arguments, (JSON{{"id", "loc"}, {"name", ""}, {"subtitle", nullptr}}));
}

struct VersionCase {
    std::string reportType;
    std::string reportSubType;
    std::string expected;
};

TEST(SalesReportVersionTest, DefaultVersionByTypeAndSubtype) {
    // Letter case doesn't matter in either column. INSTALLS gives 1_2 for SUMMARY and DETAILED and
    // 1_1 for other subtypes, an empty one included, while the subscription types give 1_4
    // whatever the subtype.
    const std::vector<VersionCase> cases = {
        {"sales", "summary", "1_0"},        {"SALES", "SUMMARY", "1_0"}, {"INSTALLS", "SUMMARY", "1_2"},
        {"installs", "DeTaileD", "1_2"},    {"INSTALLS", "", "1_1"},     {"INSTALLS", "OTHER", "1_1"},
        {"SUBSCRIPTION_EVENT", "x", "1_4"}, {"subscription", "", "1_4"}, {"SUBSCRIBER", "DETAILED", "1_4"},
        {"NEWSSTAND", "DETAILED", "1_0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SalesReportVersion::current(c.reportType, c.reportSubType), c.expected)
            << c.reportType << "/" << c.reportSubType;
    }
}

TEST(SalesReportVersionTest, LatestVersionComesFromTheFirstMatchingDetail) {
    using E = ASCError::APIError;
    // Fills in the detail alone, the one member the version is read from.
    auto detail = [](std::optional<std::string> text) {
        return E{"400", std::nullopt, std::nullopt, std::move(text)};
    };
    EXPECT_EQ(SalesReportVersion::latestVersion({detail("Bad. The latest version for this report is 1_3")}),
              "1_3");
    EXPECT_EQ(SalesReportVersion::latestVersion({detail("THE LATEST VERSION FOR THIS REPORT IS 1_3.")}),
              "1_3");
    // The first error has the phrase in its title, which is ignored, and the second has no
    // version. The third gives 2_1, and the search ends before 3_0.
    EXPECT_EQ(SalesReportVersion::latestVersion(
                  {E{"400", std::nullopt, "latest version for this report is 9_9", {}}, detail("nothing"),
                   detail("latest version for this report is 2_1"),
                   detail("latest version for this report is 3_0")}),
              "2_1");
    // Digits are needed on both sides of the underscore, and a dot doesn't replace it.
    EXPECT_FALSE(SalesReportVersion::latestVersion({detail("latest version for this report is 1_")}));
    EXPECT_FALSE(SalesReportVersion::latestVersion({detail("latest version for this report is 1.3")}));
    EXPECT_FALSE(SalesReportVersion::latestVersion({}));
    // An incomplete mention doesn't end the search within a text: 1_ is passed over and 12_30
    // found further on.
    EXPECT_EQ(SalesReportVersion::latestVersion({detail(
                  "latest version for this report is 1_; the latest version for this report is 12_30")}),
              "12_30");
}

TEST(SalesReportVersionTest, AHugeRunOfDigitsIsNoVersionAndDoesNotExhaustTheStack) {
    // Long enough that a matcher which recurses for each character could run out of stack. The
    // digits are tried on either side of the underscore, and the search must still reach the
    // ordinary 1_5 behind them.
    const std::string digits(30000, '7');
    const std::vector<ASCError::APIError> errors = {
        {"400", std::nullopt, std::nullopt, "latest version for this report is " + digits + "_1"},
        {"400", std::nullopt, std::nullopt, "latest version for this report is 1_" + digits},
        {"400", std::nullopt, std::nullopt, "The latest version for this report is 1_5"}};
    EXPECT_EQ(SalesReportVersion::latestVersion(errors), "1_5");
    EXPECT_FALSE(SalesReportVersion::latestVersion({errors[0], errors[1]}));
}

}  // namespace
}  // namespace vantrel
