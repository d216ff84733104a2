/*
 * Checks how the metadata controller finds its folder, picks a platform context and lists locales,
 * against real files below a test root. The app row, the contexts file and the locale texts are
 * mostly put in place before the controller is made, because its initial load reads them. The
 * tests then call the controller and compare its answers with what is stored and what lies on
 * disk, since a right answer in memory does not prove that it was persisted.
 */
#include <QSignalSpy>
#include <QStandardPaths>

#include "Core/Stores/ContextsStore.hpp"
#include "tests/Vantrel/Metadata/MetadataControllerSupport.hpp"

namespace vantrel::app::testing {
namespace {

// The two contexts are what an earlier pull would have saved. Their ids are IOS-editable and
// IOS-live, their texts lie in ios/next and ios/live, and saved in this order IOS-editable is the
// first, which the fallback picks.
class MetadataFolderTest : public MetadataControllerFixture {
protected:
    const PlatformContext next{ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.1",
                               "PREPARE_FOR_SUBMISSION", "v1"};
    const PlatformContext live{ASCPlatform::iOS, AppStoreVersionStateClass::live, "2.0", "READY_FOR_SALE",
                               "v0"};
};

TEST_F(MetadataFolderTest, AnUnresolvableBookmarkGivesNoFolderAndStaysStored) {
    const ManagedApp app = makeApp();
    // Removed after makeApp has built the bookmark, so that the app holds one that leads nowhere.
    fs::remove_all(root);

    auto controller = makeController(app);

    EXPECT_FALSE(controller->resolvedFolderURL());
    EXPECT_NE(controller->folderProblem().find(root.string()), std::string::npos)
        << controller->folderProblem();
    EXPECT_EQ(controller->pullDisabledReason(), QString::fromStdString(controller->folderProblem()));
    EXPECT_FALSE(controller->canPull());
    EXPECT_EQ(store->app(app.id)->metadataFolderBookmark, app.metadataFolderBookmark);
    EXPECT_FALSE(fs::exists(root));
}

TEST_F(MetadataFolderTest, TheDefaultFolderIsStaleUntilThePullStoresItsBookmark) {
    // This app starts without a bookmark, so the controller falls back to a folder below Documents
    // and calls it stale until a bookmark is stored.
    const ManagedApp app = makeApp("100", false);
    auto controller = makeController(app);
    const fs::path expected =
        fs::path(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString()) /
        "Pondrel" / "notes";
    ASSERT_EQ(controller->resolvedFolderURL(), expected);
    EXPECT_TRUE(controller->bookmarkIsStale());

    pullAndWait(*controller);

    EXPECT_FALSE(controller->bookmarkIsStale());
    const auto stored = store->app(app.id)->metadataFolderBookmark;
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(BookmarkResolver::resolveURL(stored).url, expected);
    EXPECT_TRUE(fs::exists(expected / "ios" / "next" / "en-US"));
}

TEST_F(MetadataFolderTest, AnotherWritersFieldSurvivesTheControllersWrite) {
    const ManagedApp app = makeApp("100", false);
    auto controller = makeController(app);
    // The copy is saved without announcing a change, so the controller still holds the old name.
    // Storing the bookmark from that old copy would undo the rename; the write has to start from
    // the current row.
    ManagedApp renamed = *store->app(app.id);
    renamed.displayName = "Notes Pro";  // written elsewhere; the controller has not re-read it
    store->save(renamed);

    ASSERT_TRUE(controller->prepareMetadataFolder());

    const auto stored = *store->app(app.id);
    EXPECT_EQ(stored.displayName, "Notes Pro");
    EXPECT_FALSE(stored.metadataFolderBookmark.empty());
}

TEST_F(MetadataFolderTest, TheInitialLoadSelectsThePreferredThenTheStoredThenTheFirstContext) {
    struct Case {
        std::optional<std::string> preferred;
        std::optional<std::string> stored;
        std::string expected;
        bool rewritten;
    };
    // Round 1 prefers a known context other than the stored one, so the file is rewritten. Round 2
    // prefers what is stored already. TV_OS-live is not among the saved contexts and gives way to
    // the stored id. In round 4 MAC_OS-live is unknown too and the first context is taken, but
    // that fallback is not written back.
    for (const auto& c :
         {Case{"IOS-live", "IOS-editable", "IOS-live", true}, Case{"IOS-live", "IOS-live", "IOS-live", false},
          Case{"TV_OS-live", "IOS-live", "IOS-live", false},
          Case{std::nullopt, "MAC_OS-live", "IOS-editable", false}}) {
        const ManagedApp app = makeApp();
        ContextsStore(root).save({next, live}, c.stored);
        writeFile(root / "ios" / "live" / "en-US" / "description.txt", "Live.");
        const auto before = readFile(ContextsStore(root).fileURL());
        // Made by hand because the preference must arrive before the initial load ends;
        // makeController hands over a controller that has already loaded.
        auto controller = std::make_unique<MetadataController>(app, services());
        if (c.preferred)
            controller->selectContext(*c.preferred);
        ASSERT_TRUE(processUntil([&] { return controller->initialLoadFinished(); }));

        ASSERT_TRUE(controller->selectedContext());
        EXPECT_EQ(controller->selectedContext()->id(), c.expected);
        // The load uses up the preference even when it matched nothing, as in round 3.
        EXPECT_FALSE(controller->preferredContextIDOnLoad());
        EXPECT_EQ(readFile(ContextsStore(root).fileURL()) != before, c.rewritten) << c.expected;
        if (c.expected == "IOS-live") {
            EXPECT_EQ(controller->snapshot().locales(), std::vector<std::string>{"en-US"});
        }
        // The controller goes first so that it does not outlive the row and the folder it works
        // on; the next round builds both again.
        controller.reset();
        store->deleteApp(app.id);
        fs::remove_all(root);
    }
}

TEST_F(MetadataFolderTest, SelectingAContextReloadsPersistsAndSaysTheVersionIsToBeReadAgain) {
    const ManagedApp app = makeApp();
    ContextsStore(root).save({next, live}, "IOS-editable");
    writeFile(root / "ios" / "live" / "en-US" / "description.txt", "Live.");
    auto controller = makeController(app);
    // Created after the load, so that signals from the load are not counted.
    QSignalSpy selections(controller.get(), &MetadataController::selectedContextChanged);
    QSignalSpy stale(controller.get(), &MetadataControllerInterface::selectedVersionStale);

    controller->selectContext(next);  // already selected: nothing happens
    EXPECT_EQ(selections.count(), 0);
    EXPECT_EQ(stale.count(), 0);

    controller->selectContext("IOS-live");
    EXPECT_EQ(selections.count(), 1);
    EXPECT_EQ(controller->snapshot().locales(), std::vector<std::string>{"en-US"});
    EXPECT_EQ(ContextsStore(root).load()->selectedContextId, "IOS-live");
    ASSERT_EQ(stale.count(), 1);
    EXPECT_TRUE(stale.at(0).at(0).toBool()) << "what was read of the last context no longer holds";

    // An unknown id leaves the selection alone and is kept as a preference.
    controller->selectContext("VISION_OS-editable");  // not known yet
    EXPECT_EQ(controller->selectedContext()->id(), "IOS-live");
    EXPECT_EQ(controller->preferredContextIDOnLoad(), "VISION_OS-editable");
}

TEST_F(MetadataFolderTest, RevealShowsTheFolderInTheFileManager) {
    auto controller = makeController(makeApp());
    controller->revealMetadataFolder();
    EXPECT_EQ(desktop.shown, QStringList{QString::fromStdString(root.string())});
}

TEST_F(MetadataFolderTest, LocalesComeFromTheSelectedContextsFolder) {
    ManagedApp app = makeApp();
    app.sourceLocale = " en-GB ";
    store->save(app);
    ContextsStore(root).save({next}, "IOS-editable");
    // This needs a file system that tells upper and lower case apart; elsewhere en-GB and EN-gb
    // would be one folder.
    for (const char* locale : {"en-GB", "EN-gb", "fr-FR"})
        writeFile(root / "ios" / "next" / locale / "name.txt", "x");
    writeFile(root / "ios" / "next" / "en-GB" / "keywords.txt", "notes,ideas");
    auto controller = makeController(app);

    EXPECT_EQ(controller->sourceLocale(), "en-GB");
    // "EN-gb" spells en-GB otherwise: a copy beside it, no target of its own.
    EXPECT_EQ(controller->targetLocales(), std::vector<std::string>{"fr-FR"});
    EXPECT_EQ(controller->strayFolders(), std::vector<std::string>{"EN-gb"});
    EXPECT_TRUE(controller->hasTranslationTargets());
    EXPECT_TRUE(controller->sourceLocaleIsReady());
    const auto addable = controller->addableLocales();
    EXPECT_EQ(std::count(addable.begin(), addable.end(), "fr-FR"), 0);
    EXPECT_EQ(addable.size(), 38u);

    // A blank name is ignored without a status. Otherwise the spaces are trimmed and the files go
    // into the selected context's folder, not straight below the root.
    controller->addLocale("  ");
    EXPECT_EQ(controller->status(), Status::idle());
    controller->addLocale(" it ");
    EXPECT_EQ(controller->status(), Status::completedWith("Added it. Run Translate Missing to fill it in."));
    EXPECT_TRUE(fs::exists(root / "ios" / "next" / "it" / "keywords.txt"));
    EXPECT_FALSE(fs::exists(root / "it"));
}

}  // namespace
}  // namespace vantrel::app::testing
