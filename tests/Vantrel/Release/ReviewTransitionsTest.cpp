/*
 * Checks how freshly fetched App Store versions are compared with the contexts stored for an app,
 * and which review changes are reported from that. The table test seeds a contexts file, passes
 * the fetched contexts to transitions, then checks both the returned changes and the rewritten
 * file, because the one call does both jobs. Separate tests cover a damaged file, a folder that
 * cannot be resolved, and the choice of apps worth checking. The fixture's temporary home must
 * exist before any path is worked out, as the folder lies under the user's documents location.
 */
#include "Vantrel/Release/ReviewTransitions.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include <QStandardPaths>

#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Metadata/PlatformContexts.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using ReviewTransitions::Change;
using ReviewTransitions::Target;
using Version = ASCResource<AppStoreVersionAttributes>;

// platform, version string, App Store state; listed in App Store Connect's order.
struct Listed {
    // Uses App Store Connect's own spelling, "IOS" or "MAC_OS", which also forms the start of
    // context IDs such as "IOS-editable".
    std::string platform;
    std::string version;
    std::string state;
};

// Goes through makeContexts instead of building contexts by hand, so stored and fetched sides are
// grouped as in the program. The order of the list is kept and matters: it decides which of
// several live versions stands for a platform.
std::vector<PlatformContext> contextsOf(const std::vector<Listed>& listed) {
    std::vector<Version> versions;
    for (const auto& entry : listed)
        versions.push_back({entry.platform + "-" + entry.version, "appStoreVersions",
                            AppStoreVersionAttributes{entry.platform, entry.version, entry.state, {}, {}}});
    return makeContexts(versions);
}

const std::string appID = "0a1b2c3d-0000-4000-8000-00000000000a";

// Fills in the same app ID and name as target(), since changes are compared as a whole and a
// mismatch there would fail every non-empty expectation.
Change change(ASCPlatform platform, std::string version, std::optional<std::string> oldState,
              std::string newState) {
    return {appID, "Acme", platform, std::move(version), std::move(oldState), std::move(newState)};
}

}  // namespace

namespace ReviewTransitions {
// GoogleTest finds this printer by argument-dependent lookup, so it must sit in the namespace of
// Change. That is why the unnamed namespace is closed and opened again around it. A missing old
// state prints as "-".
void PrintTo(const Change& change, std::ostream* out) {
    *out << change.appName << " " << rawValue(change.platform) << " " << change.version << " "
         << change.oldState.value_or("-") << " -> " << change.newState;
}
}  // namespace ReviewTransitions

namespace {

struct TransitionCase {
    std::string name;
    std::optional<std::vector<Listed>> stored;  // none: no contexts file
    // Takes effect only together with stored contexts, as the two are saved in one call.
    std::optional<std::string> storedSelection;
    std::vector<Listed> fetched;
    std::vector<Change> expected;
    // The selection expected in the file afterwards. It is the stored one if that context still
    // exists, otherwise a replacement.
    std::string selectionAfter;
};

class ReviewTransitionsFolder : public ::testing::Test {
protected:
    // Worked out on each call, while home_ is alive. The last part equals the slug in target(), so
    // the tests look in the very folder that transitions resolves.
    fs::path folder() const {
        return fs::path(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString()) /
               "Pondrel" / "acme";
    }
    Target target() const { return {appID, "Acme", "123", "acme", ""}; }

