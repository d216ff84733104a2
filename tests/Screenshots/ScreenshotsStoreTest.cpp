/*
 * Checks how ScreenshotsStore pulls a version's screenshots into a catalog file and a folder of
 * thumbnails. API answers are queued per call name and used up in order, so they must be queued in
 * the order the pull asks: localizations, then the sets of each locale, then the shots of each
 * set. Images come from a local HTTP server or, for interruptions, from a scripted client. A
 * thumbnail that fails costs a warning, while a failed listing or a stop ends the pull and leaves
 * the earlier catalog in place.
 */
#include "Core/Screenshots/ScreenshotsStore.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/Files.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Shots = std::vector<ASCResource<AppScreenshotAttributes>>;
using Sets = std::vector<ASCResource<AppScreenshotSetAttributes>>;
using Locs = std::vector<ASCResource<AppStoreVersionLocalizationAttributes>>;

// Platform and state class decide the names of the files on disk; the version string and state
// reappear in the pulled catalog.
PlatformContext context(ASCPlatform platform, AppStoreVersionStateClass stateClass) {
    PlatformContext c;
    c.platform = platform;
    c.stateClass = stateClass;
    c.versionString = "2.4.1";
    c.appStoreState = "PREPARE_FOR_SUBMISSION";
    c.versionId = "ver-1";
    return c;
}

ASCResource<AppStoreVersionLocalizationAttributes> loc(std::string id, std::string locale) {
    ASCResource<AppStoreVersionLocalizationAttributes> r;
    r.id = std::move(id);
    r.attributes.locale = std::move(locale);
    return r;
}

ASCResource<AppScreenshotAttributes> shot(std::string id, std::optional<std::string> templateUrl,
                                          std::optional<std::int64_t> width = 1290,
                                          std::optional<std::int64_t> height = 2796) {
    ASCResource<AppScreenshotAttributes> r;
    r.id = std::move(id);
    // Reads r.id because the parameter id has been moved from by now.
    r.attributes.fileName = r.id + ".png";
    r.attributes.fileSize = 1000;
    // Without a template the shot has no image asset at all, which is a different case from an
    // asset with an unusable size.
    if (templateUrl)
        r.attributes.imageAsset = ASCImageAsset{templateUrl, width, height};
    r.attributes.assetDeliveryState = ASCAssetDeliveryState{"COMPLETE"};
    return r;
}

class ScreenshotsStoreTest : public ::testing::Test {
protected:
    testing::TemporaryFolder temp;
    testing::LoopbackServer images;
    testing::FakeASCClient asc;
    // Order of declaration matters: the folder is built from temp, and the store from the folder.
    MetadataFolder folder{temp.path() / "app"};
    ScreenshotsStore store{folder, context(ASCPlatform::iOS, AppStoreVersionStateClass::editable)};
    std::vector<std::string> progress;

    // The store fills in the placeholders. The name in the path lets a recorded request be matched
    // to its shot.
    std::string templateURL(const std::string& name) const {
        return images.baseURL() + "/img/" + name + "/{w}x{h}{c}.{f}";
    }

    void SetUp() override {
        testing::ScriptedAnswer jpeg;
        jpeg.body = "JPEGBYTES";
        jpeg.contentType = "image/png";
        images.on("GET", "/img/*", jpeg);
        testing::ScriptedAnswer missing;
        missing.status = 404;
        // Overlaps with the general route above; names under "missing" get this 404 instead of the
        // image.
        images.on("GET", "/img/missing/*", missing);
    }
    // The 400 is the thumbnail width in pixels, which shows up in the requested paths below.
    ScreenshotsPullResult pull() {
        return store.pull(asc, "app-1", 400, [this](const std::string& text) { progress.push_back(text); });
    }
};

