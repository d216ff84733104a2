/*
 * Checks a Claude client that answers repeated requests from files on disk and logs what each
 * reply cost. A request is hashed into a key, the key names an entry file, and a miss goes on to
 * the inner client, whose reply is then stored and logged. A scripted inner client supplies the
 * replies and counts the asks, while a manual clock shared by cache and recorder lets entries age
 * without waiting. Further tests pin the text behind the key and exercise the cost log by itself,
 * with damaged lines, time cutoffs and impossible token counts.
 */
#include "Core/AI/CachedClaudeClient.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "Core/AI/ClaudeError.hpp"
#include "Core/Foundation/Files.hpp"
#include "tests/support/FakeClaudeClient.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using std::chrono::seconds;
using testing::FakeClaudeClient;
using testing::ManualClock;
using testing::TemporaryFolder;

// Equal content gives an equal request and so the same cache key, which is why tests can call this
// again instead of keeping the object.
ClaudeRequest request(std::string content = "Hello") {
    return ClaudeRequest{"claude-haiku-4-5-20251001",
                         500,
                         std::nullopt,
                         {ClaudeRequest::Message::user(content)},
                         std::nullopt,
                         std::nullopt};
}

// A missing file gives an empty list, and the line feed at the end of the file adds no extra line,
// so the size is the number of log entries.
std::vector<std::string> lines(const std::filesystem::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The members are built in the order declared: the cache and recorder need the folder and the
// clock, and the client needs all that stands above it. Keep that order when adding one.
class CachedClaudeClientTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeClaudeClient> inner = std::make_shared<FakeClaudeClient>();
    std::shared_ptr<ClaudeResponseCache> cache =
        std::make_shared<ClaudeResponseCache>(folder.path() / "aso" / "cache", 3600, clock);
    std::shared_ptr<ClaudeCostRecorder> recorder =
        std::make_shared<ClaudeCostRecorder>(folder.path() / "aso" / "costs.jsonl", clock);
    CachedClaudeClient client{inner, cache, recorder};

    // Builds the path from the key itself, so the tests also hold the cache to the naming rule
    // <key>.json.
    std::filesystem::path entryFile(const ClaudeRequest& r) {
        return cache->directoryURL() / (CachedClaudeClient::cacheKey(r) + ".json");
    }
};

TEST_F(CachedClaudeClientTest, FirstSendAsksAndStoresThenTheCacheAnswers) {
    // Replies are queued before the send that uses them; the two numbers are its input and output
    // tokens.
    inner->reply("Bonjour", 2000, 1000);
    EXPECT_EQ(client.send(request()).combinedText(), "Bonjour");
    EXPECT_TRUE(std::filesystem::exists(entryFile(request())));
    const auto logged = recorder->readLog();
    ASSERT_EQ(logged.size(), 1u);
    // 2,000 input tokens at 1 dollar a million cost 0.002, and 1,000 output tokens at 5 dollars a
    // million cost 0.005. The last field says that the answer did not come from the cache.
    EXPECT_EQ(logged[0], (ClaudeCostRecorder::LogEntry{clock->now(), "claude-haiku-4-5-20251001", 2000, 1000,
                                                       0.002 + 0.005, false}));

    clock->advance(seconds(3600));  // exactly the time to live: still fresh
    EXPECT_EQ(client.send(request()).combinedText(), "Bonjour");
    // Still one ask and one log line: an answer from the cache reaches neither the inner client
    // nor the log.
    EXPECT_EQ(inner->requests().size(), 1u);
    EXPECT_EQ(lines(recorder->logURL()).size(), 1u);

    clock->advance(seconds(1));  // now older: removed, asked again and stored under the same key
    inner->reply("Salut");
    EXPECT_EQ(client.send(request()).combinedText(), "Salut");
    EXPECT_EQ(inner->requests().size(), 2u);
    EXPECT_EQ(cache->get(CachedClaudeClient::cacheKey(request()))->combinedText(), "Salut");
}

