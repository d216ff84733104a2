/*
 * Drives ScreenshotPusher against an in-memory screenshot service and checks what a push leaves
 * there, what its summary says and which progress it reports. Items are grouped by locale and
 * display type, and each test then looks at one rule for those groups: guards first, upload before
 * delete in replace mode, room made in a full set, failures kept apart, and cancellation. Faults
 * are injected through the service's failing set or a queued client failure, and must be in place
 * before the push they are meant to hit. The last test covers the checksum alone.
 */
#include "Core/Screenshots/ScreenshotPusher.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Files.hpp"
#include "tests/support/ScreenshotService.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Progress = ScreenshotPusher::PushProgress;

// Builds a context that passes the push guards; tests that need a refusal change a copy of it.
PlatformContext editableContext() {
    PlatformContext context;
    context.platform = ASCPlatform::iOS;
    context.stateClass = AppStoreVersionStateClass::editable;
    context.versionString = "2.4.1";
    context.appStoreState = "PREPARE_FOR_SUBMISSION";
    context.versionId = "ver-1";
    return context;
}

// Holds one service, one pusher and one progress log per test. GoogleTest builds a new fixture for
// each test, so sets, injected faults and recorded calls do not carry over, but they do add up
// across several pushes inside one test.
class ScreenshotPusherTest : public ::testing::Test {
protected:
    testing::TemporaryFolder temp;
    testing::ScreenshotService asc;
    ScreenshotPusher pusher{editableContext(), "app-1"};
    std::vector<Progress> progress;
    // Captures this, so the handler is valid only while the fixture lives.
    ScreenshotPusher::ProgressHandler record = [this](const Progress& p) { progress.push_back(p); };

    // Only German and US English exist on the service, which is why an item for "ja" has nowhere
    // to go.
    void SetUp() override { asc.localizations = {{"loc-de", "de-DE"}, {"loc-en", "en-US"}}; }
    fs::path file(const std::string& name, const std::string& bytes) {
        const auto path = temp.path() / name;
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    ScreenshotPushItem item(const std::string& locale, const std::string& type, const fs::path& path) {
        return ScreenshotPushItem(locale, type, path);
    }
    // Lists a set's file names in order and marks the uncommitted ones, so a reservation left
    // behind shows up as a mismatch in the comparisons below.
    static std::vector<std::string> ids(const testing::ScreenshotService::Set& set) {
        std::vector<std::string> out;
        for (const auto& shot : set.shots)
            out.push_back(shot.fileName + (shot.committed ? "" : "(uncommitted)"));
        return out;
    }
};

TEST_F(ScreenshotPusherTest, GuardsComeBeforeAnyRequest) {
    // With no items at all, the refusals below can come only from the guards, not from the work
    // itself.
    const std::vector<ScreenshotPushItem> none;
    try {
        ScreenshotPusher(editableContext(), "").push(none, ScreenshotPushMode::append, asc.client);
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error.kind(), ASCError::Kind::missingCredentials);
    }
    // Only appStoreState changes and stateClass stays editable, so the refusal has to follow from
    // the state string.
    auto locked = editableContext();
    locked.appStoreState = "WAITING_FOR_REVIEW";
    try {
        ScreenshotPusher(locked, "app-1").push(none, ScreenshotPushMode::append, asc.client);
        FAIL();
    } catch (const ASCError& error) {
        // The refusal reads as itself, not as a connection problem.
        EXPECT_EQ(error.description(),
                  "Push refused \u2014 " + locked.shortBadge() +
                      " is not in an editable state. Switch to a Next/Prepare-for-submission "
                      "context.");
    }
    try {
        // applyEdits has the same guard with a shorter message, and it too applies when there is
        // nothing to edit.
        ScreenshotPusher(locked, "app-1").applyEdits({}, asc.client);
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error.description(),
                  "Push refused \u2014 " + locked.shortBadge() + " is not in an editable state.");
    }
    // An empty push in a good context returns a default summary and reports nothing. The call log
    // is shared with the refused pushes above, so its emptiness covers them as well.
    EXPECT_EQ(pusher.push(none, ScreenshotPushMode::replaceSet, asc.client, record), ScreenshotPushSummary{});
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(asc.client.calls().empty());
}