TEST_F(ScreenshotsStoreTest, PullBuildsTheCatalogWithThumbnails) {
    // The three set answers below belong to these locales in turn: one set for en-US, two of the
    // same type for de-DE and none for ja.
    asc.enqueueAnswer("getAppStoreVersionLocalizations",
                      Locs{loc("l-en", "en-US"), loc("l-de", "de-DE"), loc("l-ja", "ja")});
    asc.enqueueAnswer("getAppScreenshotSets", Sets{{"set1", "appScreenshotSets", {"APP_IPHONE_67"}}});
    asc.enqueueAnswer("getAppScreenshotSets", Sets{{"set2", "appScreenshotSets", {"APP_DESKTOP"}},
                                                   {"set3", "appScreenshotSets", {"APP_DESKTOP"}}});
    asc.enqueueAnswer("getAppScreenshotSets", Sets{});
    // Four outcomes in one set: a good image, no asset, a 404, and an asset whose width of 0 makes
    // it unusable.
    asc.enqueueAnswer("getAppScreenshots",
                      Shots{shot("s1", templateURL("a")), shot("s2", std::nullopt),
                            shot("s3", templateURL("missing")), shot("s4", templateURL("a"), 0)});
    asc.enqueueAnswer("getAppScreenshots", Shots{shot("dropped", templateURL("b"))});
    asc.enqueueAnswer("getAppScreenshots", Shots{shot("s5", templateURL("wide"), 4000, 2)});

    const auto [catalog, summary] = pull();
    // One line per locale and one per set, so the two macOS sets give the same line twice and ja
    // has no set line.
    EXPECT_EQ(progress,
              (std::vector<std::string>{"Localizations\u2026", "Fetching en-US\u2026",
                                        "en-US \u00b7 iPhone 6.7\u2033 / 6.9\u2033", "Fetching de-DE\u2026",
                                        "de-DE \u00b7 macOS", "de-DE \u00b7 macOS", "Fetching ja\u2026"}));
    // A locale without sets is left out here, although it was fetched.
    EXPECT_EQ(summary.locales, (std::vector<std::string>{"en-US", "de-DE"}));
    // Totals count what was listed, not what was kept: 3 sets with 4, 1 and 1 shots, although the
    // catalog ends up with 5 of the 6.
    EXPECT_EQ(summary.totalSets, 3);
    EXPECT_EQ(summary.totalScreenshots, 6);
    // Those of s1, "dropped" and s5; the thumbnail of a shot is fetched even if a later set of the
    // same type replaces its own.
    EXPECT_EQ(summary.thumbnailsDownloaded, 3);
    // The width of 0 is reported like a missing URL. None of these shots is lost: each stays in
    // the catalog without a thumbnail name.
    EXPECT_EQ(summary.warnings,
              (std::vector<std::string>{"No image asset URL for en-US/APP_IPHONE_67/s2",
                                        "Couldn't download thumbnail for en-US/APP_IPHONE_67/s3",
                                        "No image asset URL for en-US/APP_IPHONE_67/s4"}));

    const auto entries = catalog.entries("en-US", "APP_IPHONE_67");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].thumbnailFileName, "set1_s1.jpg");
    EXPECT_EQ(entries[0].imageURLTemplate, templateURL("a"));
    EXPECT_EQ(entries[0].assetState, "COMPLETE");
    // The order is the position in the listing, counted from 0.
    EXPECT_EQ(entries[3].displayOrder, 3);
    EXPECT_FALSE(entries[1].thumbnailFileName);
    EXPECT_EQ(entries[1].fileName, "s2.png");
    // The later of two sets of one type is kept.
    ASSERT_EQ(catalog.entries("de-DE", "APP_DESKTOP").size(), 1u);
    EXPECT_EQ(catalog.entries("de-DE", "APP_DESKTOP")[0].id, "s5");
    EXPECT_EQ(catalog.versionString, "2.4.1");
    EXPECT_EQ(catalog.versionState, "PREPARE_FOR_SUBMISSION");

    EXPECT_EQ(files::readFileIfExists(store.thumbnailURL("set1_s1.jpg").value()), "JPEGBYTES");
    // Only the path is worked out; no such file has been downloaded.
    EXPECT_EQ(store.thumbnailURL("x.jpg"), temp.path() / "app" / ".pondrel" / "screenshots-cache" / "x.jpg");
    std::vector<std::string> paths;
    // The image server must not be sent API credentials.
    for (const auto& request : images.requests()) {
        paths.push_back(request.path);
        EXPECT_FALSE(headerValue(request.headers, "Authorization")) << request.path;
    }
    // Heights follow the shot's proportions: 400 * 2796 / 1290 is 866.98, rounded to 867. For 4000
    // by 2 the result would be 0.2, which is raised to 1 so that the size stays usable. No request
    // is made for s2 and s4.
    EXPECT_EQ(paths, (std::vector<std::string>{"/img/a/400x867bb.png", "/img/missing/400x867bb.png",
                                               "/img/b/400x867bb.png", "/img/wide/400x1bb.png"}));

    auto loaded = store.loadCatalog();
    ASSERT_TRUE(loaded);
    // Compares the sets and not the whole catalog, because the stored time has lost its fraction
    // of a second.
    EXPECT_EQ(loaded->sets, catalog.sets);
    EXPECT_TRUE(fs::exists(temp.path() / "app" / ".pondrel" / "screenshots-catalog.json"));
}

