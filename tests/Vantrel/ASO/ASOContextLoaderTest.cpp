// The advisor's context of an app, gathered from the metadata folder, the data store and the public
// store services (stood in on loopback): which source wins, and that a missing source costs nothing.
#include <fstream>

#include <gtest/gtest.h>

#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Stores/BookmarkResolver.hpp"
#include "Core/Tracking/CompetitorSnapshot.hpp"
#include "Core/Tracking/TrackedCompetitor.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"
#include "Vantrel/ASO/ASOContextLoader.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using vantrel::testing::LoopbackServer;
using vantrel::testing::ScopedEnvironment;

// Runs loadASOAppContext against a real SQLite store, a metadata folder on disk and two loopback
// HTTP servers, then compares the fields of the context it returns. The fixture stores one app and
// scripts a good answer for both the lookup and the store page. A test then adds files or rows,
// changes app_ or overrides an answer, and calls load() last, because load() passes app_ as it
// stands at that moment. Identifiers made here take a single digit, as a second one would make the
// last group too long for a UUID.
std::string uuid(int n) {
    return "00000000-0000-4000-8000-00000000000" + std::to_string(n);
}

// The name differs from both the stored "Notes" and the local "Notes Local", so a title in the
// context shows which source it came from.
const char* lookupBody = R"({"resultCount":1,"results":[{"trackId":100,"trackName":"Notes Live",
    "description":"Live description","primaryGenreName":"Productivity"}]})";
// The entity is deliberate: tests expect "Jot & plan", which holds only if the subtitle is decoded
// after it is cut from the page.
const char* pageBody = R"(<html><p class="subtitle">Jot &amp; plan</p></html>)";

class ASOContextLoaderTest : public ::testing::Test {
protected:
    ASOContextLoaderTest() {
        app_.id = "3f0c7c1e-0000-4000-8000-000000000001";
        app_.slug = "notes";
        app_.displayName = "Notes";
        app_.bundleId = "com.example.notes";
        // Tracking rows refer to this app's id. Later changes to app_ stay in memory, which is
        // enough because load() hands over app_ itself.
        store_->insert(app_);
        // Default answers; a test that needs a failure calls on() again for the same path and
        // relies on the later answer winning.
        itunes_.on("GET", "/lookup", {200, {}, lookupBody});
        web_.on("GET", "/us/app/id100", {200, {}, pageBody, "text/html"});
    }

    // An empty relative puts the locale folder directly under metadata, while "ios/next" with
    // "en-US" gives metadata/ios/next/en-US.
    void writeLocal(const std::string& relative, const std::string& locale, const std::string& file,
                    const std::string& content) {
        const fs::path folder = home_.home() / "metadata" / relative / locale;
        fs::create_directories(folder);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before load() reads it.
        std::ofstream(folder / file) << content;
    }
    // Until this runs, app_ carries no bookmark to the folder. Tests call it after writeLocal,
    // which creates the folder.
    void useFolder() {
        app_.metadataFolderBookmark = BookmarkResolver::makeBookmark(home_.home() / "metadata");
    }

    AppContext load() { return loadASOAppContext(app_, *store_, "us", std::make_shared<CurlHTTPClient>()); }
    std::size_t pageRequests() const { return web_.requests().size(); }