TEST_F(ScreenshotPusherTest, AppendUploadsEveryPartAndCommitsWithTheChecksum) {
    asc.addSet("loc-en", "APP_IPHONE_67", {"old"});
    const auto a = file("a.png", "first image bytes");
    const auto b = file("b.png", "second");
    const auto c = file("c.png", "");  // an empty file has the digest of no bytes
    // The two en-US items are split by the German one on purpose: grouping must bring them
    // together, so the upload order is a, b, c rather than the order given here.
    const auto summary = pusher.push({item("en-US", "APP_IPHONE_67", a), item("de-DE", "APP_DESKTOP", c),
                                      item("en-US", "APP_IPHONE_67", b), item("ja", "APP_IPHONE_67", a)},
                                     ScreenshotPushMode::append, asc.client, record);
    // Four items give three uploads, since "ja" is skipped with a warning instead of a failure.
    // One set is created because loc-de had none for APP_DESKTOP.
    EXPECT_EQ(summary.uploaded, 3);
    EXPECT_EQ(summary.deleted, 0);
    EXPECT_EQ(summary.setsCreated, 1);
    EXPECT_TRUE(summary.failures.empty()) << summary.failures[0];
    EXPECT_EQ(summary.warnings,
              std::vector<std::string>{
                  "ja: no localization on ASC \u2014 create the locale first via the Metadata tab."});
    EXPECT_TRUE(summary.successfullyUploadedLocalURLs.empty());

    EXPECT_EQ(ids(*asc.find("loc-en", "APP_IPHONE_67")),
              (std::vector<std::string>{"old.png", "a.png", "b.png"}));
    EXPECT_EQ(ids(*asc.find("loc-de", "APP_DESKTOP")), std::vector<std::string>{"c.png"});
    // Index 1 is the first new screenshot, after "old". The received bytes must equal the whole
    // file, so a dropped or misplaced part would show here.
    EXPECT_EQ(asc.shot(asc.find("loc-en", "APP_IPHONE_67")->shots[1].id).received, "first image bytes");
    EXPECT_EQ(asc.client.callCount("getAppStoreVersionLocalizations"), 1u);
    EXPECT_EQ(asc.client.callCount("getAppScreenshotSets"), 2u);  // once per group
    // Commits follow the upload order, so index 2 belongs to the empty c.png.
    EXPECT_EQ(asc.client.calls("commitAppScreenshot")[2].arguments["sourceFileChecksum"],
              "d41d8cd98f00b204e9800998ecf8427e");

    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), (Progress{"Loading localizations\u2026", 0, 4}));
    // The count is of files finished before this one starts: 0 for a, 1 for b, 2 for c.
    EXPECT_EQ(progress[1], (Progress{"en-US \u00b7 a.png \u00b7 uploading", 0, 4}));
    EXPECT_EQ(progress[2], (Progress{"en-US \u00b7 b.png \u00b7 uploading", 1, 4}));
    EXPECT_EQ(progress[3], (Progress{"de-DE \u00b7 c.png \u00b7 uploading", 2, 4}));
    // The skipped "ja" item counts as completed too, otherwise the total of 4 would not be
    // reached.
    EXPECT_EQ(progress.back().completed, 4);
    for (const auto& p : progress)
        EXPECT_LE(p.completed, p.total);
}

TEST_F(ScreenshotPusherTest, ReplaceUploadsFirstAndDeletesTheEarlierScreenshotsAfter) {
    asc.addSet("loc-en", "APP_IPHONE_67", {"old1", "old2"});
    // No item names this set, so a replace must leave it alone even though it shares the locale.
    asc.addSet("loc-en", "APP_DESKTOP", {"keep"});
    const auto a = file("a.png", "aaaaaaaaaa");
    const auto summary = pusher.push({item("en-US", "APP_IPHONE_67", a), item("de-DE", "APP_IPHONE_65", a)},
                                     ScreenshotPushMode::replaceSet, asc.client, record);
    // Both deletions come from the first group; the German set is new and has nothing earlier to
    // remove.
    EXPECT_EQ(summary.uploaded, 2);
    EXPECT_EQ(summary.deleted, 2);
    EXPECT_EQ(summary.setsCreated, 1);
    EXPECT_TRUE(summary.warnings.empty()) << summary.warnings[0];
    EXPECT_EQ(ids(*asc.find("loc-en", "APP_IPHONE_67")), std::vector<std::string>{"a.png"});
    EXPECT_EQ(ids(*asc.find("loc-en", "APP_DESKTOP")), std::vector<std::string>{"keep.png"});
    EXPECT_EQ(asc.client.callCount("getAppScreenshots"), 2u);  // the created set is listed too
    // The new screenshot is committed before the first earlier one goes.
    const auto operations = asc.operations();
    // Each search finds the first occurrence, so this compares the earliest commit with the
    // earliest deletion.
    const auto commit = std::find(operations.begin(), operations.end(), "commitAppScreenshot");
    const auto deletion = std::find(operations.begin(), operations.end(), "deleteAppScreenshot");
    EXPECT_LT(commit, deletion);
    EXPECT_EQ(progress[1], (Progress{"en-US \u00b7 a.png \u00b7 uploading", 0, 2}));
    // Cleaning names the set by its display name and does not raise the count, which stays at the
    // one file already uploaded.
    EXPECT_EQ(progress[2], (Progress{"en-US \u00b7 iPhone 6.7\u2033 / 6.9\u2033 \u00b7 cleaning", 1, 2}));
}