TEST_F(ScreenshotsStoreTest, UnsafeIdsGiveNoThumbnailFile) {
    asc.enqueueAnswer("getAppStoreVersionLocalizations", Locs{loc("l-en", "en-US")});
    // Set and shot id form the file name, so this one would be "../set_s1.jpg" and land outside
    // the thumbnail folder. The name is refused before anything is requested, and the pull itself
    // goes on.
    asc.enqueueAnswer("getAppScreenshotSets", Sets{{"../set", "appScreenshotSets", {"APP_IPHONE_67"}}});
    asc.enqueueAnswer("getAppScreenshots", Shots{shot("s1", templateURL("a"))});
    const auto [catalog, summary] = pull();
    EXPECT_EQ(summary.warnings,
              std::vector<std::string>{"Couldn't download thumbnail for en-US/APP_IPHONE_67/s1"});
    EXPECT_TRUE(images.requests().empty());
    EXPECT_FALSE(fs::exists(temp.path() / "app" / ".pondrel" / "set_s1.jpg"));
}

TEST_F(ScreenshotsStoreTest, EmptyIdFailsAndAFailedListingKeepsThePreviousCatalog) {
    // An empty app id is refused before the first API call, so nothing is written either.
    EXPECT_THROW(store.pull(asc, "", 400), ASCError);
    EXPECT_TRUE(asc.calls().empty());
    EXPECT_FALSE(store.loadCatalog());

    pull();  // no localizations: an empty catalog with its time
    const auto first = store.loadCatalog();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->sets.empty());
    EXPECT_TRUE(first->lastPulledAt);

    asc.enqueueAnswer("getAppStoreVersionLocalizations", Locs{loc("l-en", "en-US")});
    asc.enqueueAnswer("getAppScreenshotSets", Sets{{"set1", "appScreenshotSets", {"APP_IPHONE_67"}}});
    // The first two listings succeed and the third fails, so the pull breaks off with part of its
    // data already gathered.
    asc.enqueueFailure("getAppScreenshots", ASCError::networkFailure("down"));
    EXPECT_THROW(pull(), ASCError);
    // Both sides were read from the file, so even the time must be unchanged.
    EXPECT_EQ(store.loadCatalog(), first);

    // Valid JSON of the wrong shape: loading gives no catalog instead of throwing. The stream is a
    // temporary, so it is closed before the next line reads the file.
    std::ofstream(store.catalogURL()) << "{\"sets\": 3}";
    EXPECT_FALSE(store.loadCatalog());
}

