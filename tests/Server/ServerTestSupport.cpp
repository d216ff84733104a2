#include "tests/Server/ServerTestSupport.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <thread>

#include "Core/Client/ASCClient.hpp"
#include "Core/Client/ASCError.hpp"
#include "Server/Credentials/CredentialsError.hpp"
#include "Server/Protocol/MCPServer.hpp"
#include "Server/Registry/ToolCatalogue.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "tests/support/StandInASC.hpp"

namespace vantrel::mcp::testing {

namespace {

// A pipe may take fewer bytes than offered, so the view shrinks by what was written until it is
// empty. ASSERT_GT marks the test failed and returns from this helper only; the caller carries on.
void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        ASSERT_GT(written, 0);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

// Both threads hold a reference to this struct, so it stays at one heap address until they are
// joined. `lock` guards `written` and `ended`; in both pairs index 0 is the read end and 1 the
// write end.
struct PipedServer::State {
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    std::mutex lock;
    std::condition_variable grew;
    std::string written;
    bool ended = false;
    std::thread loop;
    std::thread drain;
};

PipedServer::PipedServer(ToolRegistry& registry, MCPServer::Limits limits)
    : state_(std::make_unique<State>()) {
    // O_CLOEXEC keeps the ends out of programs started by exec: a write end left open there would
    // keep the reader from seeing end of file.
    if (::pipe2(state_->input, O_CLOEXEC) != 0 || ::pipe2(state_->output, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipes for the loop");
    State& state = *state_;
    // The registry is captured by reference and must outlive the server. Closing the write end
    // after run() returns is what makes the drain's read return 0.
    state.loop = std::thread([&state, &registry, limits] {
        MCPServer(registry, state.input[0], state.output[1], limits).run();
        ::close(state.output[1]);
    });
    state.drain = std::thread([&state] {
        char buffer[65536];
        // The read blocks outside the lock, so a waiting test can search the text meanwhile. End
        // of file and a read error both end the loop.
        for (ssize_t got; (got = ::read(state.output[0], buffer, sizeof buffer)) > 0;) {
            std::lock_guard guard(state.lock);
            state.written.append(buffer, static_cast<std::size_t>(got));
            state.grew.notify_all();
        }
        std::lock_guard guard(state.lock);
        state.ended = true;
        state.grew.notify_all();
    });
}

// After finish() the threads are no longer joinable, hence the checks. The read ends are closed
// last, when neither thread can still be using them.
PipedServer::~PipedServer() {
    closeInput();
    if (state_->loop.joinable())
        state_->loop.join();
    if (state_->drain.joinable())
        state_->drain.join();
    ::close(state_->input[0]);
    ::close(state_->output[0]);
}

void PipedServer::send(std::string_view bytes) {
    writeAll(state_->input[1], bytes);
}

void PipedServer::awaitOutput(std::string_view needle) {
    std::unique_lock guard(state_->lock);
    // The whole text is searched on every wake, so a needle that arrived before the call, or was
    // split over two reads, is still found. `ended` stops the wait when nothing more can come.
    state_->grew.wait(guard,
                      [&] { return state_->ended || state_->written.find(needle) != std::string::npos; });
    EXPECT_NE(state_->written.find(needle), std::string::npos) << "the output ended without " << needle;
}

void PipedServer::closeInput() {
    if (state_->input[1] >= 0) {
        ::close(state_->input[1]);
        // The -1 makes a second call harmless: finish() closes the input and the destructor calls
        // this again, when the number could already belong to another descriptor.
        state_->input[1] = -1;
    }
}

// Call it once, since a second join on the same thread throws. With the drain joined, `written`
// can be read without the lock.
std::string PipedServer::finish() {
    closeInput();
    state_->loop.join();
    state_->drain.join();
    return state_->written;
}

std::string runLoop(ToolRegistry& registry, std::string_view input, MCPServer::Limits limits) {
    PipedServer server(registry, limits);
    // Empty input counts as complete, and testing it first keeps back() off an empty view.
    const bool waitForReplies = input.empty() || input.back() == '\n';
    // A tool call, so it is answered after every call before it; what is not a call was answered as it
    // was read.
    static constexpr std::string_view kLast =
        R"({"jsonrpc":"2.0","id":"loop-end","method":"tools/call","params":{"name":"loop-end"}})";
    // This must match the server's bytes exactly, key order included. If the reply's wording
    // changes, the wait below does not end, because the input is still open.
    static constexpr std::string_view kLastReply =
        R"({"jsonrpc":"2.0","id":"loop-end","result":{"content":[{"text":"Unknown tool: loop-end","type":"text"}],"isError":true}})"
        "\n";
    // A writer of its own, so a long input never waits on a reader that waits on it.
    std::thread writer([&] {
        server.send(input);
        if (waitForReplies) {
            server.send(kLast);
            server.send("\n");
        }
    });
    if (waitForReplies)
        server.awaitOutput(kLastReply);
    // The writer must be done before finish() closes the descriptor it writes to.
    writer.join();
    std::string output = server.finish();
    if (const auto last = output.find(kLastReply); waitForReplies && last != std::string::npos)
        output.erase(last, kLastReply.size());
    return output;
}

std::vector<JSON> replyLines(const std::string& output) {
    std::vector<JSON> lines;
    std::size_t start = 0;
    while (start < output.size()) {
        const auto end = output.find('\n', start);
        EXPECT_NE(end, std::string::npos) << "every reply ends in a line feed";
        if (end == std::string::npos)
            break;
        lines.push_back(JSON::parse(output.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

ClientMaker CountingClientMaker::maker() const {
    // The lambda copies the shared pointers, so a test can flip `failing` or read `calls` after
    // handing the maker over. Failed attempts count too, as the count rises before the throw.
    return [calls = calls, failing = failing]() -> ClientAndSource {
        ++*calls;
        if (*failing)
            throw CredentialsError::missing("test has no key");
        return ClientAndSource{nullptr, "test credentials"};
    };
}

AIClientMaker nullAIMaker() {
    return [] { return AIClientAndModel{nullptr, "test-model"}; };
}

std::string errorText(const std::function<void()>& body) {
    try {
        body();
    } catch (const ToolError& error) {
        return error.description();
    } catch (const ASCError& error) {
        return "ASCError: " + error.description();
    }
    return "(no error)";
}

ASCResource<ASCAppAttributes> app(std::string id, OptionalText name, OptionalText bundleId) {
    ASCResource<ASCAppAttributes> a;
    a.id = std::move(id);
    a.type = "apps";
    a.attributes.name = std::move(name);
    a.attributes.bundleId = std::move(bundleId);
    return a;
}

ASCResource<AppStoreVersionAttributes> version(std::string id, OptionalText platform,
                                               OptionalText versionString, OptionalText state) {
    ASCResource<AppStoreVersionAttributes> v;
    v.id = std::move(id);
    v.attributes.platform = std::move(platform);
    v.attributes.versionString = std::move(versionString);
    v.attributes.appStoreState = std::move(state);
    return v;
}

ASCResource<AppInfoAttributes> appInfo(std::string id) {
    ASCResource<AppInfoAttributes> info;
    info.id = std::move(id);
    return info;
}

ASCResource<AppStoreVersionLocalizationAttributes> versionLoc(std::string id, std::string locale,
                                                              OptionalText description) {
    ASCResource<AppStoreVersionLocalizationAttributes> l;
    l.id = std::move(id);
    l.attributes.locale = std::move(locale);
    l.attributes.description = std::move(description);
    return l;
}

ASCResource<AppInfoLocalizationAttributes> infoLoc(std::string id, std::string locale, OptionalText name,
                                                   OptionalText subtitle) {
    ASCResource<AppInfoLocalizationAttributes> l;
    l.id = std::move(id);
    l.attributes.locale = std::move(locale);
    l.attributes.name = std::move(name);
    l.attributes.subtitle = std::move(subtitle);
    return l;
}

JSON resourceDocument(const std::string& type, const std::string& id, JSON attributes) {
    return JSON{{"data", {{"type", type}, {"id", id}, {"attributes", std::move(attributes)}}}};
}

JSON resourceList(const std::string& type, const std::vector<ListedResource>& resources) {
    // Starting from an explicit array keeps "data" a list even when there are no resources.
    JSON data = JSON::array();
    for (const auto& resource : resources)
        data.push_back({{"type", type}, {"id", resource.id}, {"attributes", resource.attributes}});
    return JSON{{"data", data}};
}

ToolRegistry standInRegistry(const vantrel::testing::StandInASC& standIn, AIClientMaker makeAI) {
    // One client is built here and shared by every call of the maker; the lambda's copy of the
    // pointer keeps it alive as long as the registry holds the maker.
    auto client = std::make_shared<ASCClient>(standIn.makeClient());
    return ToolRegistry(
        builtTools(),
        [client] {
            return ClientAndSource{client, "stand-in"};
        },
        std::move(makeAI));
}

std::vector<JSON> standInWrites(const vantrel::testing::StandInASC& standIn) {
    std::vector<JSON> sent;
    for (const auto& request : standIn.requests()) {
        // A PATCH to /a with body {"x":1} becomes {"PATCH /a":{"x":1}}. The body goes through the
        // parser, so this suits writes that carry JSON.
        if (request.method != "GET")
            sent.push_back(JSON{{request.method + " " + request.path, JSON::parse(request.body)}});
    }
    return sent;
}

}  // namespace vantrel::mcp::testing