// In replace mode one unreadable file stops its whole group before the service is asked for sets,
// so even the readable a.png is not sent.
TEST_F(ScreenshotPusherTest, ReplaceWithAnUnreadableFileDeletesNothing) {
    asc.addSet("loc-en", "APP_IPHONE_67", {"old"});
    const auto a = file("a.png", "aaaa");
    const auto summary = pusher.push(
        {item("en-US", "APP_IPHONE_67", a), item("en-US", "APP_IPHONE_67", temp.path() / "gone.png")},
        ScreenshotPushMode::replaceSet, asc.client, record);
    EXPECT_EQ(summary.uploaded, 0);
    EXPECT_EQ(summary.deleted, 0);
    ASSERT_EQ(summary.failures.size(), 1u);
    // The failure is filed under the group, not under a file, and carries the file error that
    // names gone.png.
    EXPECT_TRUE(summary.failures[0].starts_with("en-US/APP_IPHONE_67: ")) << summary.failures[0];
    EXPECT_NE(summary.failures[0].find("gone.png"), std::string::npos);
    EXPECT_EQ(ids(*asc.find("loc-en", "APP_IPHONE_67")), std::vector<std::string>{"old.png"});
    EXPECT_EQ(asc.client.callCount("getAppScreenshotSets"), 0u);
    // Both files of the abandoned group count as completed, and the failure text itself is the
    // last stage reported.
    EXPECT_EQ(progress.back(), (Progress{summary.failures[0], 2, 2}));
}

TEST_F(ScreenshotPusherTest, AFailedDeletionAfterTheUploadsIsOneFailure) {
    // addSet returns a reference to the service's own set, so the checks after the push see its
    // current contents.
    auto& set = asc.addSet("loc-en", "APP_IPHONE_67", {"old1", "old2"});
    asc.failing.insert("deleteAppScreenshot:old1");
    const auto a = file("a.png", "aaaa");
    // The same path given twice is uploaded twice; items are not merged by file.
    const auto summary = pusher.push({item("en-US", "APP_IPHONE_67", a), item("en-US", "APP_IPHONE_67", a)},
                                     ScreenshotPushMode::replaceSet, asc.client, record);
    // The refused old1 does not stop the loop: old2 is still deleted, giving 1 deletion and 1
    // failure.
    EXPECT_EQ(summary.uploaded, 2);
    EXPECT_EQ(summary.deleted, 1);
    EXPECT_EQ(
        summary.failures,
        std::vector<std::string>{"en-US/APP_IPHONE_67: could not delete the earlier old1.png (old1) \u2014 " +
                                 ASCError::networkFailure("deleteAppScreenshot failed").description()});
    EXPECT_EQ(ids(set), (std::vector<std::string>{"old1.png", "a.png", "a.png"}));
    EXPECT_EQ(progress.back().completed, 2);
}

