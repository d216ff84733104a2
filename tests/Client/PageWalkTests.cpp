/*
 * Checks which next links a paged read follows and where it stops. Each test starts a PageWalk at
 * kFirst and feeds it links through next(), which gives back the link to follow, gives nothing
 * when there is no link or its page was already asked for, and throws ASCError for a link
 * elsewhere or one page too many. The walk remembers what it was given, so the order of calls
 * matters.
 */
#include "Core/Client/PageWalk.hpp"

#include <gtest/gtest.h>

#include "Core/Client/ASCError.hpp"

namespace vantrel {
namespace {

const std::string kBase = "https://asc.test/";
const std::string kFirst = kBase + "v1/apps?cursor=A&limit=200";

struct LinkCase {
    std::string name;
    std::optional<std::string> link;
    bool followed;
};

class PageWalkLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(PageWalkLinkTest, FollowsOnlyAPageNotAskedForYet) {
    PageWalk walk(kBase, kFirst);
    const auto next = walk.next(GetParam().link);
    if (GetParam().followed)
        EXPECT_EQ(next, GetParam().link);
    else
        EXPECT_EQ(next, std::nullopt);
}

// Item order, escapes (%61 is "a", %41 is "A"), empty items and a fragment make no new page;
// another cursor or path does.
INSTANTIATE_TEST_SUITE_P(
    Links, PageWalkLinkTest,
    ::testing::Values(LinkCase{"none", std::nullopt, false}, LinkCase{"empty", "", false},
                      LinkCase{"another_cursor", kBase + "v1/apps?cursor=B&limit=200", true},
                      LinkCase{"the_same_text", kFirst, false},
                      LinkCase{"items_reordered", kBase + "v1/apps?limit=200&cursor=A", false},
                      LinkCase{"escapes_decoded", kBase + "v1/%61pps?cursor=%41&limit=200", false},
                      LinkCase{"fragment_and_empty_items", kBase + "v1/apps?&cursor=A&&limit=200#top", false},
                      LinkCase{"another_path", kBase + "v1/builds?cursor=A&limit=200", true},
                      // A value holding "&" is one item, not two.
                      LinkCase{"an_escaped_separator", kBase + "v1/apps?cursor=A%26limit%3D200", true}),
    [](const auto& info) { return info.param.name; });

TEST(PageWalk, ALoopThroughSeveralPagesEndsAtTheFirstPageAskedForTwice) {
    PageWalk walk(kBase, kFirst);
    EXPECT_TRUE(walk.next(kBase + "v1/apps?cursor=B&limit=200"));
    EXPECT_TRUE(walk.next(kBase + "v1/apps?cursor=C&limit=200"));
    EXPECT_EQ(walk.next(kBase + "v1/apps?limit=200&cursor=B"), std::nullopt);
}

TEST(PageWalk, ALinkElsewhereOrPastTheLastPageFails) {
    PageWalk elsewhere(kBase, kFirst);
    // This host begins with the base's text up to its last slash, so a prefix check without that
    // slash would let it through.
    EXPECT_THROW(elsewhere.next("https://asc.test.example/v1/apps?cursor=B"), ASCError);

    PageWalk endless(kBase, kFirst);
    // kFirst is page 1, so the loop starts at 2; each cursor is new, so no link ends the walk as a
    // repeat.
    for (int page = 2; page <= PageWalk::maximumPages; ++page)
        ASSERT_TRUE(endless.next(kBase + "v1/apps?cursor=" + std::to_string(page)));
    try {
        endless.next(kBase + "v1/apps?cursor=next");
        FAIL() << "a listing past the last page counted as read";
    } catch (const ASCError& error) {
        EXPECT_EQ(error,
                  ASCError::networkFailure("the list went on past 500 pages, so it was not read whole"));
    }
}

}  // namespace
}  // namespace vantrel
