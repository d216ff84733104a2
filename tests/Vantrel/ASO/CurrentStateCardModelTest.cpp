// The current-state card: the merge of draft, lookup and page, the sources against loopback stand-ins
// of the public store, the texts the card shows, and which load gets to show its snapshot.
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Stores/BookmarkResolver.hpp"
#include "Vantrel/ASO/CurrentStateCardModel.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using vantrel::testing::LoopbackServer;
using vantrel::testing::ScopedEnvironment;
using Model = CurrentStateCardModel;
using Snapshot = CurrentStateSnapshot;
using Source = Snapshot::ValueSource;

// A full answer from the lookup. Tests take a copy and blank or spoil one field to see what the
// merge does without it.
ITunesAppResult lookupResult() {
    ITunesAppResult result;
    result.trackId = 100;
    result.trackName = "Notes Live";
    result.description = "Live description";
    result.primaryGenreName = "Productivity";
    result.averageUserRating = 4.65;
    result.userRatingCount = 1234;
    result.formattedPrice = "Free";
    result.version = "2.1";
    result.currentVersionReleaseDate = "2026-12-01T08:00:00Z";
    result.artworkUrl100 = "https://example.com/icon.png";
    return result;
}

TEST(CurrentStateSnapshotTest, EachFieldTakesTheFirstSourceThatHasIt) {
    Snapshot::Sources nothing;
    const Snapshot bare = Snapshot::merged("Notes", nothing);
    // The app's own name fills the title, but it is no source: the badge stays unknown.
    EXPECT_EQ(bare.title, "Notes");
    EXPECT_EQ(bare.titleSource, Source::unknown);
    for (const auto source : {bare.subtitleSource, bare.keywordsSource, bare.descriptionSource})
        EXPECT_EQ(source, Source::unknown);
    EXPECT_FALSE(bare.subtitle || bare.keywordsField || bare.descriptionPrefix || bare.rating ||
                 bare.iconURL);
    EXPECT_FALSE(bare.lookupAvailable || bare.bookmarkResolved);

    Snapshot::Sources live;
    live.lookup = lookupResult();
    // The lookup result carries no subtitle, so the page is the one live place it can come from,
    // and it gets a source of its own.
    live.scrapedSubtitle = "Jot & plan";
    const Snapshot fromLive = Snapshot::merged("Notes", live);
    EXPECT_EQ(fromLive.title, "Notes Live");
    EXPECT_EQ(fromLive.titleSource, Source::live);
    EXPECT_EQ(fromLive.subtitle, "Jot & plan");
    EXPECT_EQ(fromLive.subtitleSource, Source::scrape);
    EXPECT_EQ(fromLive.descriptionPrefix, "Live description");
    EXPECT_EQ(fromLive.descriptionSource, Source::live);
    EXPECT_EQ(fromLive.keywordsSource, Source::unknown);
    EXPECT_EQ(fromLive.lastUpdate, "2026-12-01T08:00:00Z");
    EXPECT_EQ(fromLive.iconURL, "https://example.com/icon.png");
    EXPECT_EQ(fromLive.ratingCount, 1234);
    EXPECT_TRUE(fromLive.lookupAvailable);

    // Starts from the live sources, so the draft has to win against values that are present and
    // not merely fill gaps.
    Snapshot::Sources drafted = live;
    drafted.bookmarkResolved = true;
    drafted.draft.title = "Notes Local";
    drafted.draft.subtitle = "Write it down";
    drafted.draft.keywordsField = "notes,todo";
    drafted.draft.description = std::string(500, 'd');
    // Changes the copy alone; `live` keeps its valid address. An address that does not parse gives
    // no icon instead of a broken one.
    drafted.lookup->artworkUrl100 = "not an address";
    const Snapshot fromDraft = Snapshot::merged("Notes", drafted);
    EXPECT_EQ(fromDraft.title, "Notes Local");
    EXPECT_EQ(fromDraft.subtitle, "Write it down");
    EXPECT_EQ(fromDraft.keywordsField, "notes,todo");
    EXPECT_EQ(fromDraft.descriptionPrefix->size(), 500u);  // kept whole
    for (const auto source : {fromDraft.titleSource, fromDraft.subtitleSource, fromDraft.keywordsSource,
                              fromDraft.descriptionSource})
        EXPECT_EQ(source, Source::localDraft);
    EXPECT_FALSE(fromDraft.iconURL);
    EXPECT_TRUE(fromDraft.bookmarkResolved);

    // With neither a draft nor a live description the source falls back to unknown.
    live.lookup->description.reset();
    EXPECT_EQ(Snapshot::merged("Notes", live).descriptionSource, Source::unknown);
}