    // Declaration order matters from here on: the store needs the home folder, and the environment
    // overrides need the servers' addresses. Destruction runs in reverse, so the overrides go
    // before the servers they point to.
    vantrel::testing::TemporaryHome home_;
    std::shared_ptr<CoreStore> store_ = std::make_shared<CoreStore>(home_.home() / "store.sqlite");
    LoopbackServer itunes_;
    LoopbackServer web_;
    ScopedEnvironment loopback_{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    ScopedEnvironment itunesBase_{"VANTREL_ITUNES_BASE_URL", itunes_.baseURL()};
    ScopedEnvironment webBase_{"VANTREL_APPSTORE_WEB_BASE_URL", web_.baseURL()};
    ManagedApp app_;
};

TEST_F(ASOContextLoaderTest, AnAppWithNothingGivesTheBareContextWithoutRequests) {
    const AppContext context = load();
    EXPECT_EQ(context.displayName, "Notes");
    // With neither a local name nor a lookup, the title falls back to the display name.
    EXPECT_EQ(context.currentTitle, "Notes");
    EXPECT_EQ(context.appDescription, "");
    EXPECT_FALSE(context.primaryGenre);
    EXPECT_FALSE(context.currentSubtitle);
    EXPECT_FALSE(context.currentKeywordsField);
    EXPECT_TRUE(context.englishLocaleKeywords.empty());
    EXPECT_TRUE(context.trackedKeywords.empty());
    EXPECT_TRUE(context.competitors.empty());
    EXPECT_EQ(context.country, "us");
    // app_.appStoreId was never set, so there is no listing to ask either server about.
    EXPECT_TRUE(itunes_.requests().empty());
    EXPECT_EQ(pageRequests(), 0u);
}

TEST_F(ASOContextLoaderTest, LocalTextsWinAndALocalSubtitleSavesThePageRequest) {
    writeLocal("ios/next", "en-US", "name.txt", "Notes Local\n");
    writeLocal("ios/next", "en-US", "subtitle.txt", "Write it down");
    writeLocal("ios/next", "en-US", "keywords.txt", " notes,todo ");
    writeLocal("ios/next", "en-GB", "keywords.txt", "diary");
    useFolder();
    app_.sourceLocale = "   ";  // blank: en-US
    app_.appStoreId = "100";
    const AppContext context = load();
    EXPECT_EQ(context.currentTitle, "Notes Local");
    EXPECT_EQ(context.currentSubtitle, "Write it down");
    EXPECT_EQ(context.currentKeywordsField, "notes,todo");
    EXPECT_EQ(context.appDescription, "Live description");  // no local description: the lookup's
    EXPECT_EQ(context.primaryGenre, "Productivity");
    // Keywords of both English locales are gathered, the source locale's own included, and not
    // just those of other locales.
    EXPECT_EQ(context.englishLocaleKeywords,
              (std::map<std::string, std::string>{{"en-GB", "diary"}, {"en-US", "notes,todo"}}));
    EXPECT_EQ(itunes_.requests().size(), 1u);
    EXPECT_EQ(pageRequests(), 0u);
}

// One combination of source states with the context it must give; std::nullopt means the field has
// to be absent, not empty.
struct SourceFailureCase {
    const char* name;
    bool blankSubtitle;  // a blank subtitle.txt counts as none
    int lookupStatus;
    int pageStatus;
    std::optional<std::string> title, subtitle, genre;
};

// Each case gets a fixture of its own, so an answer overridden for one does not carry over to the
// next.
class ASOContextSourceTest : public ASOContextLoaderTest,
                             public ::testing::WithParamInterface<SourceFailureCase> {};

TEST_P(ASOContextSourceTest, AFailedSourceCountsAsAbsent) {
    const auto& c = GetParam();
    writeLocal("", "en-US", "name.txt", "Notes Local");
    // A blank file and a missing one must lead to the same result, so the cases mix the two.
    if (c.blankSubtitle)
        writeLocal("", "en-US", "subtitle.txt", "  \n");
    useFolder();
    app_.appStoreId = "100";
    if (c.lookupStatus != 200)
        itunes_.on("GET", "/lookup", {c.lookupStatus, {}, "{}"});
    if (c.pageStatus != 200)
        web_.on("GET", "/us/app/id100", {c.pageStatus, {}, "", "text/html"});
    const AppContext context = load();
    EXPECT_EQ(context.currentTitle, c.title);
    EXPECT_EQ(context.currentSubtitle, c.subtitle);
    EXPECT_EQ(context.primaryGenre, c.genre);
    EXPECT_EQ(pageRequests(), 1u);  // fetched after the lookup, whatever it gave
}

// The last argument names each case after its name field; GoogleTest needs these names to be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Sources, ASOContextSourceTest,
    ::testing::Values(
        SourceFailureCase{"allAnswer", true, 200, 200, "Notes Local", "Jot & plan", "Productivity"},
        SourceFailureCase{"lookupFails", false, 500, 200, "Notes Local", "Jot & plan", std::nullopt},
        SourceFailureCase{"pageMissing", true, 200, 404, "Notes Local", std::nullopt, "Productivity"},
        SourceFailureCase{"bothFail", false, 503, 500, "Notes Local", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ASOContextLoaderTest, ABookmarkThatNoLongerResolvesGivesNoLocalTexts) {
    writeLocal("", "en-US", "name.txt", "Notes Local");
    useFolder();
    // Removed only after the bookmark is made, so app_ holds a bookmark whose target is gone.
    fs::remove_all(home_.home() / "metadata");
    app_.appStoreId = "100";
    const AppContext context = load();
    EXPECT_EQ(context.currentTitle, "Notes Live");  // the lookup's
    EXPECT_EQ(context.currentSubtitle, "Jot & plan");
}

TEST_F(ASOContextLoaderTest, TrackingDataComesInStoreOrderAcrossStorefronts) {
    // All rows share one timestamp, so time cannot explain the order in which the keywords come
    // back.
    const TimePoint t0{};
    TrackedKeyword::insert(*store_, {uuid(1), "notes", "US", "", t0, t0, app_.id});
    TrackedKeyword::insert(*store_, {uuid(2), "diary", "gb", "", t0, t0, app_.id});
    TrackedKeyword::insert(*store_, {uuid(3), "notes", "de", "", t0, t0, app_.id});
    TrackedCompetitor::insert(*store_, {uuid(4), "200", "us", "Bear", "", t0, app_.id});
    TrackedCompetitor::insert(*store_, {uuid(5), "300", "us", "Never refreshed", "", t0, app_.id});
    CompetitorSnapshot older;
    older.id = uuid(6);
    older.capturedAt = t0;
    older.name = "Bear Old";
    older.competitor = uuid(4);
    // The name stays empty on purpose: the context must then take "Bear" from the tracked
    // competitor, not "Bear Old" from the earlier snapshot.
    CompetitorSnapshot newer;
    newer.id = uuid(7);
    newer.capturedAt = t0 + std::chrono::hours(1);
    newer.subtitle = "Markdown notes";
    newer.primaryGenre = "Productivity";
    newer.appDescription = std::string(500, 'd');
    newer.competitor = uuid(4);
    CompetitorSnapshot::insert(*store_, older);
    CompetitorSnapshot::insert(*store_, newer);

    const AppContext context = load();
    // "notes" appears twice because it is tracked in two storefronts; duplicates are kept, and the
    // "us" passed to load() does not filter the list.
    EXPECT_EQ(context.trackedKeywords, (std::vector<std::string>{"notes", "diary", "notes"}));
    ASSERT_EQ(context.competitors.size(), 1u);  // one without snapshots is left out
    const auto& bear = context.competitors[0];
    EXPECT_EQ(bear.name, "Bear");  // the newest snapshot has no name
    EXPECT_EQ(bear.title, "Bear");
    EXPECT_EQ(bear.subtitle, "Markdown notes");
    EXPECT_EQ(bear.primaryGenre, "Productivity");
    // A description of 500 characters must come through uncut.
    EXPECT_EQ(bear.descriptionPrefix, std::string(500, 'd'));
}

}  // namespace
}  // namespace vantrel::app
