/*
 * Covers how stored version contexts become a summary for each app: which context is the headline,
 * which bucket its state falls in and where the app's folder lies. The first two are checked as
 * plain functions over tables of cases. The index itself reads the contexts files in a rebuild on
 * the task pool and commits the result through the event loop. With a manual pool the tests decide
 * when each rebuild runs, and so can let an older one finish late.
 */
#include <fstream>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardPaths>

#include "Core/Stores/BookmarkResolver.hpp"
#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Foundation/WorkspaceIndex.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using vantrel::testing::ManualTaskPool;
using vantrel::testing::TemporaryHome;
using Bucket = WorkspaceIndex::Bucket;

// The last field depends on the platform alone, so two contexts of one platform differ only in
// class, state and version.
PlatformContext context(ASCPlatform platform, AppStoreVersionStateClass stateClass, std::string state,
                        std::string version = "1.0") {
    return {platform, stateClass, std::move(version), std::move(state),
            "v-" + std::string(rawValue(platform))};
}

const auto iosLive = context(ASCPlatform::iOS, AppStoreVersionStateClass::live, "READY_FOR_SALE");
const auto iosNext = context(ASCPlatform::iOS, AppStoreVersionStateClass::editable, "PREPARE_FOR_SUBMISSION");
const auto macLive = context(ASCPlatform::macOS, AppStoreVersionStateClass::live, "READY_FOR_SALE");
const auto macNext = context(ASCPlatform::macOS, AppStoreVersionStateClass::editable, "WAITING_FOR_REVIEW");

struct HeadlineCase {
    std::vector<PlatformContext> contexts;
    // The picked context as platform and state class joined by a dash, such as "IOS-live"; nullopt
    // when nothing was picked.
    std::optional<std::string> preferred;
    std::optional<PlatformContext> expected;
};

class HeadlineTest : public ::testing::TestWithParam<HeadlineCase> {};

TEST_P(HeadlineTest, AnEditableVersionWinsPreferablyOnThePickedPlatform) {
    EXPECT_EQ(WorkspaceIndex::makeSummary(GetParam().contexts, GetParam().preferred), GetParam().expected);
}

// The editable class outranks the pick, whose platform then only chooses among editable versions.
// In the last case "MAC_OS-live" names the live Mac version, but iosNext and macNext are editable,
// so the Mac one of those wins. With only live versions the pick itself decides, and without a
// match the first in the list does.
INSTANTIATE_TEST_SUITE_P(
    Contexts, HeadlineTest,
    ::testing::Values(HeadlineCase{{}, std::nullopt, std::nullopt},
                      HeadlineCase{
                          {iosLive, macNext}, "IOS-live", macNext},  // editable even on another platform
                      HeadlineCase{{iosLive, macLive}, "MAC_OS-live", macLive},
                      HeadlineCase{{iosLive, macLive}, std::nullopt, iosLive},
                      HeadlineCase{{iosLive, macLive}, "TV_OS-live", iosLive},  // no match: the first
                      HeadlineCase{{iosNext, macLive, macNext}, "MAC_OS-live", macNext}));

struct BucketCase {
    std::string state;
    Bucket expected;
};

class BucketTest : public ::testing::TestWithParam<BucketCase> {};

TEST_P(BucketTest, SortsAHeadlineByItsState) {
    EXPECT_EQ(WorkspaceIndex::bucketFor(GetParam().state), GetParam().expected) << GetParam().state;
}

// A state that is not recognised counts as live: the empty string and the lower-case "in_review"
// both end there, so a misspelt state raises no attention.
INSTANTIATE_TEST_SUITE_P(States, BucketTest,
                         ::testing::Values(BucketCase{"READY_FOR_SALE", Bucket::live},
                                           BucketCase{"PROCESSING_FOR_DISTRIBUTION", Bucket::live},
                                           BucketCase{"PENDING_DEVELOPER_RELEASE", Bucket::attention},
                                           BucketCase{"WAITING_FOR_REVIEW", Bucket::inReview},
                                           BucketCase{"PENDING_CONTRACT", Bucket::inReview},
                                           BucketCase{"REJECTED", Bucket::attention},
                                           BucketCase{"DEVELOPER_REMOVED_FROM_SALE", Bucket::attention},
                                           BucketCase{"IN_REVIEW", Bucket::inReview},
                                           BucketCase{"ACCEPTED", Bucket::inReview},
                                           BucketCase{"PREPARE_FOR_SUBMISSION", Bucket::attention},
                                           BucketCase{"REPLACED_WITH_NEW_VERSION", Bucket::live},
                                           BucketCase{"", Bucket::live},
                                           BucketCase{"in_review", Bucket::live}));  // exact comparison

class WorkspaceIndexTest : public ::testing::Test {
protected:
    TemporaryHome home;
    ManualTaskPool pool;
    // Declared after the pool it is given, so it is built later and destroyed first.
    WorkspaceIndex index{pool};

    fs::path documents() const {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    }
    ManagedApp app(const std::string& id, const std::string& slug) {
        ManagedApp result;
        result.id = id;
        result.slug = slug;
        return result;
    }
    // Writes to the folder an app without a bookmark is looked up in, so the slug given here must
    // match that of the app.
    void saveContexts(const std::string& slug, const std::vector<PlatformContext>& contexts,
                      std::optional<std::string> selected = std::nullopt) {
        ContextsStore(documents() / "Pondrel" / slug).save(contexts, selected);
    }
    // Both steps after the rebuild are needed: runAll does the reading, and the events bring its
    // result to the index.
    void rebuildAndDeliver(const std::vector<ManagedApp>& apps) {
        index.rebuild(apps);
        pool.runAll();
        QCoreApplication::processEvents();
    }
};