const char* lookupBody = R"({"resultCount":1,"results":[{"trackId":100,"trackName":"Notes Live",
    "description":"Live description","averageUserRating":4.5,"userRatingCount":12}]})";
// The entity is decoded on the way in: the tests expect "Jot & plan".
const char* pageBody = R"(<html><p class="subtitle">Jot &amp; plan</p></html>)";

// Loads snapshots through the real HTTP client against two loopback servers, one for the lookup
// and one for the store page. Their request lists show which source was asked, which matters as
// much as the merged values. The app starts with neither a store id nor a bookmark; each test adds
// what it needs.
class CurrentStateSourcesTest : public ::testing::Test {
protected:
    CurrentStateSourcesTest() {
        app_.id = "3f0c7c1e-0000-4000-8000-000000000001";
        app_.displayName = "Notes";
        // The page answers in all the tests, so a missing request to web_ means that it was not
        // asked for. The lookup answer is left to each test.
        web_.on("GET", "/us/app/id100", {200, {}, pageBody, "text/html"});
    }

    void writeLocal(const std::string& locale, const std::string& file, const std::string& content) {
        const fs::path folder = home_.home() / "metadata" / "ios" / locale;
        // Creates the missing parents and accepts a folder that already exists, so one test can
        // write several files for a locale.
        fs::create_directories(folder);
        // The stream is a temporary and closes at the end of the statement, so the content is on
        // disk before load() reads it.
        std::ofstream(folder / file) << content;
        // The bookmark points at the metadata folder, not at the platform or locale folder below
        // it. Finding "ios" and the locale is left to the code under test.
        app_.metadataFolderBookmark = BookmarkResolver::makeBookmark(home_.home() / "metadata");
    }
    Snapshot load() { return Snapshot::load(app_, "us", std::make_shared<CurlHTTPClient>()); }

