/*
 * Checks how SidebarModel turns apps, their index summaries and the current selection into the
 * sidebar's groups, row texts, removal question and delete target. The grouping test saves
 * contexts to disk and lets a WorkspaceIndex read them. The row tests pass summaries built by hand
 * through the helpers below, so they need neither files nor a pool. The remaining tests compare
 * fixed wording and look up the selected app in a list.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Shell/SidebarModel.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using Bucket = WorkspaceIndex::Bucket;
using vantrel::testing::ManualTaskPool;
using vantrel::testing::TemporaryHome;

// Makes an app whose id, slug and bundle id all follow from n. Only a single digit keeps the id
// well formed: it fills the twelfth place of the last UUID group, and 10 would make that group
// thirteen characters long.
ManagedApp app(int n, const std::string& name) {
    ManagedApp result;
    result.id = "00000000-0000-4000-8000-00000000000" + std::to_string(n);
    result.slug = "app" + std::to_string(n);
    result.displayName = name;
    result.bundleId = "com.example.app" + std::to_string(n);
    return result;
}

// Only the headline matters to the row functions under test, so the other fields get fixed or
// empty values.
WorkspaceIndex::Summary summary(std::optional<PlatformContext> headline) {
    return {"id", std::move(headline), {}, std::nullopt};
}

// Takes the state before the version, while PlatformContext is filled with the version first. Both
// are strings, so a swap would still compile.
PlatformContext headline(ASCPlatform platform, AppStoreVersionStateClass stateClass, std::string state,
                         std::string version) {
    return {platform, stateClass, std::move(version), std::move(state), "v"};
}

TEST(SidebarModelTest, GroupsOnlyFilledBucketsInBucketOrderKeepingTheAppsOrder) {
    TemporaryHome home;
    ManualTaskPool pool;
    WorkspaceIndex index(pool);
    const fs::path documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    // Alpha and Gamma get a saved context below, Beta and Delta none. The two kinds alternate, so
    // a grouping that lost the order of the list would show.
    const std::vector<ManagedApp> apps{app(1, "Alpha"), app(2, "Beta"), app(3, "Gamma"), app(4, "Delta")};
    ContextsStore(documents / "Pondrel" / "app1")
        .save({headline(ASCPlatform::iOS, AppStoreVersionStateClass::live, "READY_FOR_SALE", "1.0")},
              std::nullopt);
    ContextsStore(documents / "Pondrel" / "app3")
        .save({headline(ASCPlatform::iOS, AppStoreVersionStateClass::live, "READY_FOR_SALE", "2.0")},
              std::nullopt);
    index.rebuild(apps);
    // The rebuild works on the pool and its result arrives through the event loop, so both have to
    // run before the groups are formed.
    pool.runAll();
    QCoreApplication::processEvents();

    const auto groups = SidebarModel::groups(apps, index);
    // Two groups and not one for each bucket: nothing falls under attention or review, and empty
    // buckets get no section.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].bucket, Bucket::live);
    EXPECT_EQ(groups[0].apps, (std::vector<ManagedApp>{apps[0], apps[2]}));
    // An app without a saved context counts as not pulled.
    EXPECT_EQ(groups[1].bucket, Bucket::notPulled);
    EXPECT_EQ(groups[1].apps, (std::vector<ManagedApp>{apps[1], apps[3]}));
    EXPECT_TRUE(SidebarModel::groups({}, index).empty());
}

TEST(SidebarModelTest, SectionTitlesAndCounts) {
    EXPECT_EQ(SidebarModel::sectionTitle(Bucket::attention), "Needs attention");
    EXPECT_EQ(SidebarModel::sectionTitle(Bucket::inReview), "With Apple");
    EXPECT_EQ(SidebarModel::sectionTitle(Bucket::live), "Live");
    EXPECT_EQ(SidebarModel::sectionTitle(Bucket::notPulled), "Not pulled yet");
    // Only one is singular; zero takes the plural like the rest.
    EXPECT_EQ(SidebarModel::appCountText(0), "0 apps");
    EXPECT_EQ(SidebarModel::appCountText(1), "1 app");
    EXPECT_EQ(SidebarModel::appCountText(7), "7 apps");
}

// One summary headline and what its row must show. An empty toneState means the neutral look, and
// an empty version means that no version text is shown.
struct RowCase {
    std::optional<PlatformContext> headline;
    std::optional<std::string> toneState;
    std::optional<QString> version;
    QString tooltip;
};

class SidebarRowTest : public ::testing::TestWithParam<RowCase> {};

// The app is the same in all rows, so differences in the results come from the headline alone. Its
// bundle id appears in the tooltip only when there is no headline.
TEST_P(SidebarRowTest, ShowsTheHeadlinesToneVersionAndTooltip) {
    const auto& c = GetParam();
    const auto s = summary(c.headline);
    EXPECT_EQ(SidebarModel::toneState(s), c.toneState);
    EXPECT_EQ(SidebarModel::versionText(s), c.version);
    EXPECT_EQ(SidebarModel::rowTooltip(app(1, "Alpha"), s), c.tooltip);
}

using SC = AppStoreVersionStateClass;
// The tone passes on the raw state, whereas the tooltip words it: WAITING_FOR_REVIEW reads
// "Waiting for Review". PREPARE_FOR_SUBMISSION has a version but no tone. In the last case the
// version is an empty string, for which versionText gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, SidebarRowTest,
    ::testing::Values(RowCase{std::nullopt, std::nullopt, std::nullopt, "com.example.app1 — not pulled yet"},
                      RowCase{headline(ASCPlatform::iOS, SC::editable, "WAITING_FOR_REVIEW", "2.1"),
                              "WAITING_FOR_REVIEW", "2.1", "iOS Waiting for Review · v2.1"},
                      RowCase{headline(ASCPlatform::macOS, SC::editable, "PREPARE_FOR_SUBMISSION", "3.0"),
                              std::nullopt, "3.0", "macOS Next version · v3.0"},
                      // The developer's withdrawal is neutral beside Apple's red rejection.
                      RowCase{headline(ASCPlatform::iOS, SC::editable, "DEVELOPER_REJECTED", "2.0"),
                              std::nullopt, "2.0", "iOS Removed from review · v2.0"},
                      RowCase{headline(ASCPlatform::iOS, SC::editable, "REJECTED", "2.0"), "REJECTED", "2.0",
                              "iOS Rejected · v2.0"},
                      RowCase{headline(ASCPlatform::visionOS, SC::live, "READY_FOR_SALE", ""),
                              "READY_FOR_SALE", std::nullopt, "visionOS Live · v"}));

TEST(SidebarModelTest, TheDeleteCommandActsOnlyOnAStoredSelectedApp) {
    const std::vector<ManagedApp> apps{app(1, "Alpha"), app(2, "Beta")};
    // The target is found by looking up the selected id in the list. Home, no selection and an id
    // no longer listed therefore all give nothing, and the command has no app to act on.
    EXPECT_EQ(SidebarModel::deletionTarget(SidebarSelection::app(apps[1].id), apps), apps[1]);
    EXPECT_EQ(SidebarModel::deletionTarget(SidebarSelection::home(), apps), std::nullopt);
    EXPECT_EQ(SidebarModel::deletionTarget(std::nullopt, apps), std::nullopt);
    EXPECT_EQ(SidebarModel::deletionTarget(SidebarSelection::app("gone"), apps), std::nullopt);
}

TEST(SidebarModelTest, TheRemovalQuestionNamesTheAppAndTheRealDocumentsFolder) {
    EXPECT_EQ(SidebarModel::removalTitle(app(1, "Alpha")), "Remove \"Alpha\"?");
    // The folder is taken as given and followed by "/Pondrel/", so the message names a localised
    // Documents folder correctly and the path need not exist here.
    EXPECT_EQ(SidebarModel::removalMessage("/home/kim/Dokumente"),
              "Vantrel will stop tracking this app — the local metadata files in "
              "/home/kim/Dokumente/Pondrel/ stay on "
              "disk so you can re-import them later. Tracked keywords, push history and review snapshots for "
              "this app "
              "are deleted.");
    EXPECT_EQ(SidebarModel::importTooltip(), "Import from App Store Connect or add manually (Ctrl+N)");
}

}  // namespace
}  // namespace vantrel::app