// A replace whose new screenshots do not all arrive (refused, or stopped while a reservation is
// held) leaves the earlier ones where they were.
TEST_F(ScreenshotPusherTest, AReplaceThatFallsShortKeepsTheEarlierScreenshots) {
    auto& set = asc.addSet("loc-en", "APP_IPHONE_67", {"old1", "old2"});
    const auto a = file("a.png", "aaaa");
    const auto b = file("b.png", "bbbb");
    // Refusing the reservation means b.png never gets a slot, while a.png has already gone
    // through.
    asc.failing.insert("reserveAppScreenshot:b.png");
    auto summary = pusher.push({item("en-US", "APP_IPHONE_67", a), item("en-US", "APP_IPHONE_67", b)},
                               ScreenshotPushMode::replaceSet, asc.client, record);
    // One of two files arrived, so cleaning is skipped entirely and the new a.png stands beside
    // both earlier screenshots.
    EXPECT_EQ(summary.uploaded, 1);
    EXPECT_EQ(summary.deleted, 0);
    EXPECT_EQ(summary.warnings,
              std::vector<std::string>{"en-US/APP_IPHONE_67: 1 of 2 new screenshot(s) did not "
                                       "arrive, so the set keeps its 2 earlier one(s)."});
    EXPECT_EQ(ids(set), (std::vector<std::string>{"old1.png", "old2.png", "a.png"}));
    EXPECT_EQ(asc.client.callCount("deleteAppScreenshot"), 0u);

    // A stop while the first file's bytes are on their way.
    std::stop_source stop;
    // Makes the byte upload end as a cancellation, at the point where the reservation exists but
    // is not yet committed.
    asc.client.enqueueFailure("uploadAppScreenshotBytes", OperationCancelled{});
    // The stop is requested from inside the progress call, so the token is already set when the
    // upload fails.
    ScreenshotPusher::ProgressHandler stopWhileHeld = [&](const Progress& p) {
        if (p.stage.find("uploading") != std::string::npos)
            stop.request_stop();
    };
    summary = pusher.push({item("en-US", "APP_IPHONE_67", a), item("en-US", "APP_IPHONE_67", a)},
                          ScreenshotPushMode::replaceSet, asc.client, stopWhileHeld, stop.get_token());
    // This push starts from the three screenshots the first one left, and must end with the same
    // three.
    EXPECT_EQ(summary.uploaded, 0);
    EXPECT_EQ(summary.deleted, 0);
    EXPECT_EQ(summary.failures.back(), "en-US/APP_IPHONE_67: Cancelled.");
    // The held reservation is deleted again; the earlier screenshots stay.
    EXPECT_EQ(ids(set), (std::vector<std::string>{"old1.png", "old2.png", "a.png"}));
}

TEST_F(ScreenshotPusherTest, AFullSetMakesRoomOneScreenshotAtATime) {
    // The set is filled exactly to its capacity, so not even one new screenshot fits without a
    // deletion.
    asc.setCapacity = 10;
    std::vector<std::string> earlier;
    for (int i = 0; i < 10; ++i)
        earlier.push_back("old" + std::to_string(i));
    auto& set = asc.addSet("loc-en", "APP_IPHONE_67", earlier);
    const auto a = file("a.png", "aaaa");
    const auto b = file("b.png", "bbbb");
    auto summary = pusher.push({item("en-US", "APP_IPHONE_67", a), item("en-US", "APP_IPHONE_67", b)},
                               ScreenshotPushMode::replaceSet, asc.client, record);
    // Two earlier screenshots go to make room, one before each upload, and the remaining eight go
    // in the cleaning afterwards: 2 + 8 = 10.
    EXPECT_EQ(summary.uploaded, 2);
    EXPECT_EQ(summary.deleted, 10);
    EXPECT_EQ(ids(set), (std::vector<std::string>{"a.png", "b.png"}));
    // Room is made from the end of the set, just before each upload that needs it.
    EXPECT_EQ(asc.client.calls("deleteAppScreenshot")[0].arguments["id"], "old9");
    // The first deletion is followed directly by a reservation, so no more than one screenshot is
    // given up before the freed place is used.
    EXPECT_EQ(asc.operations()[3], "deleteAppScreenshot");
    EXPECT_EQ(asc.operations()[4], "reserveAppScreenshot");

    // Room made and the upload refused: the warning names what was given up.
    auto& full = asc.addSet("loc-de", "APP_IPHONE_67", earlier);
    // Failing at the commit, after room was made and the place reserved, is the case where an
    // earlier screenshot is already lost.
    asc.failing.insert("commitAppScreenshot:a.png");
    summary =
        pusher.push({item("de-DE", "APP_IPHONE_67", a)}, ScreenshotPushMode::replaceSet, asc.client, record);
    EXPECT_EQ(summary.uploaded, 0);
    EXPECT_EQ(summary.deleted, 1);
    EXPECT_EQ(summary.warnings,
              std::vector<std::string>{"de-DE/APP_IPHONE_67: 1 of 1 new screenshot(s) did not "
                                       "arrive, so the set keeps its 9 earlier one(s); deleted "
                                       "to make room: old9.png (old9)."});
    // 10 earlier minus old9 leaves 9, which also shows that the refused a.png kept no place in the
    // set.
    EXPECT_EQ(full.shots.size(), 9u);
}

