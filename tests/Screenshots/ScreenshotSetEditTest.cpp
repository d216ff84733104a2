/*
 * Runs ScreenshotPusher::applyEdits against a simulated screenshot service and checks the summary,
 * the requests sent and the progress reported. An edit names a locale and display type, the shots
 * to delete, the files to upload and the wanted order; deletions come first, then uploads, then
 * one reorder of what is left. The fixture's service holds the localizations and sets, and fails
 * the calls listed in its failing member as "call:id". Failed steps are collected in the summary
 * while the remaining work goes on.
 */
#include "Core/Screenshots/ScreenshotSetEdit.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "Core/Client/ASCError.hpp"
#include "Core/Screenshots/ScreenshotPusher.hpp"
#include "tests/support/ScreenshotService.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Progress = ScreenshotPusher::PushProgress;
using Asc = ScreenshotSetEdit::AscToken;
using Local = ScreenshotSetEdit::LocalToken;

class ScreenshotSetEditTest : public ::testing::Test {
protected:
    testing::TemporaryFolder temp;
    testing::ScreenshotService asc;
    std::vector<Progress> progress;
    ScreenshotPusher::ProgressHandler record = [this](const Progress& p) { progress.push_back(p); };

    // Gives a new pusher on each call, so a second applyEdits in one test starts without state
    // from the first.
    ScreenshotPusher pusher() const {
        PlatformContext context;
        context.appStoreState = "METADATA_REJECTED";
        context.versionId = "ver-1";
        return ScreenshotPusher(context, "app-1");
    }
    // The one localization known to the service; an edit for another locale finds nothing to work
    // on.
    void SetUp() override { asc.localizations = {{"loc-en", "en-US"}}; }
    // The name is part of the content, so files with different names also differ in checksum.
    fs::path file(const std::string& name) {
        const auto path = temp.path() / name;
        std::ofstream(path, std::ios::binary) << "bytes of " << name;
        return path;
    }
    std::vector<std::string> shotIds(const std::string& displayType) {
        std::vector<std::string> out;
        // The set must already exist, since the result of find is used unchecked. Ids of uploaded
        // shots are made by the service and can be learned only by reading them back here.
        for (const auto& shot : asc.find("loc-en", displayType)->shots)
            out.push_back(shot.id);
        return out;
    }
};

// With nothing to delete, upload or order, not even the localizations are requested.
TEST_F(ScreenshotSetEditTest, EmptyEditsDoNothing) {
    EXPECT_EQ(
        pusher().applyEdits({ScreenshotSetEdit{"en-US", "APP_IPHONE_67", {}, {}, {}}}, asc.client, record),
        ScreenshotPushSummary{});
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(asc.client.calls().empty());
}

TEST_F(ScreenshotSetEditTest, DeletesUploadsThenOrdersWhatIsLeft) {
    asc.addSet("loc-en", "APP_IPHONE_67", {"a", "b", "c"});
    asc.failing.insert("deleteAppScreenshot:b");
    const auto x = file("x.png");
    // Never written to disk, so its upload fails while the ones around it go through.
    const auto gone = temp.path() / "gone.png";
    // Of the five order tokens two survive: gone.png failed to upload, b is marked for deletion
    // and other.png was not among the uploads. That leaves the new shot for x, then c.
    ScreenshotSetEdit edit{"en-US",
                           "APP_IPHONE_67",
                           {"a", "b"},
                           {x, gone, x},
                           {Local{gone}, Asc{"b"}, Local{x}, Asc{"c"}, Local{temp.path() / "other.png"}}};
    // There is no desktop set yet, so this edit accounts for the one set created. Its id "zzz" is
    // sent on as given, though no shot has it.
    ScreenshotSetEdit orderOnly{"en-US", "APP_DESKTOP", {}, {}, {Asc{"zzz"}}};
    // Without a "ja" localization this edit ends in a warning; its deletion counts neither as done
    // nor as failed.
    ScreenshotSetEdit missing{"ja", "APP_IPHONE_67", {"q"}, {}, {}};
    const auto summary = pusher().applyEdits({edit, orderOnly, missing}, asc.client, record);

    EXPECT_EQ(summary.deleted, 1);
    EXPECT_EQ(summary.uploaded, 2);  // x is listed twice and uploaded twice
    EXPECT_EQ(summary.setsCreated, 1);
    EXPECT_EQ(summary.successfullyUploadedLocalURLs, (std::vector<fs::path>{x, x}));
    // Each upload names the checksum it was committed with, the one its file's bytes give.
    const auto checksum = ScreenshotPusher::md5HexChecksum(x);
    EXPECT_EQ(summary.uploadedLocalFiles,
              (std::vector<ScreenshotPushSummary::UploadedFile>{{x, checksum}, {x, checksum}}));
    for (const auto& commit : asc.client.calls("commitAppScreenshot"))
        EXPECT_EQ(commit.arguments["sourceFileChecksum"], checksum);
    // Listed in the order the steps ran: the deletion first, then the upload.
    ASSERT_EQ(summary.failures.size(), 2u);
    EXPECT_EQ(summary.failures[0], "en-US/APP_IPHONE_67 delete b: " +
                                       ASCError::networkFailure("deleteAppScreenshot failed").description());
    EXPECT_TRUE(summary.failures[1].starts_with("gone.png \u2192 en-US/APP_IPHONE_67: "))
        << summary.failures[1];
    EXPECT_EQ(
        summary.warnings,
        std::vector<std::string>{"ja: no localization on ASC \u2014 create the locale first via Metadata."});

    // b is dropped from the order although its deletion failed; the second upload of x wins its slot.
    const auto reorders = asc.client.calls("reorderAppScreenshots");
    ASSERT_EQ(reorders.size(), 2u);
    const auto newX = shotIds("APP_IPHONE_67")[0];
    EXPECT_EQ(reorders[0].arguments["screenshotIds"], (JSON{newX, "c"}));
    EXPECT_EQ(reorders[1].arguments["screenshotIds"], (JSON{"zzz"}));
    // After the reorder the service's set lists just the ids that were sent, so b and the first
    // copy of x are no longer in it.
    EXPECT_EQ(shotIds("APP_IPHONE_67"), (std::vector<std::string>{newX, "c"}));

    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress[0], (Progress{"Loading localizations\u2026", 0, 3}));  // edits
    // The total matches the steps of all edits: 2 deletions and 3 uploads here, plus 1 deletion
    // for "ja".
    EXPECT_EQ(progress[1],
              (Progress{"en-US \u00b7 iPhone 6.7\u2033 / 6.9\u2033 \u00b7 removing existing", 0, 6}));
    // Four steps lie behind the second upload of x: two deletions, the first x and gone.png.
    // Failed steps advance the count too, and the reorders report no progress of their own.
    EXPECT_EQ(progress.back(), (Progress{"en-US \u00b7 x.png \u00b7 uploading", 4, 6}));
}

