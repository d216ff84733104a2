// The stand-in App Store Connect's world pages its lists as App Store Connect does, so a client that
// follows the pages sees a large team whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Client/ASCClient.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInMetadataWorld.hpp"

namespace vantrel {
namespace {

using testing::RecordedRequest;
using testing::StandInASC;
using testing::StandInMetadataWorld;

JSON teamOf(int count) {
    JSON apps = JSON::array();
    for (int i = 1; i <= count; ++i)
        apps.push_back({{"id", std::to_string(i)},
                        {"name", "App " + std::to_string(i)},
                        {"bundleId", "com.team.app" + std::to_string(i % 2)}});
    return JSON{{"apps", apps}};
}

TEST(StandInPagingTest, AListIsPagedByLimitAndCursorWithItsTotalAndNextLink) {
    StandInASC standIn;
    StandInMetadataWorld world(teamOf(60));
    world.install(standIn);
    const std::string apps = standIn.baseURL() + "/v1/apps";
    struct Case {
        std::string query;
        std::size_t first, count, total, limit;
        std::string next;  // empty for the last page
    };
    const std::vector<Case> cases = {
        {"", 1, 50, 60, 50, apps + "?cursor=50"},
        {"limit=200", 1, 60, 60, 200, ""},
        {"limit=25", 1, 25, 60, 25, apps + "?cursor=25&limit=25"},
        {"cursor=50&limit=25", 51, 10, 60, 25, ""},
        // The filters go on to the next page, as sent; the total counts what they let through.
        {"filter%5BbundleId%5D=com.team.app1&limit=20", 1, 20, 30, 20,
         apps + "?cursor=20&filter%5BbundleId%5D=com.team.app1&limit=20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const auto answer = world.answer(RecordedRequest{"GET", "/v1/apps", c.query, {}, ""});
        ASSERT_TRUE(answer.has_value());
        ASSERT_EQ(answer->status, 200);
        const JSON page = JSON::parse(answer->body);
        ASSERT_EQ(page["data"].size(), c.count);
        EXPECT_EQ(page["data"][0]["id"], std::to_string(c.first));
        EXPECT_EQ(page["meta"]["paging"]["total"], c.total);
        EXPECT_EQ(page["meta"]["paging"]["limit"], c.limit);
        EXPECT_EQ(page["links"]["self"], apps + (c.query.empty() ? "" : "?" + c.query));
        EXPECT_EQ(page["links"].value("next", ""), c.next);
    }
    // Apple refuses a page larger than 200 and a cursor it did not give.
    for (const std::string query : {"limit=201", "limit=0", "limit=ten", "cursor=61", "cursor=abc"}) {
        const auto answer = world.answer(RecordedRequest{"GET", "/v1/apps", query, {}, ""});
        ASSERT_TRUE(answer.has_value()) << query;
        EXPECT_EQ(answer->status, 400) << query;
        EXPECT_EQ(JSON::parse(answer->body)["errors"][0]["code"], "PARAMETER_ERROR.INVALID") << query;
    }
}

TEST(StandInPagingTest, ATeamOf500AppsIsListedWhole) {
    StandInASC standIn;
    StandInMetadataWorld world(teamOf(500));
    world.install(standIn);
    const auto apps = standIn.makeClient().getAllApps();
    ASSERT_EQ(apps.size(), 500u);
    EXPECT_EQ(apps.front().id, "1");
    EXPECT_EQ(apps.back().id, "500");
    EXPECT_EQ(standIn.requests().size(), 3u);
    EXPECT_TRUE(standIn.tokenFaults().empty());
}

}  // namespace
}  // namespace vantrel
