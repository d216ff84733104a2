/*
 * Checks the editor's model of screenshot sets, built from a pulled catalog and the files in a
 * metadata folder, without any server. The catalog and files have to be in place before the state
 * is constructed or reloaded, since that is when it reads them. Toggles, moves and staged
 * deletions change the arrangement in memory, and the tests read it back as groups, as pending
 * changes or as the edits a push would apply. Imports and trashing act on the disk at once.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Vantrel/Screenshots/ScreenshotEditState.hpp"
#include "tests/support/FakeScreenshotsController.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using testing::FakeScreenshotsController;

const GroupKey iphone{"en-US", "APP_IPHONE_67"};

ScreenshotsCatalog catalogWith(const std::string& locale, const std::string& displayType, int count) {
    ScreenshotsCatalog catalog;
    auto& entries = catalog.sets[locale][displayType];
    for (int index = 0; index < count; ++index) {
        ScreenshotsCatalog::Entry entry;
        // One letter per entry, so 12 entries are A to L and K is the eleventh; past 26 the ids
        // would leave the alphabet.
        entry.id = std::string(1, char('A' + index));
        entry.fileName = entry.id + ".png";
        entry.displayOrder = index;
        entries.push_back(entry);
    }
    return catalog;
}

void writeFile(const fs::path& file, const std::string& bytes = "png") {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << bytes;
}

std::vector<std::string> ids(const ScreenshotGroupState& group) {
    std::vector<std::string> out;
    for (const auto& candidate : group.candidates)
        out.push_back(candidate.id);
    return out;
}

class ScreenshotEditStateTest : public ::testing::Test {
protected:
    testing::TemporaryHome home;
    testing::TemporaryFolder metadata;
    FakeScreenshotsController controller;

    void SetUp() override { controller.folder = metadata.path(); }
    fs::path generated(const std::string& design, const std::string& device, const std::string& locale) {
        return metadata.path() / "screenshots" / "generated" / design / device / (locale + ".png");
    }
};

TEST_F(ScreenshotEditStateTest, CatalogSetsStartChosenUpToTenWithLocalFilesAfterThemUnchosen) {
    controller.catalog = catalogWith("en-US", "APP_IPHONE_67", 12);
    controller.catalog->sets["de-DE"]["APP_IPHONE_67"];
    writeFile(generated("Hero", "iphone-69", "en-US"));
    ScreenshotEditState state(controller);

    EXPECT_EQ(state.locales(), (std::vector<std::string>{"en-US", "de-DE"}));
    const auto* group = state.group(iphone);
    ASSERT_TRUE(group);
    // 12 from the catalog plus the Hero file. Ten start chosen, A to J; K, L and the file do not,
    // and that start counts as unchanged.
    ASSERT_EQ(group->candidates.size(), 13u);
    EXPECT_EQ(group->selectedIds.size(), 10u);
    EXPECT_EQ(group->candidates.back().local()->designName, "Hero");
    EXPECT_FALSE(group->isSelected(group->candidates.back().id));
    EXPECT_FALSE(state.hasPendingChanges());
    ASSERT_TRUE(state.group({"de-DE", "APP_IPHONE_67"}));  // an empty set still shows

    // The eleventh is refused; toggling one off and on again leaves nothing pending.
    state.toggle(iphone, "asc:K");
    // Still A to J: with ten chosen, toggling K on does nothing. Taking A off first makes room for
    // putting it back.
    EXPECT_EQ(state.group(iphone)->selectedIds.size(), 10u);
    state.toggle(iphone, "asc:A");
    EXPECT_TRUE(state.hasPendingChanges());
    state.toggle(iphone, "asc:A");
    EXPECT_FALSE(state.hasPendingChanges());
}

TEST_F(ScreenshotEditStateTest, MovesLandAfterATargetBelowAndBeforeATargetAbove) {
    struct Case {
        std::string source, target;
        std::vector<std::string> order;
    };
    // The direction decides the side: A onto C moves down and lands after C, D onto B moves up and
    // lands before B. Dropping onto itself or onto an unknown id such as asc:Z changes nothing.
    const std::vector<Case> cases = {
        {"asc:A", "asc:C", {"asc:B", "asc:C", "asc:A", "asc:D"}},
        {"asc:D", "asc:B", {"asc:A", "asc:D", "asc:B", "asc:C"}},
        {"asc:B", "asc:A", {"asc:B", "asc:A", "asc:C", "asc:D"}},
        {"asc:A", "asc:B", {"asc:B", "asc:A", "asc:C", "asc:D"}},
        {"asc:A", "asc:A", {"asc:A", "asc:B", "asc:C", "asc:D"}},
        {"asc:A", "asc:Z", {"asc:A", "asc:B", "asc:C", "asc:D"}},
    };
    controller.catalog = catalogWith("en-US", "APP_IPHONE_67", 4);
    for (const auto& test : cases) {
        // A fresh state per case, or the moves would add up.
        ScreenshotEditState state(controller);
        state.move(iphone, test.source, test.target);
        EXPECT_EQ(ids(*state.group(iphone)), test.order) << test.source << " onto " << test.target;
    }
}

TEST_F(ScreenshotEditStateTest, EditsReplaceTheSetWithTheChosenOrder) {
    controller.catalog = catalogWith("en-US", "APP_IPHONE_67", 2);
    writeFile(metadata.path() / "screenshots" / "manual" / "en-US" / "APP_IPHONE_67" / "extra.png");
    ScreenshotEditState state(controller);
    EXPECT_TRUE(state.makeEdits(ScreenshotPushMode::replaceSet).empty());

    // A reorder alone is an edit with nothing to delete or upload.
    state.move(iphone, "asc:A", "asc:B");
    auto edits = state.makeEdits(ScreenshotPushMode::replaceSet);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_TRUE(edits[0].ascIdsToDelete.empty());
    EXPECT_TRUE(edits[0].localsToUpload.empty());
    EXPECT_EQ(edits[0].finalOrder, (std::vector<ScreenshotSetEdit::OrderToken>{
                                       ScreenshotSetEdit::AscToken{"B"}, ScreenshotSetEdit::AscToken{"A"}}));
    // Append ignores a new order of existing screenshots, so with no file chosen there is nothing
    // to do.
    EXPECT_TRUE(state.makeEdits(ScreenshotPushMode::append).empty());

    // Append puts a chosen file after every existing screenshot.
    const std::string local = state.group(iphone)->candidates.back().id;
    state.toggle(iphone, local);
    const fs::path file = state.group(iphone)->candidates.back().local()->url;
    edits = state.makeEdits(ScreenshotPushMode::append);
    ASSERT_EQ(edits.size(), 1u);
    // A, B is the catalog's order, although the state now shows B, A.
    EXPECT_EQ(edits[0].finalOrder, (std::vector<ScreenshotSetEdit::OrderToken>{
                                       ScreenshotSetEdit::AscToken{"A"}, ScreenshotSetEdit::AscToken{"B"},
                                       ScreenshotSetEdit::LocalToken{file}}));

    // Staging the last screenshots for deletion leaves an empty final order.
    ScreenshotEditState single(controller);
    // A new state knows nothing of the move and toggle above. extra.png is a candidate here too
    // but is not chosen, so it stays out of the final order.
    single.stageASCDelete(iphone, "asc:A");
    single.stageASCDelete(iphone, "asc:B");
    edits = single.makeEdits(ScreenshotPushMode::replaceSet);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].ascIdsToDelete, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(edits[0].finalOrder.empty());
    ASSERT_TRUE(single.group(iphone));
}

TEST_F(ScreenshotEditStateTest, ImportsCopyBesideExistingNamesAndRefuseUnsafeSets) {
    testing::TemporaryFolder sources;
    const fs::path shot = sources.path() / "shot.png";
    const fs::path bare = sources.path() / "bare";
    writeFile(shot);
    writeFile(bare);
    ScreenshotEditState state(controller);
    // The return value lists the files that failed: none here, and only gone.png in the next call,
    // where the other two are still copied.
    EXPECT_TRUE(state.importFiles({shot}, "en-US", "APP_IPHONE_67").empty());
    EXPECT_TRUE(
        state.importFiles({shot, bare, sources.path() / "gone.png"}, "en-US", "APP_IPHONE_67").size() == 1);
    const fs::path set = metadata.path() / "screenshots" / "manual" / "en-US" / "APP_IPHONE_67";
    EXPECT_TRUE(fs::exists(set / "shot.png"));
    // The second import of shot.png takes another name instead of overwriting the first; bare
    // gains the extension .png.
    EXPECT_TRUE(fs::exists(set / "shot-2.png"));
    EXPECT_TRUE(fs::exists(set / "bare.png"));
    ASSERT_TRUE(state.group(iphone));
    EXPECT_EQ(state.group(iphone)->candidates.size(), 3u);
    EXPECT_EQ(state.group(iphone)->candidates.front().local()->designName, "Manual");

    // Locale and display type become folder names, so values that climb out of their place with ..
    // are refused.
    EXPECT_THROW(state.importFiles({shot}, "../x", "APP_IPHONE_67"), ScreenshotEditState::ImportError);
    EXPECT_THROW(state.importFiles({shot}, "en-US", "../APP"), ScreenshotEditState::ImportError);
    // Where manual/../x would have ended up.
    EXPECT_FALSE(fs::exists(metadata.path() / "screenshots" / "x"));
    // Without a metadata folder there is nowhere to copy to: an exception, not a list of failed
    // files.
    controller.folder.reset();
    EXPECT_THROW(state.importFiles({shot}, "en-US", "APP_IPHONE_67"), ScreenshotEditState::ImportError);
}

TEST_F(ScreenshotEditStateTest, TrashingTheLastLocalFileRemovesItsSetButKeepsCatalogSets) {
    writeFile(generated("Hero", "iphone-69", "en-US"));
    ScreenshotEditState state(controller);
    const std::string id = state.group(iphone)->candidates.front().id;
    EXPECT_TRUE(state.trashLocal(iphone, id));
    // No file is left and no catalog set stands behind it, so the whole group goes.
    EXPECT_FALSE(state.group(iphone));
    EXPECT_FALSE(fs::exists(generated("Hero", "iphone-69", "en-US")));
    EXPECT_FALSE(fs::is_empty(home.dataHome() / "Trash" / "files"));

    controller.catalog = catalogWith("en-US", "APP_IPHONE_67", 1);
    ScreenshotEditState withCatalog(controller);
    withCatalog.stageASCDelete(iphone, "asc:A");
    // The group has no candidates left, but its catalog set keeps it.
    EXPECT_TRUE(withCatalog.group(iphone));
    // Only local files can be trashed; a catalog id is refused with false.
    EXPECT_FALSE(withCatalog.trashLocal(iphone, "asc:A"));
}

TEST_F(ScreenshotEditStateTest, ASideReloadKeepsTheUnpushedArrangement) {
    controller.catalog = catalogWith("en-US", "APP_IPHONE_67", 3);
    ScreenshotEditState state(controller);
    // Step by step: C, A, B after the move, then B unchosen, then C, B once A is staged for
    // deletion.
    state.move(iphone, "asc:C", "asc:A");
    state.toggle(iphone, "asc:B");
    state.stageASCDelete(iphone, "asc:A");
    writeFile(generated("Hero", "iphone-69", "en-US"));

    state.reloadKeepingArrangement();
    const auto* group = state.group(iphone);
    // C and B as arranged, plus the new file at the end, unchosen. The staged A does not come
    // back.
    ASSERT_EQ(group->candidates.size(), 3u);
    EXPECT_EQ(group->candidates[0].id, "asc:C");
    EXPECT_EQ(group->candidates[1].id, "asc:B");
    EXPECT_TRUE(group->candidates[2].local());
    EXPECT_EQ(group->selectedIds, (std::set<std::string>{"asc:C"}));

    state.reload();
    // A full reload drops the edits: A, B, C and the file.
    EXPECT_EQ(state.group(iphone)->candidates.size(), 4u);
    EXPECT_FALSE(state.hasPendingChanges());
}

TEST_F(ScreenshotEditStateTest, LocalFilesFollowThePlatformAndEnglishLeads) {
    controller.context = PlatformContext{ASCPlatform::macOS, AppStoreVersionStateClass::editable, "1.0",
                                         "PREPARE_FOR_SUBMISSION", "v"};
    // Neither path names a device or display type; for macOS both land in APP_DESKTOP.
    writeFile(metadata.path() / "screenshots" / "manual" / "de-DE" / "loose.png");
    writeFile(metadata.path() / "screenshots" / "generated" / "Hero" / "en-US.png");
    ScreenshotEditState state(controller);
    EXPECT_EQ(state.locales(), (std::vector<std::string>{"en-US", "de-DE"}));
    EXPECT_EQ(state.displayTypes("de-DE"), (std::vector<std::string>{"APP_DESKTOP"}));
    EXPECT_EQ(state.group({"en-US", "APP_DESKTOP"})->candidates.front().local()->designName, "Hero");
}

}  // namespace
}  // namespace vantrel::app