    vantrel::testing::TemporaryHome home_;
    LoopbackServer itunes_;
    LoopbackServer web_;
    ScopedEnvironment loopback_{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    // The servers are declared above because their addresses are needed here. Members go in
    // reverse order, so the variables are gone before the servers are.
    ScopedEnvironment itunesBase_{"VANTREL_ITUNES_BASE_URL", itunes_.baseURL()};
    ScopedEnvironment webBase_{"VANTREL_APPSTORE_WEB_BASE_URL", web_.baseURL()};
    ManagedApp app_;
};

TEST_F(CurrentStateSourcesTest, NoStoreIDAndNoBookmarkSendsNothing) {
    const Snapshot snapshot = load();
    // Equal to a merge of no sources at all, so a load with nothing to ask leaves no trace in any
    // field.
    EXPECT_EQ(snapshot, Snapshot::merged("Notes", {}));
    EXPECT_TRUE(itunes_.requests().empty());
    EXPECT_TRUE(web_.requests().empty());
}

TEST_F(CurrentStateSourcesTest, ADraftSubtitleSkipsThePageEvenWhenTheLookupFails) {
    app_.appStoreId = "100";
    itunes_.on("GET", "/lookup", {500, {}, "down", "text/plain"});
    writeLocal("en-US", "name.txt", "Notes Local");
    // The line break at the end of the file is not part of the subtitle.
    writeLocal("en-US", "subtitle.txt", "Write it down\n");
    const Snapshot snapshot = load();
    EXPECT_EQ(snapshot.subtitle, "Write it down");
    EXPECT_FALSE(snapshot.lookupAvailable);
    EXPECT_TRUE(snapshot.bookmarkResolved);
    // Checks that the lookup was tried, not how often.
    EXPECT_FALSE(itunes_.requests().empty());
    // The page is read for its subtitle, so a draft subtitle makes the request pointless, even
    // though the failed lookup leaves other fields empty.
    EXPECT_TRUE(web_.requests().empty());
}

TEST_F(CurrentStateSourcesTest, TheLookupFailingLeavesThePageSubtitle) {
    app_.appStoreId = "100";
    itunes_.on("GET", "/lookup", {404, {}, "{}"});
    writeLocal("en-US", "subtitle.txt", "   \n");  // blank counts as none
    const Snapshot snapshot = load();
    EXPECT_EQ(snapshot.subtitle, "Jot & plan");
    EXPECT_EQ(snapshot.subtitleSource, Source::scrape);
    // No draft name was written and the lookup failed, so the title falls back to the app's
    // display name.
    EXPECT_EQ(snapshot.title, "Notes");
    EXPECT_FALSE(snapshot.lookupAvailable);
    ASSERT_EQ(web_.requests().size(), 1u);
}

TEST_F(CurrentStateSourcesTest, ABlankSourceLocaleReadsTheEnglishDraftAndTheLookupFillsTheRest) {
    app_.appStoreId = "100";
    // Spaces alone count as no locale, and the files under en-US are read.
    app_.sourceLocale = "  ";
    itunes_.on("GET", "/lookup", {200, {}, lookupBody});
    writeLocal("en-US", "name.txt", "Notes Local");
    writeLocal("en-US", "subtitle.txt", "Write it down");
    const Snapshot snapshot = load();
    EXPECT_EQ(snapshot.title, "Notes Local");
    EXPECT_EQ(snapshot.titleSource, Source::localDraft);
    // The draft has no description file, so this field comes from the lookup while the title stays
    // with the draft. The choice is made field by field.
    EXPECT_EQ(snapshot.descriptionPrefix, "Live description");
    EXPECT_EQ(snapshot.rating, 4.5);
    EXPECT_TRUE(snapshot.lookupAvailable);
}

TEST(CurrentStateTextsTest, CountersChangeToneAtTheLimitLessThree) {
    // Each limit is tried on both sides of its two edges. For 30, the warning covers 27 to 30
    // inclusive, 26 is still a success and 31 is over. For 100, the same edges lie at 97 and 101.
    const std::vector<std::tuple<std::size_t, std::size_t, ListingTone>> cases{
        {26, 30, ListingTone::success},   {27, 30, ListingTone::warning},  {30, 30, ListingTone::warning},
        {31, 30, ListingTone::danger},    {96, 100, ListingTone::success}, {97, 100, ListingTone::warning},
        {100, 100, ListingTone::warning}, {101, 100, ListingTone::danger}};
    for (const auto& [length, limit, tone] : cases)
        EXPECT_EQ(Model::counterTone(length, limit), tone) << length << "/" << limit;
    EXPECT_EQ(Model::counterText(18, 30), "18/30");
}

TEST(CurrentStateTextsTest, TheDescriptionIsCutAfter170UserPerceivedCharacters) {
    // Exactly at the limit the text is unchanged, without an ellipsis. One character more is cut
    // and marked.
    const std::string exact(170, 'a');
    EXPECT_EQ(Model::shownDescription(exact), QString::fromStdString(exact));
    EXPECT_EQ(Model::shownDescription(exact + "b"), QString::fromStdString(exact) + "…");

    std::string emoji;
    // One more than the limit, so exactly one emoji must go. Counting code points or bytes would
    // cut far earlier and could split a family in two.
    for (int i = 0; i < 171; ++i)
        emoji += "👩‍👩‍👧";  // one character of several code points
    const QString cut = Model::shownDescription(emoji);
    EXPECT_TRUE(cut.endsWith("…"));
    // All the emoji have the same length in bytes, so the division is exact: 18 bytes each, 3078
    // in all, and 3060 for the first 170. chopped(1) takes off the ellipsis.
    EXPECT_EQ(cut.chopped(1), QString::fromStdString(emoji.substr(0, emoji.size() / 171 * 170)));

    std::string marks;
    // A letter and a combining accent: two code points that a reader sees as one character.
    for (int i = 0; i < 170; ++i)
        marks += "e\u0301";
    EXPECT_EQ(Model::shownDescription(marks), QString::fromStdString(marks));  // 170, not 340
}

TEST(CurrentStateTextsTest, RatingCountAndUpdatedTexts) {
    // One decimal place, kept for whole ratings too.
    EXPECT_EQ(Model::ratingText(4.65), "4.7");
    EXPECT_EQ(Model::ratingText(4.0), "4.0");
    // A rating of zero counts as no rating, and so does a review count of zero below.
    EXPECT_FALSE(Model::ratingText(0.0));
    EXPECT_FALSE(Model::ratingText(std::nullopt));

    const LocaleFormat english("en_US");
    // The text has no singular form. The locale changes the digit grouping and not the word.
    EXPECT_EQ(Model::reviewsText(1, english), "1 reviews");
    EXPECT_EQ(Model::reviewsText(1234567, english), "1,234,567 reviews");
    EXPECT_EQ(Model::reviewsText(1234567, LocaleFormat("de_DE")), "1.234.567 reviews");
    EXPECT_FALSE(Model::reviewsText(0));
    EXPECT_FALSE(Model::reviewsText(std::nullopt));

    const TimePoint now = *parseISO8601("2026-12-04T08:00:00Z");
    // Timestamps with and without fractions of a second are both read. A bare date, further down,
    // is not.
    EXPECT_TRUE(Model::updatedText("2026-12-01T08:00:00.123Z", now));
    const auto whole = Model::updatedText("2026-12-01T08:00:00Z", now);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->startsWith("Updated "));
    EXPECT_FALSE(Model::updatedText("2026-12-01", now));
    EXPECT_FALSE(Model::updatedText(std::nullopt, now));