TEST_F(WorkspaceIndexTest, SummarisesEachAppAndCountsTheOnesThatNeedAttention) {
    // The live version is picked, but the editable one becomes the headline below.
    saveContexts("pebble", {iosLive, iosNext}, "IOS-live");
    saveContexts("quill", {macNext});
    const auto pebble = app("00000000-0000-4000-8000-000000000001", "pebble");
    const auto quill = app("00000000-0000-4000-8000-000000000002", "quill");
    // Has no contexts saved, so it stands for an app that was never pulled.
    const auto fresh = app("00000000-0000-4000-8000-000000000003", "fresh");
    EXPECT_EQ(index.summary(pebble).bucket(), Bucket::notPulled) << "before the first rebuild";

    QSignalSpy summaries(&index, &WorkspaceIndex::summariesChanged);
    QSignalSpy attention(&index, &WorkspaceIndex::attentionCountChanged);
    rebuildAndDeliver({pebble, quill, fresh});
    EXPECT_EQ(index.summary(pebble).headline, iosNext);
    EXPECT_EQ(index.summary(pebble).contexts.size(), 2u);
    EXPECT_TRUE(index.summary(pebble).lastUpdated);
    EXPECT_EQ(index.summary(quill).bucket(), Bucket::inReview);
    EXPECT_EQ(index.summary(fresh).bucket(), Bucket::notPulled);
    EXPECT_FALSE(index.summary(fresh).lastUpdated);
    // Only pebble counts: its headline is in PREPARE_FOR_SUBMISSION. Quill is waiting for review
    // and fresh has no headline.
    EXPECT_EQ(index.attentionCount(), 1);
    EXPECT_EQ(summaries.count(), 1);
    EXPECT_EQ(attention.count(), 1);

    // The files and apps are the same, so the rebuild runs but its result equals the one held.
    rebuildAndDeliver({pebble, quill, fresh});
    EXPECT_EQ(summaries.count(), 1) << "an equal commit signalled";
    EXPECT_EQ(attention.count(), 1);

    // Apps that are no longer listed lose their summaries, and the count falls from 1 to 0.
    rebuildAndDeliver({});
    EXPECT_TRUE(index.summaries().empty());
    EXPECT_EQ(index.attentionCount(), 0);
}

TEST_F(WorkspaceIndexTest, DropsTheResultOfARebuildThatALaterOneOvertook) {
    saveContexts("pebble", {iosLive});
    const auto pebble = app("00000000-0000-4000-8000-000000000001", "pebble");
    index.rebuild({pebble});  // the older rebuild: it would list pebble
    index.rebuild({});        // the newer one: no apps
    pool.runNext();           // the newer one finishes first...
    pool.runNext();           // ...then the old one, late
    // Makes sure both rebuilds really ran; if the old one were still queued, the check below would
    // pass without testing anything.
    ASSERT_TRUE(pool.queued() == 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(index.summaries().empty()) << "a stale rebuild replaced a newer result";
}

TEST_F(WorkspaceIndexTest, FindsTheFolderByBookmarkOrNameAndNeverReHomesAnApp) {
    const fs::path chosen = home.home() / "Elsewhere";
    // The folder must exist before its bookmark is made, and lies outside the default place so the
    // two results cannot be confused.
    fs::create_directories(chosen);
    const std::string bookmark = BookmarkResolver::makeBookmark(chosen);
    EXPECT_EQ(WorkspaceIndex::metadataFolderURL("pebble", bookmark), chosen);
    EXPECT_EQ(WorkspaceIndex::metadataFolderURL("pebble", ""), documents() / "Pondrel" / "pebble");
    // The name is used as it stands: a leading space is kept, not trimmed, so it leads to a
    // different folder.
    EXPECT_EQ(WorkspaceIndex::metadataFolderURL(" pebble", ""), documents() / "Pondrel" / " pebble");

    fs::remove_all(chosen);  // an unmounted drive: its bookmark no longer resolves
    // No folder rather than the default one. Falling back to the default would quietly move the
    // app's data to another place.
    EXPECT_EQ(WorkspaceIndex::metadataFolderURL("pebble", bookmark), std::nullopt);
    EXPECT_EQ(WorkspaceIndex::metadataFolderURL("pebble", "not a bookmark"), std::nullopt);
    // Names that are blank, are "." or "..", or hold a separator are refused, since joined to the
    // base path they would lead to the base itself, its parent or a nested folder.
    for (const std::string name : {"", " \t ", "..", "a/b", "."})
        EXPECT_EQ(WorkspaceIndex::metadataFolderURL(name, ""), std::nullopt) << '"' << name << '"';
}

TEST_F(WorkspaceIndexTest, AnUnreadableContextsFileGivesTheEmptySummary) {
    const fs::path file = documents() / "Pondrel" / "pebble" / ".pondrel" / "contexts.json";
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the broken text is in the
    // file before the rebuild reads it.
    std::ofstream(file) << "{ broken";
    const auto pebble = app("00000000-0000-4000-8000-000000000001", "pebble");
    rebuildAndDeliver({pebble});
    // Needed because an unknown app also reads as notPulled: only the entry itself shows that the
    // app was visited and its failed read did not drop it.
    ASSERT_EQ(index.summaries().count(pebble.id), 1u);
    EXPECT_EQ(index.summary(pebble).bucket(), Bucket::notPulled);
}

}  // namespace
}  // namespace vantrel::app