TEST_F(CachedClaudeClientTest, EntryFileIsCompactWithReferenceDateSeconds) {
    inner->reply("Hi");
    client.send(request());
    const auto bytes = files::readFileIfExists(entryFile(request()));
    ASSERT_TRUE(bytes);
    // The reply "Hi" has no space of its own, so one found here could only come from the JSON's
    // layout.
    EXPECT_EQ(bytes->find_first_of(" \n"), std::string::npos);
    const JSON json = JSON::parse(*bytes);
    // Times are stored as seconds since the start of 2001 UTC, which is 978,307,200 in Unix time.
    // The manual clock starts at 1,800,000,000, so the file holds 821,692,800.
    EXPECT_EQ(json["storedAt"], 1'800'000'000.0 - 978'307'200.0);
    EXPECT_EQ(json["response"]["content"][0]["text"], "Hi");
}

TEST_F(CachedClaudeClientTest, BadEntryFilesAreRemovedAndMiss) {
    const std::string key = CachedClaudeClient::cacheKey(request());
    // The three cases are JSON cut short, an entry without its time, and a time of the wrong type.
    // Each must read as a miss and not throw, and the file must go.
    for (const std::string& garbled :
         {std::string(R"({"storedAt":8216928)"), std::string(R"({"response":{}})"),
          std::string(R"({"storedAt":"x","response":{}})")}) {
        files::writeFileAtomically(cache->directoryURL() / (key + ".json"), garbled);
        EXPECT_EQ(cache->get(key), std::nullopt) << garbled;
        EXPECT_FALSE(std::filesystem::exists(cache->directoryURL() / (key + ".json"))) << garbled;
    }
}

TEST_F(CachedClaudeClientTest, OnlyRequestKeysNameFiles) {
    ClaudeResponse response;
    response.content = {{"text", "x"}};
    // A usable key looks like a SHA-256 in lowercase hex. These fail by a path step, by uppercase
    // letters, by being one character short and by being empty.
    for (const std::string& key :
         {std::string("../escape"), std::string(64, 'A'), std::string(63, 'a'), std::string()}) {
        cache->put(key, response);
        EXPECT_EQ(cache->get(key), std::nullopt);
    }
    // is_empty throws if the folder is absent, so this also requires that the folder exists though
    // nothing was stored.
    EXPECT_TRUE(std::filesystem::is_empty(cache->directoryURL()));
    // This is where "../escape" would have landed had it been joined to the cache folder
    // unchecked.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "aso" / "escape.json"));
}

TEST_F(CachedClaudeClientTest, FailuresOfTheInnerClientStoreAndLogNothing) {
    inner->fail(ClaudeError::serverError(503, std::nullopt));
    // EXPECT_THROW would check only the type; catching the error lets its status be compared too.
    try {
        client.send(request());
        FAIL() << "expected the inner error";
    } catch (const ClaudeError& error) {
        EXPECT_EQ(error, ClaudeError::serverError(503, std::nullopt));
    }
    EXPECT_TRUE(std::filesystem::is_empty(cache->directoryURL()));
    EXPECT_FALSE(std::filesystem::exists(recorder->logURL()));
}

TEST_F(CachedClaudeClientTest, ACheckedReplyIsKeptOnlyOnceItsCheckPassed) {
    // A check rejects a reply by throwing, and sendChecked lets that exception through to its
    // caller.
    const auto usable = [](const ClaudeResponse& response) {
        if (response.combinedText() != "{}")
            throw std::runtime_error("unusable");
    };
    inner->reply("Here is what I think.");
    EXPECT_THROW(client.sendChecked(request(), usable), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(entryFile(request())));
    EXPECT_EQ(recorder->readLog().size(), 1u);  // it was paid for

    inner->reply("{}");
    EXPECT_EQ(client.sendChecked(request(), usable).combinedText(), "{}");
    EXPECT_EQ(client.sendChecked(request(), usable).combinedText(), "{}");
    EXPECT_EQ(inner->requests().size(), 2u);  // the usable reply answers the third ask

    // A reply kept before (by send, which checks nothing) that fails the check is asked again.
    inner->reply("prose");
    client.send(request("Other"));
    inner->reply("{}");
    EXPECT_EQ(client.sendChecked(request("Other"), usable).combinedText(), "{}");
    // Two asks came before, then one by send for "Other" and one more because the stored "prose"
    // failed the check. The new reply replaces the stored one.
    EXPECT_EQ(inner->requests().size(), 4u);
    EXPECT_EQ(cache->get(CachedClaudeClient::cacheKey(request("Other")))->combinedText(), "{}");
}

TEST_F(CachedClaudeClientTest, WithoutCacheOrRecorderEverySendAsks) {
    // Both the cache and the recorder are optional. The same request is sent twice here, and each
    // send uses up a queued reply.
    CachedClaudeClient bare(inner, nullptr, nullptr);
    inner->reply("a");
    inner->reply("b");
    EXPECT_EQ(bare.send(request()).combinedText(), "a");
    EXPECT_EQ(bare.send(request()).combinedText(), "b");
    EXPECT_FALSE(std::filesystem::exists(recorder->logURL()));
}

TEST_F(CachedClaudeClientTest, ClearAllEmptiesTheFolderAndToleratesItsAbsence) {
    inner->reply("Hi");
    client.send(request());
    // A nested hidden folder shows that clearing removes whatever is in the folder, not just entry
    // files.
    files::createFolders(cache->directoryURL() / ".hidden" / "deeper");
    cache->clearAll();
    EXPECT_TRUE(std::filesystem::exists(cache->directoryURL()));
    EXPECT_TRUE(std::filesystem::is_empty(cache->directoryURL()));
    std::filesystem::remove_all(cache->directoryURL());
    // With the folder gone, clearing neither throws nor creates it again.
    cache->clearAll();
    EXPECT_FALSE(std::filesystem::exists(cache->directoryURL()));
}

TEST(CacheKeyTest, HashesTheRequestText) {
    // SHA-256 of "model:m\n---\nmax:10\n---\ntemp:0.3\n---\nsystem:\n---\nm0/user:Hello", computed outside.
    ClaudeRequest r{"m", 10, std::nullopt, {ClaudeRequest::Message::user("Hello")}, 0.3, std::nullopt};
    // The literal pins the exact text that is hashed. A change to that layout would give requests
    // new keys, and entries already on disk would no longer be found.
    EXPECT_EQ(CachedClaudeClient::cacheKey(r),
              "a0aab3e58aa3819c35600b2b19b3b94c4e7aea88d2ecbfbc1b440cd308c48b34");

    auto same = r;
    // The response format is not part of the key, and an absent system prompt counts the same as
    // an empty one.
    same.responseFormat = "json_object";
    EXPECT_EQ(CachedClaudeClient::cacheKey(same), CachedClaudeClient::cacheKey(r));
    same.system = "";
    EXPECT_EQ(CachedClaudeClient::cacheKey(same), CachedClaudeClient::cacheKey(r));

    // An absent temperature must not share a key with 0.0, since the two are different requests.
    auto other = r;
    other.temperature = std::nullopt;
    auto zero = r;
    zero.temperature = 0.0;
    EXPECT_NE(CachedClaudeClient::cacheKey(other), CachedClaudeClient::cacheKey(zero));
    auto one = r;
    one.temperature = 1.0;  // a whole number keeps one zero: temp:1.0
    EXPECT_EQ(CachedClaudeClient::cacheKey(one),
              "7cad80ffd5cc8c2fb872462f22a470280efa88e8de85402c63c82a7684f157c8");

    ClaudeRequest ab{"m", -1, "S", {{"user", "a"}, {"assistant", "b"}}, std::nullopt, std::nullopt};
    EXPECT_EQ(CachedClaudeClient::cacheKey(ab),
              "032e100ea8423d5a67d0c7a2d73446b3ca1e90fe0d5b5b40a03b6bdb20de08cc");
    auto ba = ab;
    // The same two messages in the other order form another conversation, so the key must depend
    // on their positions.
    std::swap(ba.messages[0], ba.messages[1]);
    EXPECT_NE(CachedClaudeClient::cacheKey(ab), CachedClaudeClient::cacheKey(ba));
}

class CostLogTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ClaudeCostRecorder recorder{folder.path() / "logs" / "costs.jsonl", clock};
};