    Snapshot snapshot;
    // Set but empty, which differs from absent: it still takes its place in the chip order.
    snapshot.primaryGenre = "";
    snapshot.version = "2.1";
    snapshot.lastUpdate = "yesterday";
    snapshot.price = "Free";
    const auto chips = Model::metaChips(snapshot, now);
    ASSERT_EQ(chips.size(), 3u);  // an empty genre still makes a chip; an unreadable date none
    EXPECT_EQ(chips[0], (Model::Chip{"folder", ""}));
    EXPECT_EQ(chips[1], (Model::Chip{"tag", "v2.1"}));
    EXPECT_EQ(chips[2], (Model::Chip{"tag.circle", "Free"}));
    // A value scraped from the page is labelled LIVE, though its source is kept apart from that of
    // the lookup.
    EXPECT_EQ(Model::badge(Source::scrape).text, "LIVE");
    EXPECT_EQ(Model::badge(Source::unknown).text, "—");
    EXPECT_EQ(Model::badge(Source::localDraft).tone, ListingTone::warning);
}

// Runs each task on a thread of its own and numbers it in the order it was handed in, so the loads
// can take their turns in that order however the threads are scheduled.
class OrderedThreads final : public TaskPool {
public:
    ~OrderedThreads() override {
        // A joinable std::thread must not be destroyed, and the tasks still use the counters, so
        // the threads end before any member goes.
        for (auto& thread : threads_)
            thread.join();
    }
    void run(std::function<void()> work) override {
        std::lock_guard guard(lock_);
        // Taken on the caller's thread, under the lock. Numbering inside the new thread would give
        // the order in which the threads happened to start.
        const int order = submitted_++;
        threads_.emplace_back([this, work = std::move(work), order] {
            // Each thread has its own copy, set before the work so that the load inside it can
            // read its number.
            submission = order;
            work();
            // Counted after work() has returned, which is later than HeldLoads::finished: that one
            // rises while the load is still running.
            ++returned_;
        });
    }
    // Tasks that returned, and so handed their delivery to the GUI thread.
    int returned() const { return returned_; }
    static thread_local int submission;

private:
    std::mutex lock_;
    int submitted_ = 0;
    std::atomic<int> returned_ = 0;
    std::vector<std::thread> threads_;
};
// Threads not started by this pool keep -1, a number that no turn ever has.
thread_local int OrderedThreads::submission = -1;