    // A new fixture object is made for each test, so contexts saved by one case cannot turn a
    // later first sight into a change.
    testing::TemporaryHome home_;
};

// Adds the parameter through WithParamInterface because the base already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class ReviewTransitionsTest : public ReviewTransitionsFolder,
                              public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(ReviewTransitionsTest, StoresTheFetchedContextsAndReportsWhatMoved) {
    const auto& param = GetParam();
    if (param.stored)
        ContextsStore(folder()).save(contextsOf(*param.stored), param.storedSelection);
    const auto live = contextsOf(param.fetched);

    // Must run before the file is read back, since this call also writes it.
    EXPECT_EQ(ReviewTransitions::transitions(target(), live), param.expected);

    const auto saved = ContextsStore(folder()).load();
    ASSERT_TRUE(saved);
    // The fetched contexts replace the stored ones completely, even in the cases that report
    // nothing.
    EXPECT_EQ(saved->contexts, live);
    EXPECT_EQ(saved->selectedContextId, param.selectionAfter);
}

const ASCPlatform iOS = ASCPlatform::iOS;
const ASCPlatform macOS = ASCPlatform::macOS;

// One context per platform is compared, by version and state. Going from 1.0 to 1.1 is reported
// even if both are READY_FOR_SALE, and the old state is then that of 1.0. A new version in
// PREPARE_FOR_SUBMISSION is silent, but the same version returning to it is a change. A platform
// that disappears reports nothing, while one that appears has no old state. If the selected
// context is gone, as MAC_OS-live is in the last case, the selection moves to one that exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReviewTransitionsTest,
    ::testing::Values(
        TransitionCase{"FirstSightIsSilentButStored",
                       std::nullopt,
                       std::nullopt,
                       {{"IOS", "1.1", "WAITING_FOR_REVIEW"}},
                       {},
                       "IOS-editable"},
        TransitionCase{"WaitingToInReview",
                       {{{"IOS", "1.1", "WAITING_FOR_REVIEW"}}},
                       "IOS-editable",
                       {{"IOS", "1.1", "IN_REVIEW"}},
                       {change(iOS, "1.1", "WAITING_FOR_REVIEW", "IN_REVIEW")},
                       "IOS-editable"},
        TransitionCase{"NewVersionInPreparationIsSilent",
                       {{{"IOS", "1.0", "READY_FOR_SALE"}}},
                       "IOS-live",
                       {{"IOS", "1.1", "PREPARE_FOR_SUBMISSION"}, {"IOS", "1.0", "READY_FOR_SALE"}},
                       {},
                       "IOS-live"},
        TransitionCase{"PreparationToWaiting",
                       {{{"IOS", "1.1", "PREPARE_FOR_SUBMISSION"}, {"IOS", "1.0", "READY_FOR_SALE"}}},
                       "IOS-editable",
                       {{"IOS", "1.1", "WAITING_FOR_REVIEW"}, {"IOS", "1.0", "READY_FOR_SALE"}},
                       {change(iOS, "1.1", "PREPARE_FOR_SUBMISSION", "WAITING_FOR_REVIEW")},
                       "IOS-editable"},
        TransitionCase{"SameVersionBackInPreparation",
                       {{{"IOS", "1.1", "DEVELOPER_REJECTED"}}},
                       std::nullopt,
                       {{"IOS", "1.1", "PREPARE_FOR_SUBMISSION"}},
                       {change(iOS, "1.1", "DEVELOPER_REJECTED", "PREPARE_FOR_SUBMISSION")},
                       "IOS-editable"},
        // The live 1.1 listed first stands for the platform once nothing is editable.
        TransitionCase{"ApprovedVersionListedBeforeTheOldLiveOne",
                       {{{"IOS", "1.1", "IN_REVIEW"}, {"IOS", "1.0", "READY_FOR_SALE"}}},
                       "IOS-editable",
                       {{"IOS", "1.1", "PENDING_DEVELOPER_RELEASE"}, {"IOS", "1.0", "READY_FOR_SALE"}},
                       {change(iOS, "1.1", "IN_REVIEW", "PENDING_DEVELOPER_RELEASE")},
                       "IOS-live"},
        TransitionCase{"NewVersionWithTheSameState",
                       {{{"IOS", "1.0", "READY_FOR_SALE"}}},
                       "IOS-live",
                       {{"IOS", "1.1", "READY_FOR_SALE"}},
                       {change(iOS, "1.1", "READY_FOR_SALE", "READY_FOR_SALE")},
                       "IOS-live"},
        TransitionCase{"NewPlatformHasNoOldState",
                       {{{"IOS", "1.0", "READY_FOR_SALE"}}},
                       "IOS-live",
                       {{"MAC_OS", "1.0", "WAITING_FOR_REVIEW"}, {"IOS", "1.0", "READY_FOR_SALE"}},
                       {change(macOS, "1.0", std::nullopt, "WAITING_FOR_REVIEW")},
                       "IOS-live"},
        TransitionCase{"VanishedPlatformIsSilentAndItsSelectionReplaced",
                       {{{"IOS", "1.0", "READY_FOR_SALE"}, {"MAC_OS", "2.0", "READY_FOR_SALE"}}},
                       "MAC_OS-live",
                       {{"IOS", "1.1", "WAITING_FOR_REVIEW"}, {"IOS", "1.0", "READY_FOR_SALE"}},
                       {change(iOS, "1.1", "READY_FOR_SALE", "WAITING_FOR_REVIEW")},
                       "IOS-editable"}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) { return info.param.name; });

TEST_F(ReviewTransitionsFolder, AnUnreadableFileIsReplacedWithoutReportingAnything) {
    // An ofstream does not create directories, so without this line no damaged file would be
    // written and the test would merely repeat the first-sight case.
    fs::create_directories(folder() / ".pondrel");
    std::ofstream(folder() / ".pondrel" / "contexts.json") << "{ not json";
    const auto live = contextsOf({{"IOS", "1.1", "IN_REVIEW"}});

    // With nothing readable to compare against, IN_REVIEW is treated as a first sight and not as a
    // change.
    EXPECT_TRUE(ReviewTransitions::transitions(target(), live).empty());
    const auto saved = ContextsStore(folder()).load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->contexts, live);
}

TEST_F(ReviewTransitionsFolder, WithoutAFolderNothingIsStored) {
    Target unresolved = target();
    // The slug still names a usable folder, but a bookmark that cannot be resolved must not fall
    // back to it: the last check finds that folder was not created.
    unresolved.bookmark = "not a bookmark";

    EXPECT_TRUE(
        ReviewTransitions::transitions(unresolved, contextsOf({{"IOS", "1.1", "IN_REVIEW"}})).empty());
    EXPECT_FALSE(fs::exists(folder()));
}

TEST(ReviewTargets, TrimsTheAppStoreIDAndSkipsBlankOnes) {
    ManagedApp spaced;
    spaced.id = "a";
    spaced.displayName = "Spaced";
    spaced.appStoreId = " \t123 ";
    spaced.slug = "spaced";
    // Copied from the valid app, so the ID and the App Store ID are the only differences and the
    // blank ID must be what excludes it.
    ManagedApp blank = spaced;
    blank.id = "b";
    blank.appStoreId = " \t ";
    ManagedApp none = spaced;
    none.id = "c";
    none.appStoreId.clear();

    // The valid app stands between the two that are skipped, so neither the first nor the last
    // position can pass by accident.
    const auto targets = ReviewTransitions::targets({blank, spaced, none});
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].id, "a");
    EXPECT_EQ(targets[0].appStoreId, "123");
    EXPECT_EQ(targets[0].slug, "spaced");
}

}  // namespace
}  // namespace vantrel::app