TEST_F(ScreenshotSetEditTest, ReorderFailureIsOneFailedReorderAndEmptyOrdersSendNothing) {
    auto& set = asc.addSet("loc-en", "APP_IPHONE_67", {"a"});
    asc.failing.insert("reorderAppScreenshots:" + set.id);
    const auto summary =
        pusher().applyEdits({ScreenshotSetEdit{"en-US", "APP_IPHONE_67", {}, {}, {Asc{"a"}}},
                             ScreenshotSetEdit{"en-US", "APP_IPHONE_67", {"a"}, {}, {Asc{"a"}}}},
                            asc.client, record);
    // The one request comes from the first edit. In the second, a is deleted, which empties the
    // order, and an empty order is not sent.
    EXPECT_EQ(asc.client.callCount("reorderAppScreenshots"), 1u);
    EXPECT_EQ(summary.deleted, 1);
    ASSERT_EQ(summary.failedReorders.size(), 1u);
    EXPECT_EQ(summary.failedReorders[0].locale, "en-US");
    EXPECT_EQ(summary.failedReorders[0].displayType, "APP_IPHONE_67");
    EXPECT_EQ(summary.failedReorders[0].message,
              "en-US/APP_IPHONE_67: reorder failed \u2014 " +
                  ASCError::networkFailure("reorderAppScreenshots failed").description());
    // Counted once: neither a warning nor a failure besides.
    EXPECT_TRUE(summary.warnings.empty());
    EXPECT_TRUE(summary.failures.empty());
}

TEST_F(ScreenshotSetEditTest, SetFailureAndCancellationAbandonTheEdit) {
    asc.failing.insert("getAppScreenshotSets:loc-en");
    std::stop_source stop;
    // Asks for the stop on the first progress report, which comes while localizations are being
    // loaded and before any set is requested.
    ScreenshotPusher::ProgressHandler cancel = [&](const Progress& p) {
        progress.push_back(p);
        stop.request_stop();
    };
    const auto summary = pusher().applyEdits({ScreenshotSetEdit{"en-US", "APP_IPHONE_67", {"a"}, {}, {}},
                                              ScreenshotSetEdit{"en-US", "APP_DESKTOP", {"b"}, {}, {}}},
                                             asc.client, cancel, stop.get_token());
    // Cancellation is not thrown to the caller; each edit that could not run gets its own failure
    // line.
    EXPECT_EQ(summary.failures,
              (std::vector<std::string>{"en-US/APP_IPHONE_67: Cancelled.", "en-US/APP_DESKTOP: Cancelled."}));
    EXPECT_EQ(asc.client.callCount("getAppScreenshotSets"), 0u);

    // Resets the recorded calls so that the count at the end belongs to the second run alone.
    asc.client.clearCalls();
    // No stop token this time, so the prepared failure of the set listing is reached. Without the
    // list of sets the edit is given up before its deletion.
    const auto failed =
        pusher().applyEdits({ScreenshotSetEdit{"en-US", "APP_IPHONE_67", {"a"}, {}, {}}}, asc.client, record);
    EXPECT_EQ(failed.failures, std::vector<std::string>{
                                   "en-US/APP_IPHONE_67: " +
                                   ASCError::networkFailure("getAppScreenshotSets failed").description()});
    EXPECT_EQ(asc.client.callCount("deleteAppScreenshot"), 0u);
}

}  // namespace
}  // namespace vantrel