TEST_F(CostLogTest, MissingLogReadsEmpty) {
    // Building the recorder creates the folder but not the log file, which appears with the first
    // entry.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "logs"));
    EXPECT_TRUE(recorder.readLog().empty());
    EXPECT_EQ(recorder.totalSpend(86400), 0.0);
}

TEST_F(CostLogTest, BlankAndGarbledLinesAreSkipped) {
    const std::string good1 =
        R"({"timestamp":821692800,"model":"a","inputTokens":1,"outputTokens":2,"costUSD":0.5,"cached":false})";
    const std::string good2 =
        R"({"timestamp":821692801.5,"model":"b","inputTokens":3,"outputTokens":4,"costUSD":0,"cached":true})";
    // Five lines: a blank one, a good one, broken JSON, valid JSON that lacks fields, and a good
    // one. Bad lines must not hide the good one after them.
    files::writeFileAtomically(
        recorder.logURL(),
        "\n" + good1 + "\n{\"timestamp\":oops\n" + R"({"model":"a","inputTokens":1})" + "\n" + good2 + "\n");
    const auto entries = recorder.readLog();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].model, "a");
    EXPECT_EQ(entries[0].timestamp, TimePoint(seconds(821692800 + 978307200)));
    EXPECT_EQ(entries[1].model, "b");
    EXPECT_TRUE(entries[1].cached);
    // The half second survives: 821,692,801.5 + 978,307,200 = 1,800,000,001.5 seconds.
    EXPECT_EQ(entries[1].timestamp, TimePoint(std::chrono::milliseconds(1'800'000'001'500)));
}