// A load whose answer the test holds back until it lets it go. The loads claim the held answers in
// the order the model started them, not in the order their threads happen to run.
class HeldLoads {
public:
    Model::Services services() {
        // The services refer to threads_ and the load captures `this`, so a HeldLoads must outlive
        // the model that uses it. The tests declare it first.
        Model::Services services{.pool = threads_};
        services.load = [this](const ManagedApp& app, const std::string&, std::stop_token) {
            std::shared_future<std::string> title;
            {
                std::unique_lock guard(lock_);
                // Waits for its own number. The turns count from 0 with no gaps, so each task of
                // the pool has to call load once; a task that did not would leave the later ones
                // waiting.
                turn_.wait(guard, [&] { return nextTurn_ == OrderedThreads::submission; });
                auto& held = held_[app.id];
                if (!held.empty()) {
                    // The oldest held answer of this app is claimed. A load that finds none goes
                    // straight through.
                    title = held.front();
                    held.erase(held.begin());
                }
                ++nextTurn_;
                // Wakes all the waiting loads, as any one of them may have the next number.
                turn_.notify_all();
            }
            Snapshot snapshot;
            // Outside the lock, because a held load blocks here and the later loads must still be
            // able to take their turns. A future that was never claimed is not valid, and the
            // app's name is used.
            snapshot.title = title.valid() ? title.get() : app.displayName;
            ++finished;
            return snapshot;
        };
        return services;
    }
    // The next load of the app waits for `release`.
    void holdNext(const std::string& appID, std::shared_future<std::string> release) {
        // Call it before the load starts: a load that has already taken its turn no longer looks
        // at the list.
        std::lock_guard guard(lock_);
        held_[appID].push_back(std::move(release));
    }

    std::atomic<int> finished = 0;
    int returned() const { return threads_.returned(); }

private:
    std::mutex lock_;
    std::condition_variable turn_;
    int nextTurn_ = 0;
    std::map<std::string, std::vector<std::shared_future<std::string>>> held_;
    OrderedThreads threads_;  // last, so its threads end before the rest goes
};

// Lets the deliveries of the loads arrive: a load's task has queued its delivery when it returns.
void settle(const HeldLoads& loads, int finished) {
    // The number is the total since the HeldLoads was made, dropped loads included. Both counters
    // are needed, since a load can have finished while its task has not yet queued the delivery.
    ASSERT_TRUE(
        testing::processUntil([&] { return loads.finished == finished && loads.returned() == finished; }));
    // The condition may have become true after the last round of events, so one more round
    // delivers what is left.
    QCoreApplication::processEvents();
}

ManagedApp namedApp(const std::string& id, const std::string& name) {
    ManagedApp app;
    app.id = id;
    app.displayName = name;
    return app;
}

