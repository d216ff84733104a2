/*
 * Tests KeywordTrackingStore on real files in a temporary folder: the exact bytes it writes, how
 * it treats damaged files, how it matches entries, and what happens when two writers share a file.
 * The fixture's store points at a support folder that doesn't exist yet, so a test that plants a
 * file creates that folder first. Most tests then change the list through upsert, remove or
 * appendSnapshots and look at it again with loadAll.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "Server/Tracking/KeywordTrackingStore.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::mcp {
namespace {

using vantrel::testing::TemporaryFolder;
namespace fs = std::filesystem;

TimePoint at(std::int64_t seconds) {
    return TimePoint(std::chrono::seconds(seconds));
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The parent folder must exist already; otherwise the stream fails without a word and no file
// appears.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path) << bytes;
}

// 1767225600 is 2026-01-01T00:00:00Z, the time seen in addedAt and in the name of a file moved
// aside. clock_ and folder_ are declared before store_ because store_ is built from them.
class KeywordTrackingStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<testing::ManualClock> clock_ = std::make_shared<testing::ManualClock>(at(1767225600));
    TemporaryFolder folder_;
    KeywordTrackingStore store_{folder_.path() / "support", clock_};
};

// upsert returns true for a new entry and false when it finds one. Letter case doesn't count in
// the match, so both calls reach one entry, which keeps "Notes" as first spelled while "US" is
// stored as "us".
TEST_F(KeywordTrackingStoreTest, WritesSortedKeysEscapedSlashesAndWholeSecondsAndReadsThemBack) {
    // The added fraction must not reach the file: addedAt is still written as 00:00:00Z.
    clock_->advance(0.75);
    EXPECT_TRUE(store_.upsert("com.x/notes", "Notes", "US", KeywordSnapshot{at(1767225700), 3}));
    EXPECT_FALSE(store_.upsert("COM.X/NOTES", "notes", "us", KeywordSnapshot{at(1767225800), std::nullopt}));
    // Snapshot times are the caller's, not the clock's: 1767225700 is 100 seconds into the year,
    // so 00:01:40, and 1767225800 is 00:03:20. A snapshot without a rank leaves the key out
    // instead of writing null.
    EXPECT_EQ(readFile(store_.fileURL()), R"({
  "entries" : [
    {
      "addedAt" : "2026-01-01T00:00:00Z",
      "bundleId" : "com.x\/notes",
      "country" : "us",
      "keyword" : "Notes",
      "snapshots" : [
        {
          "rank" : 3,
          "ts" : "2026-01-01T00:01:40Z"
        },
        {
          "ts" : "2026-01-01T00:03:20Z"
        }
      ]
    }
  ],
  "version" : 1
})");
    // The mask drops the set-id and sticky bits; what remains must be 0600, so only the owner can
    // read or write.
    EXPECT_EQ(fs::status(store_.fileURL()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const auto entries = store_.filter(std::string("COM.X/Notes"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].snapshots[1], (KeywordSnapshot{at(1767225800), std::nullopt}));
}

// entries is the count before the upsert, version the one expected after it.
struct FileCase {
    const char* name;
    const char* bytes;  // nullptr: no file
    std::size_t entries;
    std::int64_t version;
    bool movedAside;
};

class KeywordTrackingFileTest : public KeywordTrackingStoreTest,
                                public ::testing::WithParamInterface<FileCase> {};

// An unreadable file loads as an empty list. After the upsert its bytes must lie unchanged under
// the aside name, and the list must have grown by exactly one: from 0 to 1 for a damaged file,
// from 2 to 3 for the file with duplicates.
TEST_P(KeywordTrackingFileTest, ReadsWhatItCanAndMovesTheRestAsideBeforeWriting) {
    const FileCase& c = GetParam();
    fs::create_directories(folder_.path() / "support");
    if (c.bytes != nullptr)
        writeFile(store_.fileURL(), c.bytes);
    EXPECT_EQ(store_.loadAll().entries.size(), c.entries);

    EXPECT_TRUE(store_.upsert("com.x.new", "fresh", "us", std::nullopt));
    const auto blob = store_.loadAll();
    EXPECT_EQ(blob.entries.size(), c.entries + 1);
    EXPECT_EQ(blob.version, c.version);
    const fs::path aside = folder_.path() / "support" / "keyword-tracking.json.corrupt-2026-01-01T00:00:00Z";
    EXPECT_EQ(fs::exists(aside), c.movedAside);
    if (c.movedAside) {
        EXPECT_EQ(readFile(aside), c.bytes);
    }
}

// The two entries differ in identity by letter case alone, yet both must load. The member "extra"
// is unknown and doesn't spoil the file.
const char* const kTwoWithDuplicateKeys = R"({"version": 3, "extra": true, "entries": [
  {"bundleId": "a", "keyword": "k", "country": "us", "addedAt": "2025-01-01T00:00:00Z", "snapshots": [
    {"ts": "2025-01-02T00:00:00Z", "rank": null}]},
  {"bundleId": "A", "keyword": "K", "country": "US", "addedAt": "2025-01-01T00:00:00Z", "snapshots": []}]})";

// An empty file differs from a missing one: it holds no document, so it is moved aside. One entry
// with a fractional time or without its keys spoils the whole file, not just itself.
INSTANTIATE_TEST_SUITE_P(
    Files, KeywordTrackingFileTest,
    ::testing::Values(FileCase{"missing", nullptr, 0, 1, false}, FileCase{"empty", "", 0, 1, true},
                      FileCase{"notJSON", "{\"version\":", 0, 1, true},
                      FileCase{"fractionalTime",
                               R"({"version":1,"entries":[{"bundleId":"a","keyword":"k","country":"us",
                                   "addedAt":"2025-01-01T00:00:00.5Z","snapshots":[]}]})",
                               0, 1, true},
                      FileCase{"missingKey", R"({"version":1,"entries":[{"bundleId":"a","keyword":"k"}]})", 0,
                               1, true},
                      FileCase{"versionThreeWithDuplicates", kTwoWithDuplicateKeys, 2, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeywordTrackingEncodingTest, EmptyListsAreWrittenOnOneLineAndEverythingReadsBack) {
    EXPECT_EQ(KeywordTrackingStore::encode({}), "{\n  \"entries\" : [],\n  \"version\" : 1\n}");
    // Covers values that a round trip could lose: a version other than 1, a keyword with a quote,
    // slash and backslash, the epoch as a time, a negative rank and an absent one.
    const KeywordTrackingBlob blob{7,
                                   {{"com.x", "caf\u00e9 \"/\\", "us", at(0), {}},
                                    {"com.y", "k", "gb", at(1), {{at(2), -3}, {at(3), {}}}}}};
    const std::string bytes = KeywordTrackingStore::encode(blob);
    // The é is written as itself, while the quote, slash and backslash are escaped.
    EXPECT_NE(bytes.find(R"("keyword" : "café \"\/\\",)"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\"snapshots\" : []\n"), std::string::npos) << bytes;
    EXPECT_EQ(KeywordTrackingStore::decode(bytes), blob);
}

// upsert changes only the first match, so that entry goes from one snapshot to two and the other
// keeps none. remove takes out both at once, which is why a second remove finds nothing.
TEST_F(KeywordTrackingStoreTest, DuplicateIdentitiesAreUpdatedFirstAndRemovedTogether) {
    fs::create_directories(folder_.path() / "support");
    writeFile(store_.fileURL(), kTwoWithDuplicateKeys);
    EXPECT_FALSE(store_.upsert("a", "k", "us", KeywordSnapshot{at(1767225600), 5}));
    auto entries = store_.loadAll().entries;
    EXPECT_EQ(entries[0].snapshots.size(), 2u);
    EXPECT_EQ(entries[1].snapshots.size(), 0u);
    EXPECT_TRUE(store_.remove("A", "k", "Us"));
    EXPECT_TRUE(store_.loadAll().entries.empty());
    EXPECT_FALSE(store_.remove("A", "k", "Us"));
}

TEST_F(KeywordTrackingStoreTest, AppendsToTheEntryAsItIsNowAndDropsRemovedOnes) {
    store_.upsert("a", "one", "us", std::nullopt);
    store_.upsert("a", "two", "us", std::nullopt);
    // Another writer removes "one" and adds a snapshot to "two" after the refresh read the file.
    KeywordTrackingStore other(folder_.path() / "support", clock_);
    other.remove("a", "one", "us");
    other.upsert("a", "two", "us", KeywordSnapshot{at(1767225600), 9});
    // The result counts the snapshots that found an entry, here 1 of 2. Rank 9 from the other
    // writer must still stand before the new rank 2.
    EXPECT_EQ(store_.appendSnapshots(
                  {{"a", "one", "us", {at(1767225700), 1}}, {"a", "TWO", "us", {at(1767225700), 2}}}),
              1u);
    const auto entries = store_.loadAll().entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].snapshots, (std::vector<KeywordSnapshot>{{at(1767225600), 9}, {at(1767225700), 2}}));
}

// Each child adds 40 keywords of its own and also writes to one shared entry. All of it goes into
// the same file, so a write based on an outdated read would drop the other process's work.
TEST_F(KeywordTrackingStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kRounds = 40;
    std::vector<pid_t> children;
    for (int process = 0; process < 2; ++process) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child has to end with _exit; otherwise it would go on with the parent's loop and the
        // fixture's teardown.
        if (child == 0) {
            KeywordTrackingStore mine(folder_.path() / "support", clock_);
            for (int i = 0; i < kRounds; ++i) {
                mine.upsert("app", "kw" + std::to_string(process) + "-" + std::to_string(i), "us",
                            std::nullopt);
                mine.appendSnapshots({{"app", "shared", "us", {at(1767225600 + i), process}}});
                mine.upsert("app", "shared", "us", KeywordSnapshot{at(1767225600 + i), process});
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto entries = store_.loadAll().entries;
    // 40 keywords from each process and the shared one make 81.
    EXPECT_EQ(entries.size(), 2u * kRounds + 1);
    std::size_t shared = 0;
    for (const auto& entry : entries) {
        if (entry.keyword == "shared")
            shared = entry.snapshots.size();
    }
    // Every upsert lands; appends land once the entry exists, which the first upsert guarantees.
    EXPECT_GE(shared, 2u * kRounds);
    // With 40 rounds the bounds are 80, the upserts alone, and 160, upserts and appends together.
    EXPECT_LE(shared, 4u * kRounds);
}

TEST_F(KeywordTrackingStoreTest, RemovingWhatIsNotTrackedCreatesNothing) {
    EXPECT_FALSE(store_.remove("com.x", "k", "us"));
    EXPECT_FALSE(fs::exists(folder_.path() / "support"));
    store_.upsert("com.x", "other", "us", std::nullopt);
    // With any lock file of the upsert gone, a new one would show that the remove below had
    // created it.
    fs::remove(store_.fileURL().string() + ".lock");
    EXPECT_FALSE(store_.remove("com.x", "k", "us"));
    EXPECT_FALSE(fs::exists(store_.fileURL().string() + ".lock"));
    EXPECT_TRUE(store_.remove("com.x", "OTHER", "US"));
}

// A composed é and an e followed by U+0301 are different bytes but canonically equivalent, so the
// snapshot must find the entry, here across letter case too. The one for "gone" has no entry and
// isn't counted.
TEST_F(KeywordTrackingStoreTest, SnapshotsFindTheirEntryUpToCanonicalEquivalence) {
    store_.upsert("com.x", "caf\u00E9", "us", std::nullopt);  // composed
    store_.upsert("com.x", "tea", "us", std::nullopt);
    const std::size_t appended =
        store_.appendSnapshots({{"COM.X", "cafe\u0301", "US", {at(10), 3}},  // decomposed
                                {"com.x", "tea", "us", {at(10), std::nullopt}},
                                {"com.x", "gone", "us", {at(10), 1}}});
    EXPECT_EQ(appended, 2u);
    const auto entries = store_.loadAll().entries;
    EXPECT_EQ(entries[0].snapshots, (std::vector<KeywordSnapshot>{{at(10), 3}}));
    EXPECT_EQ(entries[1].snapshots.size(), 1u);
}

// Unlike a damaged file, one over the cap is neither read as empty nor moved aside; reading and
// writing calls alike throw.
TEST_F(KeywordTrackingStoreTest, AFileOverTheCapIsAnErrorNamingItAndStaysWhereItIs) {
    store_.upsert("com.x", "k", "us", std::nullopt);
    fs::resize_file(store_.fileURL(), KeywordTrackingStore::maxFileBytes + 1);  // sparse: no disk used
    for (const auto& operation :
         std::vector<std::function<void()>>{[&] { store_.loadAll(); }, [&] { store_.filter(std::nullopt); },
                                            [&] { store_.upsert("com.x", "new", "us", std::nullopt); },
                                            [&] { store_.remove("com.x", "k", "us"); }}) {
        try {
            operation();
            ADD_FAILURE() << "the oversized file was read";
        } catch (const KeywordTrackingStoreError& error) {
            EXPECT_NE(std::string(error.what()).find(store_.fileURL().string()), std::string::npos)
                << error.what();
        }
    }
    EXPECT_EQ(fs::file_size(store_.fileURL()), KeywordTrackingStore::maxFileBytes + 1);
    // The tracking file and its lock file make two; a copy moved aside would be a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path() / "support"), fs::directory_iterator{}), 2);
}

// The upsert must throw before it writes, or the damaged bytes would be overwritten with no copy
// kept. Loading needs no rename and still gives an empty list.
TEST_F(KeywordTrackingStoreTest, AFileThatCannotBeMovedAsideFailsTheWrite) {
    fs::create_directories(folder_.path() / "support");
    writeFile(store_.fileURL(), "garbage");
    // A non-empty folder where the file would be moved to makes the rename fail, for root as well.
    const fs::path aside = folder_.path() / "support" / "keyword-tracking.json.corrupt-2026-01-01T00:00:00Z";
    fs::create_directories(aside / "occupied");
    EXPECT_THROW(store_.upsert("a", "k", "us", std::nullopt), KeywordTrackingStoreError);
    EXPECT_EQ(readFile(store_.fileURL()), "garbage");
    EXPECT_TRUE(store_.loadAll().entries.empty());
}

}  // namespace
}  // namespace vantrel::mcp