// In append mode failures are kept per file: with six items, four fail for different reasons and
// the other two are still uploaded.
TEST_F(ScreenshotPusherTest, EachFileFailsOnItsOwnAndLeavesNoReservationBehind) {
    const auto a = file("a.png", "aaaa");
    const auto bad = file("bad.png", "bbbbbbb");
    const auto empty = file("noops.png", "cc");
    const auto d = file("d.png", "dddd");
    asc.failing.insert("commitAppScreenshot:bad.png");
    asc.failing.insert("noOperations:noops.png");
    const auto summary = pusher.push(
        {item("en-US", "APP_IPHONE_67", a), item("en-US", "APP_IPHONE_67", temp.path() / "gone.png"),
         item("en-US", "APP_IPHONE_67", bad), item("en-US", "APP_IPHONE_67", empty),
         item("en-US", "APP_IPHONE_67", d), item("", "APP_IPHONE_67", d)},
        ScreenshotPushMode::append, asc.client, record);
    EXPECT_EQ(summary.uploaded, 2);
    ASSERT_EQ(summary.failures.size(), 4u);
    // The item without a locale is last in the input but first in the failures, because it is
    // rejected before the groups are worked through.
    EXPECT_EQ(summary.failures[0], "d.png \u2192 /APP_IPHONE_67: missing locale or display type");
    EXPECT_TRUE(summary.failures[1].starts_with("gone.png \u2192 en-US/APP_IPHONE_67: "))
        << summary.failures[1];
    // Different first and last positions mean the name occurs at least twice: once in the prefix
    // and once in the error text.
    EXPECT_NE(summary.failures[1].find("gone.png"),
              summary.failures[1].rfind("gone.png"));  // the file error names it
    EXPECT_EQ(summary.failures[2], "bad.png \u2192 en-US/APP_IPHONE_67: " +
                                       ASCError::networkFailure("commitAppScreenshot failed").description());
    EXPECT_EQ(
        summary.failures[3],
        "noops.png \u2192 en-US/APP_IPHONE_67: " +
            ASCError::networkFailure("ASC didn't return upload operations for noops.png").description());
    // The earlier file stays committed, the later one is still sent, and no reservation is left over.
    EXPECT_EQ(ids(*asc.find("loc-en", "APP_IPHONE_67")), (std::vector<std::string>{"a.png", "d.png"}));
    // Five items are already counted when d.png starts: the rejected one, a.png and the three
    // failed files.
    EXPECT_EQ(progress.back(), (Progress{"en-US \u00b7 d.png \u00b7 uploading", 5, 6}));  // no final report
}

TEST_F(ScreenshotPusherTest, CancelBetweenGroupsRecordsTheRestWithoutRequests) {
    std::stop_source stop;
    const auto a = file("a.png", "aaaa");
    // Stops at the first upload report, with one more file in the same group and two further
    // groups still to come.
    ScreenshotPusher::ProgressHandler cancelAfterFirst = [&](const Progress& p) {
        progress.push_back(p);
        if (p.stage.find("uploading") != std::string::npos)
            stop.request_stop();
    };
    const auto summary =
        pusher.push({item("en-US", "APP_IPHONE_67", a), item("en-US", "APP_IPHONE_67", a),
                     item("de-DE", "APP_IPHONE_67", a), item("de-DE", "APP_DESKTOP", a)},
                    ScreenshotPushMode::append, asc.client, cancelAfterFirst, stop.get_token());
    // The first file of the first group was under way; the check before the second file stops the group.
    EXPECT_EQ(summary.failures,
              (std::vector<std::string>{"en-US/APP_IPHONE_67: Cancelled.", "de-DE/APP_IPHONE_67: Cancelled.",
                                        "de-DE/APP_DESKTOP: Cancelled."}));
    // Both counts stay at 1 because the later groups are recorded as cancelled without being
    // looked up or created.
    EXPECT_EQ(asc.client.callCount("getAppScreenshotSets"), 1u);
    EXPECT_EQ(asc.client.callCount("createAppScreenshotSet"), 1u);
    EXPECT_EQ(asc.find("loc-de", "APP_IPHONE_67"), nullptr);
}

TEST(ScreenshotChecksumTest, StreamsLargeFilesToTheStandardDigest) {
    testing::TemporaryFolder temp;
    // The length is odd, so reading in blocks of any even size ends with a partial block, which
    // must be hashed at its true length.
    std::string bytes(3 * 1048576 + 17, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 31 + 7);
    const auto path = temp.path() / "big.png";
    std::ofstream(path, std::ios::binary) << bytes;
    // The streamed digest is compared with one taken over the whole buffer in memory.
    EXPECT_EQ(ScreenshotPusher::md5HexChecksum(path), crypto::hexLower(crypto::md5(bytes)));
    // A missing file must throw instead of yielding the digest of no bytes, which an empty file
    // legitimately has.
    EXPECT_THROW(ScreenshotPusher::md5HexChecksum(temp.path() / "missing.png"), files::FileError);
}

}  // namespace
}  // namespace vantrel
