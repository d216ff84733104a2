/*
 * Drives the server's line loop from end to end: requests go in as lines of JSON text, and the
 * replies are parsed and compared. The fixture registers five small tools, some of which leave
 * traces in its members, so a test can tell whether a call ran and whether it was stopped. Tests
 * with fixed input go through run(); those that depend on timing send lines to a PipedServer in
 * stages, waiting on started_ or on output in between. Tool calls run one at a time while other
 * requests are answered meanwhile, so tests that mix the two look replies up with byID().
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <latch>
#include <map>
#include <mutex>

#include "Server/Protocol/MCPServer.hpp"
#include "tests/Server/ServerTestSupport.hpp"

namespace vantrel::mcp {
namespace {

using testing::replyLines;
using testing::runLoop;

// The replies by their ids' compact text: what is not a tool call is answered as soon as it is read,
// before the calls read ahead of it may be done.
std::map<std::string, JSON> byID(const std::vector<JSON>& replies) {
    // A second reply with the same id fails the test and only the first is kept; two null ids
    // would clash as well. String ids keep their quotes in the key.
    std::map<std::string, JSON> out;
    for (const auto& reply : replies)
        EXPECT_TRUE(out.emplace(reply["id"].dump(), reply).second) << "two replies for " << reply["id"];
    return out;
}

// Ends without a line feed, so that a test can leave the line unterminated; callers add the feed
// themselves.
std::string ping(int id) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping"})";
}

// A ping whose line is exactly `length` bytes long, padded inside its params.
std::string paddedPing(int id, std::size_t length) {
    const std::string head =
        R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping","params":{"p":")";
    const std::string tail = "\"}}";
    // The length must cover head and tail, 58 bytes for a one-digit id, or the unsigned
    // subtraction wraps round. For id 5 and length 200 the padding is 200 - 55 - 3 = 142 bytes.
    return head + std::string(length - head.size() - tail.size(), 'x') + tail;
}

class ServerLoopTest : public ::testing::Test {
protected:
    // Feeds the whole input through the fixture's registry and parses what comes out. A test
    // passes smaller limits to reach a bound with a short line.
    std::vector<JSON> run(std::string_view input, MCPServer::Limits limits = {}) {
        return replyLines(runLoop(registry_, input, limits));
    }

    // Called while the fixture is still being constructed, to fill registry_. The handlers only
    // capture this here and touch the members when a call runs.
    std::vector<ToolEntry> tools() {
        // Records its arguments on every run, {} when the call gave none, so an empty
        // lastArguments_ shows that it never ran.
        ToolEntry echo{{"vantrel_list_apps", "echo", JSONValue::emptyObject()},
                       ToolInputs::arguments,
                       [this](const ToolCall& call) {
                           lastArguments_ = call.arguments.compactText();
                           return ToolOutcome::success("ran");
                       }};
        // A tool's own failure has to reach the client as a result with isError set, not as a
        // JSON-RPC error.
        ToolEntry failing{{"vantrel_usage_status", "fails", JSONValue::emptyObject()},
                          ToolInputs::arguments,
                          [](const ToolCall&) { return ToolOutcome::error("it failed"); }};
        // The two bytes are not UTF-8, so the outcome can be made but not written as JSON.
        ToolEntry undecodable{{"vantrel_dashboard", "bad bytes", JSONValue::emptyObject()},
                              ToolInputs::arguments,
                              [](const ToolCall&) { return ToolOutcome::success("\xff\xfe"); }};
        // Waits until its caller stops it.
        ToolEntry waiting{{"vantrel_submit_for_review", "waits", JSONValue::emptyObject()},
                          ToolInputs::arguments,
                          [this](const ToolCall& call) {
                              // Tells the test that the call is running. The latch starts at 1 and
                              // may not be counted below zero, so this tool can run only once in a
                              // test.
                              started_.count_down();
                              std::mutex lock;
                              std::condition_variable_any never;
                              std::unique_lock guard(lock);
                              // The predicate is never true, so only a stop request ends the wait;
                              // a test that uses this tool has to cancel the call or end the
                              // input.
                              never.wait(guard, call.stop, [] { return false; });
                              stopped_ = call.stop.stop_requested();
                              return ToolOutcome::error("stopped");
                          }};
        // 9 MiB is 9437184 bytes, above the 8388608 that a reply may take.
        ToolEntry huge{
            {"vantrel_render_chart", "too long an answer", JSONValue::emptyObject()},
            ToolInputs::arguments,
            [](const ToolCall&) { return ToolOutcome::success(std::string(9 * 1024 * 1024, 'x')); }};
        return {echo, failing, undecodable, waiting, huge};
    }

    // A complete line with its feed, unlike ping(). It gives no arguments, which the tool then
    // sees as {}.
    static std::string call(int id, const std::string& tool) {
        return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
               R"(,"method":"tools/call","params":{"name":")" + tool + R"("}})" + "\n";
    }
    // Names the call to stop in requestId. It has no id of its own, so it is a notification and
    // gets no reply.
    static std::string cancelled(int id) {
        return R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":)" +
               std::to_string(id) + R"(,"reason":"the user gave up"}})" + "\n";
    }

    std::string lastArguments_;
    std::latch started_{1};
    // Atomic because the tool sets it on another thread while a test may be reading it.
    std::atomic<bool> stopped_{false};
    // Declared last so that it is destroyed first: its handlers refer to the members above.
    ToolRegistry registry_{tools(), testing::CountingClientMaker().maker(), testing::nullAIMaker()};
};

// With their feeds the first two lines take 4001 and 41 bytes, so the third starts at offset 4042
// and its 9000 bytes run to 13042.
TEST_F(ServerLoopTest, AnswersJoinedAndSplitLinesInOrder) {
    // The second request straddles the first 4096-byte read; the third spans three reads.
    const std::string input =
        paddedPing(1, 4000) + "\n" + ping(2) + "\n" + paddedPing(3, 9000) + "\n" + ping(4) + "\n";
    const auto replies = run(input);
    ASSERT_EQ(replies.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(replies[i]["id"], i + 1);
        EXPECT_EQ(replies[i]["result"], JSON::object());
    }
}

TEST_F(ServerLoopTest, SkipsEmptyLinesAndDropsAnUnterminatedTail) {
    // The blank lines give no reply, and ping 2 has no line feed, so the end of input discards it.
    const auto replies = run("\n\n" + ping(1) + "\n\n" + ping(2));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]["id"], 1);
}

TEST_F(ServerLoopTest, AnswersAnUnreadableLineWithParseErrorAndNullId) {
    // A lone carriage return is not an empty line: it is read as JSON and fails, just as {oops
    // does.
    const auto replies = run("\r\n{oops\n" + ping(3) + "\r\n");
    ASSERT_EQ(replies.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(replies[i]["error"]["code"], -32700);
        EXPECT_TRUE(replies[i]["id"].is_null());
        EXPECT_TRUE(replies[i]["error"]["message"].get<std::string>().starts_with("Parse error: "));
        EXPECT_FALSE(replies[i]["error"].contains("data"));
    }
    EXPECT_EQ(replies[2]["id"], 3);  // a carriage return before the line feed is white space
}

// A line that parses but is no proper request gets -32600. Its own id comes back if that is a
// string or an integer, as 5 and "k" do. For true and [1] the reply has a null id, and so it does
// for a batch, whose ids belong to its items.
TEST_F(ServerLoopTest, InvalidRequestsAreRefusedWithAnIdTheClientCanMatch) {
    const auto replies = run(R"({"jsonrpc":"2.0","id":5})"
                             "\n"
                             R"({"jsonrpc":"2.0","id":"k","method":7})"
                             "\n"
                             R"([{"jsonrpc":"2.0","id":6,"method":"ping"}])"
                             "\n"
                             R"({"jsonrpc":"2.0","id":true,"method":"initialize"})"
                             "\n"
                             R"({"jsonrpc":"2.0","id":[1],"method":"ping"})"
                             "\n"
                             R"({"jsonrpc":"2.0","id":18446744073709551615,"method":"initialize"})"
                             "\n"
                             R"({"jsonrpc":"2.0","id":9007199254740993,"method":"ping"})"
                             "\n"
                             "{\"jsonrpc\":\"2.0\",\"id\":8,\"method\":\"\xff\"}\n");
    ASSERT_EQ(replies.size(), 8u);
    const auto refused = [](const JSON& reply, const JSON& id) {
        EXPECT_EQ(reply["id"], id);
        EXPECT_EQ(reply["error"]["code"], -32600) << reply.dump();
        EXPECT_TRUE(reply["error"]["message"].get<std::string>().starts_with("Invalid Request: "));
    };
    refused(replies[0], 5);
    refused(replies[1], "k");
    refused(replies[2], nullptr);
    refused(replies[3], nullptr);
    refused(replies[4], nullptr);
    // The largest unsigned 64-bit value; held as a signed integer or a double it would come back
    // changed.
    EXPECT_EQ(replies[5]["id"].get<std::uint64_t>(), 18446744073709551615u);
    EXPECT_EQ(replies[5]["result"]["protocolVersion"], "2025-11-25");
    // This is 2^53 + 1, which a double would round to 9007199254740992.
    EXPECT_EQ(replies[6]["id"].get<std::int64_t>(), 9007199254740993);
    EXPECT_EQ(replies[7]["id"], 8);  // the id of a line that is not UTF-8
    EXPECT_EQ(replies[7]["error"]["code"], -32700);
    EXPECT_EQ(replies[7]["error"]["message"], "Parse error: $: the line is not valid UTF-8");
}

TEST_F(ServerLoopTest, NotificationsGetNoReplyAndRunNoTool) {
    // A null id counts as no id, so the tools/call here is a notification: it is neither answered
    // nor run.
    const auto replies =
        run(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
            "\n"
            R"({"jsonrpc":"2.0","id":null,"method":"tools/call","params":{"name":"vantrel_list_apps"}})"
            "\n" +
            ping(9) + "\n");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]["id"], 9);
    EXPECT_TRUE(lastArguments_.empty());
}

TEST_F(ServerLoopTest, AnswersEveryMethodAndKeepsRunningAfterShutdown) {
    const auto replies =
        run(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"x"}})"
            "\n"
            R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})"
            "\n"
            R"({"jsonrpc":"2.0","id":3,"method":"resources/list"})"
            "\n"
            R"({"jsonrpc":"2.0","id":4,"method":"tools/list"})"
            "\n"
            R"({"jsonrpc":"2.0","id":5,"method":"Ping"})"
            "\n");
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies[0]["result"]["protocolVersion"], "2025-11-25");
    // The result is null, so its presence is checked first to tell it from a missing member.
    EXPECT_TRUE(replies[1].contains("result"));
    EXPECT_TRUE(replies[1]["result"].is_null());
    EXPECT_EQ(replies[2]["error"], (JSON{{"code", -32601}, {"message", "Method not found: resources/list"}}));
    ASSERT_EQ(replies[3]["result"]["tools"].size(), 5u);
    // The first registered tool is listed first, though vantrel_dashboard would sort before it by
    // name.
    EXPECT_EQ(replies[3]["result"]["tools"][0]["name"], "vantrel_list_apps");
    // Method names are case-sensitive: Ping is not ping.
    EXPECT_EQ(replies[4]["error"]["code"], -32601);
}

TEST_F(ServerLoopTest, ToolCallsCarryTheOutcomeAndCheckTheirParams) {
    const auto replies = run(
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"vantrel_list_apps"}})"
        "\n"
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"vantrel_usage_status","arguments":[1]}})"
        "\n"
        R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":5}})"
        "\n"
        R"({"jsonrpc":"2.0","id":4,"method":"tools/call"})"
        "\n"
        R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"nope"}})"
        "\n");
    // Asserted before the lookups, because operator[] on the map would add a null entry for an id
    // that got no reply.
    ASSERT_EQ(replies.size(), 5u);
    auto reply = byID(replies);
    // The whole result is compared, so a success must not carry an isError member.
    EXPECT_EQ(reply["1"]["result"], (JSON{{"content", {{{"type", "text"}, {"text", "ran"}}}}}));
    EXPECT_EQ(lastArguments_, "{}");
    // An array given as arguments does not stop the call: the tool runs and its own error comes
    // back.
    EXPECT_EQ(reply["2"]["result"]["isError"], true);
    EXPECT_EQ(reply["2"]["result"]["content"][0]["text"], "it failed");
    for (const char* id : {"3", "4"}) {
        EXPECT_EQ(reply[id]["error"],
                  (JSON{{"code", -32602}, {"message", "tools/call requires { name, arguments }"}}));
    }
    // An unknown tool is reported inside a result, not as a JSON-RPC error as an unknown method
    // is.
    EXPECT_EQ(reply["5"]["result"]["content"][0]["text"], "Unknown tool: nope");
}

TEST_F(ServerLoopTest, AReplyThatCannotBeEncodedIsAnsweredWithInternalError) {
    const auto replies =
        run(R"({"jsonrpc":"2.0","id":"q","method":"tools/call","params":{"name":"vantrel_dashboard"}})"
            "\n" +
            ping(2) + "\n");
    ASSERT_EQ(replies.size(), 2u);
    auto reply = byID(replies);
    // The error keeps the id of the call whose reply could not be written. As a string id, it is
    // looked up with its quotes.
    EXPECT_EQ(reply[R"("q")"]["error"]["code"], -32603);
    EXPECT_EQ(reply["2"]["result"], JSON::object());
}

TEST_F(ServerLoopTest, ALineOverTheCapIsAnsweredOnceWithItsIdAndSkippedToItsLineFeed) {
    // One over-long line inside one read, one that spans several reads; the lines after them are served.
    const std::string input = paddedPing(1, 300) + "\n" + ping(2) + "\n" + paddedPing(3, 9000) + "\n" +
                              ping(4) + "\n" + paddedPing(5, 200) + "\n";
    const auto replies = run(input, {.lineBytes = 200});
    // Five lines give five replies: what is left of the 9000-byte line must not be taken for
    // further lines with errors of their own.
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies[0]["error"]["code"], -32700);
    EXPECT_EQ(replies[0]["id"], 1);
    EXPECT_EQ(replies[0]["error"]["message"],
              "Parse error: the line is longer than the 200 bytes a request may take");
    EXPECT_EQ(replies[1]["id"], 2);
    EXPECT_EQ(replies[2]["error"]["code"], -32700);
    EXPECT_EQ(replies[2]["id"], 3);
    EXPECT_EQ(replies[3]["id"], 4);
    EXPECT_EQ(replies[4]["id"], 5);  // exactly at the cap is still a line
}

TEST_F(ServerLoopTest, ACancelledCallNeverStartsAndARunningOneIsStoppedUnanswered) {
    testing::PipedServer server(registry_);
    server.send(call(1, "vantrel_submit_for_review"));
    // Without this wait the cancellation of call 1 might be read before its tool has begun, and no
    // running call would be stopped.
    started_.wait();
    // Read while the first call runs: the second is dropped before the first is stopped.
    server.send(call(2, "vantrel_list_apps") + cancelled(2) + cancelled(1) + ping(3) + "\n");
    // Lines are read in order, so the reply to ping 3 shows that both cancellations before it have
    // been read.
    server.awaitOutput(R"("id":3)");
    const auto replies = replyLines(server.finish());
    // A cancelled call gets no reply, whether it was queued or running, so only the ping is
    // answered.
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]["id"], 3);
    EXPECT_TRUE(stopped_);
    EXPECT_TRUE(lastArguments_.empty()) << "the cancelled call ran";
}

TEST_F(ServerLoopTest, AtTheEndOfInputQueuedCallsNeverRunAndTheRunningOneStops) {
    testing::PipedServer server(registry_);
    server.send(call(1, "vantrel_submit_for_review"));
    started_.wait();
    server.send(call(2, "vantrel_list_apps") + ping(3) + "\n" +
                R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":5}})" + "\n");
    // Nothing cancels call 1 in this test: the end of the input is what stops it.
    auto replies = byID(replyLines(server.finish()));
    EXPECT_TRUE(stopped_);
    EXPECT_TRUE(lastArguments_.empty()) << "a call queued behind the client's end ran";
    // What only answers, or refuses, is still answered.
    ASSERT_EQ(replies.size(), 3u);
    // Stopped by the end of input and not by a cancellation, the call still gets its reply.
    EXPECT_EQ(replies["1"]["result"]["content"][0]["text"], "stopped");
    EXPECT_EQ(replies["3"]["result"], JSON::object());
    // The bad params are found without running a tool, so this call is refused, while the valid
    // call 2 queued before it is dropped unanswered.
    EXPECT_EQ(replies["4"]["error"]["code"], -32602);
}

TEST_F(ServerLoopTest, AReplyOverTheCapIsRefusedWithAnErrorTheClientCanRead) {
    // The tool does run; only its answer is too large, and an error with the same id takes its
    // place. The ping shows that the loop goes on.
    auto replies = byID(run(call(1, "vantrel_render_chart") + ping(2) + "\n"));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies["1"]["error"]["code"], -32603);
    EXPECT_TRUE(replies["1"]["error"]["message"].get<std::string>().ends_with(
        "over the bound of 8388608 bytes a reply may take; ask for less"))
        << replies["1"]["error"]["message"];
    EXPECT_EQ(replies["2"]["result"], JSON::object());
}

TEST_F(ServerLoopTest, ALineTooDeepToReadIsRefusedWithTheIdOfItsTopLevel) {
    // The text takes only 1200 bytes, so it is the depth of 600 that makes the line unreadable,
    // not its length.
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    const auto replies = run(
        R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"vantrel_list_apps","arguments":{"x":)" +
        deep + "}}}\n" + R"({"jsonrpc":"2.0","method":"m","params":)" + deep + "}\n");
    // The second line has no id and, could it be read, would be a notification without a reply.
    // Since it cannot be read, it is answered with a null id.
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0]["id"], 7);
    EXPECT_EQ(replies[0]["error"]["code"], -32700);
    EXPECT_TRUE(replies[1]["id"].is_null());  // no id to give
    EXPECT_TRUE(lastArguments_.empty());
}

TEST_F(ServerLoopTest, PingAndTheProtocolsOwnRequestsAreAnsweredWhileACallRuns) {
    testing::PipedServer server(registry_);
    server.send(call(1, "vantrel_submit_for_review"));
    started_.wait();
    server.send(ping(2) + "\n" + R"({"jsonrpc":"2.0","id":3,"method":"tools/list"})" + "\n" +
                R"({"jsonrpc":"2.0","id":4,"method":"initialize"})" + "\n" + call(5, "vantrel_list_apps"));
    // The call waits until it is cancelled, so these come while it runs.
    server.awaitOutput(R"("id":4})");
    // The initialize reply writes its id last, hence the brace in the text awaited above. Call 5
    // may be queued by now, but it must not have run.
    EXPECT_FALSE(stopped_);
    EXPECT_TRUE(lastArguments_.empty()) << "a call ran beside the running one";
    // Stopping call 1 is what lets call 5 start.
    server.send(cancelled(1));
    server.awaitOutput(R"("id":5)");
    auto replies = byID(replyLines(server.finish()));
    EXPECT_TRUE(stopped_);
    // These are ids 2 to 5; the cancelled call 1 stays unanswered.
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies["2"]["result"], JSON::object());
    EXPECT_EQ(replies["3"]["result"]["tools"].size(), 5u);
    EXPECT_EQ(replies["4"]["result"]["serverInfo"]["name"], "vantrel-mcp");
    EXPECT_EQ(replies["5"]["result"]["content"][0]["text"], "ran");
}

struct BrokenLineCase {
    std::string name;
    std::string arguments;  // the call's arguments as written, before the id the official clients put last
    int code = 0;           // of the error; 0 for a result
    // The error's message or, when code is 0, the compact text of the arguments that the tool must
    // have received.
    std::string message;
};

void PrintTo(const BrokenLineCase& c, std::ostream* os) {
    *os << c.name;
}

// ServerLoopTest is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BrokenLineTest : public ServerLoopTest, public ::testing::WithParamInterface<BrokenLineCase> {};

// The id stands behind the broken part, so a reply with id 7 shows that reading the id does not
// stop where the arguments go wrong.
TEST_P(BrokenLineTest, IsAnsweredForTheIdThatFollowsIt) {
    const std::string line = R"({"method":"tools/call","params":{"name":"vantrel_list_apps","arguments":)" +
                             GetParam().arguments + R"(},"jsonrpc":"2.0","id":7})" + "\n";
    // The ping behind the broken line shows that the loop goes on after it.
    const auto replies = run(line + ping(8) + "\n");
    ASSERT_EQ(replies.size(), 2u);
    auto reply = byID(replies);
    EXPECT_EQ(reply["8"]["result"], JSON::object());
    if (GetParam().code == 0) {
        EXPECT_EQ(reply["7"]["result"]["content"][0]["text"], "ran");
        EXPECT_EQ(lastArguments_, GetParam().message);
    } else {
        EXPECT_EQ(reply["7"]["error"], (JSON{{"code", GetParam().code}, {"message", GetParam().message}}));
        EXPECT_TRUE(lastArguments_.empty());
    }
}

// A lone surrogate is mended: the tool gets U+FFFD, the bytes EF BF BD, in its place and the call
// succeeds. The other three lines are refused before any tool runs. In InvalidUTF8 the letter a is
// written as \x61, since a plain a after \xE9 would be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenLineTest,
                         ::testing::Values(
                             // An emoji cut in half by a length cap.
                             BrokenLineCase{"LoneSurrogate", R"({"text":"Great \ud83d"})", 0,
                                            "{\"text\":\"Great \xEF\xBF\xBD\"}"},
                             BrokenLineCase{"InvalidUTF8", "{\"text\":\"Gr\xE9\x61t\"}", -32700,
                                            "Parse error: $: the line is not valid UTF-8"},
                             BrokenLineCase{"NumberTooLarge", R"({"limit":1e309})", -32700,
                                            "Parse error: $: the data holds a number too large to read"},
                             BrokenLineCase{"TooDeep", std::string(600, '[') + std::string(600, ']'), -32700,
                                            "Parse error: $: the document is nested too deeply"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ServerLoopTest, ALineOverTheValueBoundIsRefusedUnreadWithItsId) {
    // An array of empty objects: items(3) is [{},{},{}].
    const auto items = [](int count) {
        std::string out = "[";
        for (int i = 0; i < count; ++i)
            out += i == 0 ? "{}" : ",{}";
        return out + "]";
    };
    const auto callWith = [](int id, const std::string& items) {
        return R"({"method":"tools/call","params":{"name":"vantrel_list_apps","arguments":{"x":)" + items +
               R"(}},"jsonrpc":"2.0","id":)" + std::to_string(id) + "}\n";
    };
    // Counting containers and commas, items(200) holds 1 + 200 + 199 = 400 values and items(40)
    // holds 1 + 40 + 39 = 80. The request around them adds three objects and four commas, so the
    // calls come to 407 and 87, on either side of the bound of 100.
    auto replies =
        byID(run(callWith(1, items(200)) + callWith(2, items(40)) + ping(3) + "\n", {.requestValues = 100}));
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(
        replies["1"]["error"],
        (JSON{{"code", -32700},
              {"message",
               "Parse error: the request holds more than the 100 values (objects, arrays, items and members) "
               "one may"}}));
    EXPECT_EQ(replies["2"]["result"]["content"][0]["text"], "ran");
    EXPECT_EQ(replies["3"]["result"], JSON::object());
}

TEST_F(ServerLoopTest, AnUnknownMethodIsQuotedByItsStartOnly) {
    const auto replies = run(R"({"jsonrpc":"2.0","id":1,"method":")" + std::string(100000, 'm') + "\"}\n");
    ASSERT_EQ(replies.size(), 1u);
    const auto message = replies[0]["error"]["message"].get<std::string>();
    // Of the 100000 letters 120 come back, followed by an ellipsis, so the size of the error does
    // not grow with the name a client sends.
    EXPECT_EQ(message, "Method not found: " + std::string(120, 'm') + "…");
}

}  // namespace
}  // namespace vantrel::mcp