TEST_F(CostLogTest, NotUTF8ReadsEmpty) {
    // The byte 0xFF never occurs in UTF-8.
    files::writeFileAtomically(recorder.logURL(), "\xff\n");
    EXPECT_TRUE(recorder.readLog().empty());
}

TEST_F(CostLogTest, TotalSpendCountsEntriesFromTheCutoff) {
    ClaudeResponse response;
    response.usage = {1'000'000, 0};
    const ClaudeRequest opus{"claude-opus-4", 1, std::nullopt, {}, std::nullopt, std::nullopt};
    recorder.record(opus, response, false);  // 15 dollars, at the cutoff below
    clock->advance(seconds(10));
    recorder.record(opus, response, true);  // a cached answer costs nothing
    clock->advance(seconds(10));
    // One million input tokens cost 1 dollar here, the same rate as the full Haiku model name in
    // the first test.
    recorder.record(ClaudeRequest{"claude-haiku-x", 1, std::nullopt, {}, std::nullopt, std::nullopt},
                    response, false);

    EXPECT_EQ(lines(recorder.logURL()).size(), 3u);
    // The clock has moved 20 seconds since the first entry, which lies exactly on the cutoff and
    // counts: 15 + 0 + 1 = 16. A window of 19 seconds drops it and leaves 1.
    EXPECT_EQ(recorder.totalSpend(20), 16.0);
    EXPECT_EQ(recorder.totalSpend(19), 1.0);
    const auto entries = recorder.readLog();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].costUSD, 0.0);
    // A cached answer keeps its token counts in the log; only its cost is zero.
    EXPECT_EQ(entries[1].inputTokens, 1'000'000);

    // Counts no reply can have add nothing to the spend.
    clock->advance(seconds(10));
    // Taken at face value, the negative input alone would lower the spend by 30 dollars.
    response.usage = {-2'000'000, -1'000'000};
    recorder.record(opus, response, false);
    EXPECT_EQ(recorder.totalSpend(30), 16.0);
}

}  // namespace
}  // namespace vantrel
