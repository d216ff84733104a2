/*
 * Runs whole pulls against a fake App Store Connect and checks where the results end up. A pull
 * discovers the versions, writes a context's texts into that context's own folder, stores the
 * context list and the icon, reloads the snapshot and ends in one final status. Tests change the
 * fake's data, make it answer with an error or put obstacles into the folder, then pull and
 * compare. The last part checks message texts without a controller.
 */
#include <QSignalSpy>

#include "Core/Foundation/ErrorText.hpp"
#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Metadata/MetadataStatusTexts.hpp"
#include "tests/Vantrel/Metadata/MetadataControllerSupport.hpp"
#include "tests/support/StoreNews.hpp"

namespace vantrel::app::testing {
namespace {

using vantrel::testing::FakeASCClient;
using vantrel::testing::StandInASC;

class MetadataPullTest : public MetadataControllerFixture {};

TEST_F(MetadataPullTest, PullsEveryContextIntoItsFolderAndReportsTheCounts) {
    auto controller = makeController(makeApp());
    std::vector<Status> statuses;
    QObject::connect(controller.get(), &MetadataController::statusChanged,
                     [&] { statuses.push_back(controller->status()); });

    // The status then counts 416 fields: 44 version localizations with 4 fields give 176, and 40
    // app-info localizations with 2 fields in 3 contexts give 240. Locales are counted by name
    // across the contexts, so it says 40 and not 44.
    EXPECT_TRUE(pullAndWait(*controller));

    // 40 + 2 + 2 version localizations (4 fields) and 40 app-info localizations (2 fields) per context.
    EXPECT_EQ(controller->status(), Status::completedWith("Pulled 3 contexts · 40 locales · " +
                                                          std::to_string(4 * 44 + 3 * 40 * 2) + " fields"));
    const auto busy = busyOnes(statuses);
    // Guards busy[0], busy[1] and the begin() + 2 below.
    ASSERT_GE(busy.size(), 2u);
    EXPECT_EQ(busy[0], Status::pulling("Discovering versions on App Store Connect…"));
    EXPECT_EQ(busy[1], Status::pulling("iOS · Next version · v2.1…", 0, 3));
    // The later contexts' progress may be coalesced into fewer updates, never reordered.
    EXPECT_TRUE(inOrderOf({busy.begin() + 2, busy.end()}, {Status::pulling("iOS · Live · v2.0…", 1, 3),
                                                           Status::pulling("macOS · Live · v1.5…", 2, 3)}));

    ASSERT_EQ(controller->availableContexts().size(), 3u);
    EXPECT_EQ(controller->availableContexts()[0].id(), "IOS-editable");
    EXPECT_EQ(controller->availableContexts()[2].id(), "MAC_OS-live");
    ASSERT_TRUE(controller->selectedContext());
    EXPECT_EQ(controller->selectedContext()->id(), "IOS-editable");
    EXPECT_EQ(readFile(root / "ios" / "next" / "de-DE" / "description.txt"),
              "A notebook for every idea (de-DE).");
    // The two live texts differ in one capital letter, so a text in the wrong platform's folder
    // would be noticed.
    EXPECT_EQ(readFile(root / "ios" / "live" / "en-US" / "description.txt"), "Live text.");
    EXPECT_EQ(readFile(root / "macos" / "live" / "de-DE" / "description.txt"), "Live Text.");
    EXPECT_EQ(controller->snapshot().locales().size(), 40u);
    EXPECT_TRUE(controller->pending().empty());
    // The summary that is kept belongs to version 2.1, not to macOS 1.5, which was pulled last.
    ASSERT_TRUE(controller->lastSummary());
    EXPECT_EQ(controller->lastSummary()->versionString, "2.1");

    const auto persisted = ContextsStore(root).load();
    ASSERT_TRUE(persisted);
    EXPECT_EQ(persisted->contexts, controller->availableContexts());
    EXPECT_EQ(persisted->selectedContextId, "IOS-editable");
    EXPECT_EQ(usage, std::vector<std::string>{"Metadata.pulled"});
    EXPECT_EQ(store->app(controller->app().id)->iconURL, "https://icons.example/100.png");
    EXPECT_EQ(nameSpaces.front(), "app-00000000-0000-4000-8000-000000000027");
}

TEST_F(MetadataPullTest, AKeptSelectionTakesTheFreshContextAfterAnEditOnAppStoreConnect) {
    auto controller = makeController(makeApp());
    pullAndWait(*controller);
    controller->selectContext("IOS-live");
    // The id is built from platform and state, so a new version number leaves it at IOS-live. The
    // selection must match by id and then take the new context; keeping the old object would go on
    // showing 2.0.
    world.edit("v0", {{"versionString", "2.0.1"}});

    pullAndWait(*controller);

    ASSERT_TRUE(controller->selectedContext());
    EXPECT_EQ(controller->selectedContext()->id(), "IOS-live");
    EXPECT_EQ(controller->selectedContext()->versionString, "2.0.1");
    EXPECT_EQ(ContextsStore(root).load()->selectedContextId, "IOS-live");
}

TEST_F(MetadataPullTest, ASelectionThatLeftAppStoreConnectFallsToTheFirstContext) {
    auto controller = makeController(makeApp());
    pullAndWait(*controller);
    controller->selectContext("MAC_OS-live");
    // The pull does not take up this platform value, so the macOS context disappears and two of
    // three remain.
    world.edit("m1", {{"platform", "IPADOS"}});

    pullAndWait(*controller);

    EXPECT_EQ(controller->selectedContext()->id(), "IOS-editable");
    EXPECT_EQ(controller->availableContexts().size(), 2u);
}

TEST_F(MetadataPullTest, AFailingSecondContextKeepsTheFirstAndStillReloads) {
    auto controller = makeController(makeApp());
    // The second of three contexts fails, after the versions are discovered and the first context
    // is written. The stale promotional text written next shows that the first was really pulled.
    // No usage is counted and no summary kept for a pull that failed halfway.
    standIn.serve("GET", "/v1/appStoreVersions/v0/appStoreVersionLocalizations",
                  StandInASC::serverError(500));
    writeFile(root / "ios" / "next" / "en-US" / "promotional_text.txt", "stale");

    pullAndWait(*controller);

    EXPECT_EQ(controller->status().kind, Kind::failed);
    EXPECT_FALSE(controller->status().message.empty());
    EXPECT_EQ(readFile(root / "ios" / "next" / "en-US" / "promotional_text.txt"), "Now with folders.");
    EXPECT_FALSE(fs::exists(root / "ios" / "live" / "en-US" / "description.txt"));
    EXPECT_EQ(controller->availableContexts().size(), 3u);
    EXPECT_EQ(controller->snapshot().locales().size(), 40u);  // reloaded after the failure
    EXPECT_FALSE(controller->lastSummary());
    EXPECT_TRUE(ContextsStore(root).load());
    EXPECT_TRUE(usage.empty());
}

// A file and a link named like locales in the editable version's folder: the pull goes on, its status
// names the two by their place below the metadata folder, and the tab's note of skipped entries lists them.
TEST_F(MetadataPullTest, AFileAndALinkNamedLikeLocalesCostThoseLocalesAlone) {
    auto controller = makeController(makeApp());
    writeFile(root / "ios" / "next" / "it", "not a folder");
    fs::create_directories(temporary.path() / "elsewhere");
    // Needs ios/next to exist, which the file written above ensures. The target lies outside the
    // metadata folder, so anything written through the link would show up in elsewhere, which is
    // checked below.
    fs::create_directory_symlink(temporary.path() / "elsewhere", root / "ios" / "next" / "ja");

    // The total is 404 fields: 38 locales with 6 fields give 228, and the two live contexts give
    // 88 each. That is 12 below a full pull, 6 fields for each of the two skipped locales.
    // Skipping gives warnings, so the pull still ends as completed.
    pullAndWait(*controller);

    // 38 of the 40 locales in the editable version; both others have every app-info locale.
    EXPECT_EQ(controller->status(),
              Status::completedWith(
                  "Pulled 3 contexts · 40 locales · " + std::to_string(38 * 6 + 2 * (2 * 4 + 40 * 2)) +
                  " fields · 2 warnings\n"
                  "Skipped locale \"it\": ios/next/it is a file, not a folder, so its texts "
                  "were not pulled.\n"
                  "Skipped locale \"ja\": ios/next/ja is a symbolic link, which is never "
                  "followed, so its texts were not pulled."));
    EXPECT_EQ(readFile(root / "ios" / "next" / "ko" / "name.txt"), "Notes");
    EXPECT_EQ(readFile(root / "ios" / "next" / "it"), "not a folder");
    EXPECT_TRUE(fs::is_empty(temporary.path() / "elsewhere"));
    EXPECT_EQ(controller->snapshot().locales().size(), 38u);
    EXPECT_TRUE(controller->pending().empty());
    EXPECT_EQ(controller->strayFolders(), (std::vector<std::string>{"it", "ja"}));
    EXPECT_EQ(
        MetadataStatusTexts::strayFoldersNote(controller->strayFolders()),
        "Skipped \u201Cit\u201D, \u201Cja\u201D: only folders named by a locale code (such as de-DE) are "
        "locales.");
}

TEST_F(MetadataPullTest, AFileThatCannotBeWrittenIsNamedBelowTheMetadataFolder) {
    auto controller = makeController(makeApp());
    // A directory where a file belongs makes the write fail whatever rights the test runs with.
    fs::create_directories(root / "ios" / "next" / "de-DE" / "name.txt");

    pullAndWait(*controller);

    EXPECT_EQ(controller->status().kind, Kind::failed);
    EXPECT_TRUE(controller->status().message.starts_with("ios/next/de-DE/name.txt: "))
        << controller->status().message;
    // The absolute path must not turn up further on in the message either.
    EXPECT_EQ(controller->status().message.find(root.string()), std::string::npos);
}

TEST_F(MetadataPullTest, NoVersionsCompletesAndEmptiesTheContexts) {
    auto controller = makeController(makeApp());
    // The first pull fills the contexts, so that the second has something to empty. Versions in an
    // unknown state are passed over, which ends in a notice and not in a failure.
    pullAndWait(*controller);
    for (const char* id : {"v1", "v0", "m1"})
        world.edit(id, {{"appStoreState", "SOMETHING_NEW"}});

    pullAndWait(*controller);

    EXPECT_EQ(controller->status(), Status::noticeWith("No versions found on App Store Connect."));
    EXPECT_TRUE(controller->availableContexts().empty());
    EXPECT_FALSE(controller->selectedContext());
}

TEST_F(MetadataPullTest, AnEmptyAppStoreIdIsHealedByBundleIdBeforeThePull) {
    auto controller = makeController(makeApp(""));  // the initial load heals it
    EXPECT_EQ(controller->app().appStoreId, "100");
    EXPECT_EQ(store->app(controller->app().id)->appStoreId, "100");

    // Saving alone does not reach the controller; the committed batch does, and the loop waits
    // until the row has been read again. The id is now blank and the bundle id matches nothing, so
    // it cannot be healed and the pull stops.
    store->save([&] {
        auto app = *store->app(controller->app().id);
        app.appStoreId = "  ";
        app.bundleId = "com.example.unknown";
        return app;
    }());
    storeChanges.committed(vantrel::testing::batchOf("ManagedApp"));
    ASSERT_TRUE(processUntil([&] { return controller->app().bundleId == "com.example.unknown"; }));
    pullAndWait(*controller);
    EXPECT_EQ(controller->status(), Status::failedWith("App Store ID is empty."));
}

TEST_F(MetadataPullTest, WithoutAFolderThePullFailsAtOnce) {
    // With neither a bookmark nor a usable slug there is no default folder to fall back to.
    ManagedApp app = makeApp("100", false);
    app.slug = " ";
    store->save(app);
    auto controller = makeController(app);

    // True here goes with a failed pull, so the result has to be read from the status.
    EXPECT_TRUE(pullAndWait(*controller));
    EXPECT_EQ(controller->status(), Status::failedWith("Metadata folder unavailable."));
    // The folder is checked before a client is made.
    EXPECT_EQ(clientsMade, 0);
}

// MARK: - Texts

struct SummaryCase {
    int contexts;
    std::size_t locales;
    int fields;
    // Zero leaves the warnings part out, while zero locales or fields are still spelled out, in
    // the plural.
    std::size_t warnings;
    std::string expected;
};

class PullSummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(PullSummaryTest, CountsTakeTheirPluralAndWarningsShowOnlyWhenThere) {
    const auto& c = GetParam();
    EXPECT_EQ(MetadataStatusTexts::pullSummaryMessage(c.contexts, c.locales, c.fields, c.warnings),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, PullSummaryTest,
    ::testing::Values(SummaryCase{1, 1, 1, 0, "Pulled 1 context · 1 locale · 1 field"},
                      SummaryCase{2, 5, 60, 1, "Pulled 2 contexts · 5 locales · 60 fields · 1 warning"},
                      SummaryCase{3, 0, 0, 2, "Pulled 3 contexts · 0 locales · 0 fields · 2 warnings"}));

TEST(MetadataTextsTest, ErrorTextPrefersTheAppStoreConnectDescription) {
    EXPECT_EQ(errorDescription(std::make_exception_ptr(ASCError::missingCredentials()), "Pull failed"),
              ASCError::missingCredentials().description());
    // Another exception gives its own what() text. The fallback passed as second argument shows in
    // neither case.
    EXPECT_EQ(errorDescription(std::make_exception_ptr(std::runtime_error("disk full")), "Pull failed"),
              "disk full");
}

}  // namespace
}  // namespace vantrel::app::testing