TEST(CurrentStateCardModelTest, OnlyTheNewestLoadForTheShownAppApplies) {
    HeldLoads loads;
    std::promise<std::string> firstA;
    loads.holdNext("a", firstA.get_future().share());
    Model model(namedApp("a", "Alpha"), "us", loads.services());
    // Making the model loads nothing; the card has to be shown first.
    EXPECT_EQ(model.loadingState(), Model::LoadState::idle);
    model.cardShown();
    EXPECT_EQ(model.loadingState(), Model::LoadState::loading);

    // Starts a second load while the first is held. Nothing is held for "b", so it finishes first.
    model.setApp(namedApp("b", "Beta"), "us");
    ASSERT_TRUE(testing::processUntil([&] { return model.loadingState() == Model::LoadState::ready; }));
    EXPECT_EQ(model.snapshot()->title, "Beta");

    firstA.set_value("Alpha late");
    // Waits for the late load to have been delivered; otherwise the check below could pass merely
    // because it had not arrived.
    settle(loads, 2);
    EXPECT_EQ(model.snapshot()->title, "Beta");  // another app's late snapshot never shows
}

TEST(CurrentStateCardModelTest, AHeldLoadThatEndsAfterANewerOneIsDropped) {
    HeldLoads loads;
    std::promise<std::string> first;
    loads.holdNext("a", first.get_future().share());
    Model model(namedApp("a", "Alpha"), "us", loads.services());
    model.cardShown();
    model.cardHidden();
    // Showing the card again starts load two. The turns guarantee that load one has claimed the
    // held answer, so this one gets the plain "Alpha".
    model.cardShown();
    ASSERT_TRUE(testing::processUntil([&] { return model.loadingState() == Model::LoadState::ready; }));
    EXPECT_EQ(model.snapshot()->title, "Alpha");

    model.cardHidden();
    model.cardShown();  // a reload keeps the earlier snapshot on screen
    // The new result needs the event loop to arrive, so the state is still loading here, however
    // fast the thread was.
    EXPECT_EQ(model.loadingState(), Model::LoadState::loading);
    EXPECT_EQ(model.snapshot()->title, "Alpha");
    // The first load ends while the third may still be under way, and both belong to the same app.
    // The app's id alone could not tell them apart.
    first.set_value("Alpha first");
    settle(loads, 3);
    EXPECT_EQ(model.snapshot()->title, "Alpha");
    EXPECT_EQ(model.loadingState(), Model::LoadState::ready);
}

TEST(CurrentStateCardModelTest, EachLoadStartsFromTheAppAsTheStoreHoldsIt) {
    // The tasks run on this thread when the test says so, which lets it change the stored app
    // between two loads.
    vantrel::testing::ManualTaskPool pool;
    ManagedApp stored = namedApp("a", "Alpha");
    bool unreadable = false;
    std::vector<std::string> seen;
    Model::Services services{.pool = pool};
    services.load = [&](const ManagedApp& app, const std::string&, std::stop_token) {
        seen.push_back(app.appStoreId);
        return Snapshot{};
    };
    services.currentApp = [&](const std::string& id) -> std::optional<ManagedApp> {
        // Stands for a store that fails to read, as opposed to one that no longer has the app,
        // which gives nullopt.
        if (unreadable)
            throw std::runtime_error("database is locked");
        return id == stored.id ? std::optional(stored) : std::nullopt;
    };
    Model model(namedApp("a", "Alpha"), "us", services);
    model.cardShown();
    pool.runAll();
    stored.appStoreId = "1000000002";  // saved after the card was made
    model.cardHidden();
    model.cardShown();
    pool.runAll();
    unreadable = true;  // the app last read still loads
    model.cardHidden();
    model.cardShown();
    pool.runAll();
    // Load one sees the app as first stored and load two the saved id. Load three cannot read the
    // store and reuses what load two read, not the app the model was made with.
    EXPECT_EQ(seen, (std::vector<std::string>{"", "1000000002", "1000000002"}));
    EXPECT_EQ(model.app().appStoreId, "1000000002");
}

}  // namespace
}  // namespace vantrel::app