TEST_F(ScreenshotsStoreTest, AStopDuringAThumbnailEndsThePullAndKeepsTheCatalog) {
    pull();
    const auto first = store.loadCatalog();
    ASSERT_TRUE(first);

    std::stop_source stop;
    // Thrown in the middle of the image transfer. The order matters: in the first round no stop
    // has been requested, so the cancelled error must end the pull by itself. In the second a
    // plain network error, otherwise worth just a warning, counts as cancellation because the stop
    // was requested. Running out of memory passes through unchanged.
    const std::vector<std::function<void()>> interruptions = {
        [] { throw ASCError::cancelled(); },  // the transfer was stopped
        [&] {
            stop.request_stop();
            throw ASCError::networkFailure("aborted");
        },
        [] { throw std::bad_alloc(); },
    };
    for (std::size_t i = 0; i < interruptions.size(); ++i) {
        auto http = std::make_shared<testing::ScriptedHTTPClient>(
            std::vector<testing::ScriptedExchange>{{0, "", {}, interruptions[i]}});
        // Shares the folder with store, so a catalog written by this pull would be seen by the
        // check at the end of the round.
        const ScreenshotsStore interrupted{
            folder, context(ASCPlatform::iOS, AppStoreVersionStateClass::editable), http};
        // Queued again in each round, as every pull uses up its answers.
        asc.enqueueAnswer("getAppStoreVersionLocalizations", Locs{loc("l-en", "en-US")});
        asc.enqueueAnswer("getAppScreenshotSets", Sets{{"set1", "appScreenshotSets", {"APP_IPHONE_67"}}});
        asc.enqueueAnswer("getAppScreenshots", Shots{shot("s1", templateURL("a"))});
        // The stop from the second round is still in force here, yet bad_alloc is expected and not
        // OperationCancelled.
        if (i == 2) {
            EXPECT_THROW(interrupted.pull(asc, "app-1", 400, {}, stop.get_token()), std::bad_alloc);
        } else {
            EXPECT_THROW(interrupted.pull(asc, "app-1", 400, {}, stop.get_token()), OperationCancelled) << i;
        }
        EXPECT_EQ(store.loadCatalog(), first) << i;
    }
}

TEST(ScreenshotsStoreFilesTest, ThumbnailsAreNamedByOnePlainComponentOnly) {
    const ScreenshotsStore store{MetadataFolder{"/m"},
                                 context(ASCPlatform::iOS, AppStoreVersionStateClass::editable)};
    EXPECT_EQ(store.thumbnailURL("set1_s1.jpg"), fs::path("/m/.pondrel/screenshots-cache/set1_s1.jpg"));
    // Empty names, dots, absolute paths and anything with a slash give no path, so a name read
    // from a catalog cannot lead out of the thumbnail folder.
    for (const std::string bad : {"", "..", ".", "/etc/passwd", "../../secret.jpg", "a/b.jpg"})
        EXPECT_EQ(store.thumbnailURL(bad), std::nullopt) << bad;
}

TEST(ScreenshotsStoreFilesTest, NamesFollowTheContext) {
    const MetadataFolder folder{"/m"};
    // An editable iOS version uses the plain names, as the cases above show. Other contexts add
    // platform and state class to both names, so their catalogs and thumbnails do not overwrite
    // each other in one folder.
    const ScreenshotsStore live{folder, context(ASCPlatform::iOS, AppStoreVersionStateClass::live)};
    EXPECT_EQ(live.catalogURL(), fs::path("/m/.pondrel/screenshots-catalog-IOS-live.json"));
    EXPECT_EQ(live.thumbnailsDirectory(), fs::path("/m/.pondrel/screenshots-cache-IOS-live"));
    const ScreenshotsStore mac{folder, context(ASCPlatform::macOS, AppStoreVersionStateClass::editable)};
    EXPECT_EQ(mac.catalogURL(), fs::path("/m/.pondrel/screenshots-catalog-MAC_OS-editable.json"));
    EXPECT_EQ(mac.thumbnailsDirectory(), fs::path("/m/.pondrel/screenshots-cache-MAC_OS-editable"));
}

}  // namespace
}  // namespace vantrel
