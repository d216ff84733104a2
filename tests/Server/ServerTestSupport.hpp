// tests/Server/ServerTestSupport.hpp
//
// Helpers of the server's tests: running the protocol loop over in-memory files, registries of
// stand-in tools, a clock the test moves by hand, the records a fake App Store Connect client returns,
// the documents the stand-in App Store Connect serves, and the registry of the built tools over it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Time.hpp"
#include "Server/Protocol/MCPServer.hpp"
#include "Server/Registry/ToolRegistry.hpp"

namespace vantrel::testing {
class StandInASC;
}  // namespace vantrel::testing

namespace vantrel::mcp::testing {

// A server over `registry` reading and writing pipes, its loop on a thread of its own, its output
// drained as it comes. The destructor closes the input and joins.
class PipedServer {
public:
    explicit PipedServer(ToolRegistry& registry, MCPServer::Limits limits = {});
    ~PipedServer();
    PipedServer(const PipedServer&) = delete;
    PipedServer& operator=(const PipedServer&) = delete;

    void send(std::string_view bytes);
    // Waits until the output holds `needle`.
    void awaitOutput(std::string_view needle);
    // Ends the input: the server sees the client gone.
    void closeInput();
    // Closes the input and returns everything written once the loop has returned.
    std::string finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Feeds `input` to a server over `registry` and returns everything it wrote. When the input ends with
// a line feed, the input is held open until every request has been answered (a call of an unknown
// tool sent last is answered after every call before it, and left out); otherwise it ends right after
// the bytes, as when a client quits.
std::string runLoop(ToolRegistry& registry, std::string_view input, MCPServer::Limits limits = {});

// Each output line parsed as JSON.
std::vector<JSON> replyLines(const std::string& output);

class ManualClock final : public Clock {
public:
    explicit ManualClock(TimePoint start = TimePoint(std::chrono::seconds(1767225600)))  // 2026-01-01
        : now_(start) {}
    TimePoint now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void advance(double seconds) {
        std::lock_guard lock(mutex_);
        now_ += std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(seconds));
    }

private:
    mutable std::mutex mutex_;
    TimePoint now_;
};

// A client maker that counts its calls and fails while `failing` is set.
struct CountingClientMaker {
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    std::shared_ptr<bool> failing = std::make_shared<bool>(false);
    ClientMaker maker() const;
};

AIClientMaker nullAIMaker();

// The text of what `body` throws: a ToolError's description, an App Store Connect error's as
// "ASCError: <description>", "(no error)" when it returns. Anything else propagates.
std::string errorText(const std::function<void()>& body);

// Records as the App Store Connect client returns them; what a builder does not name stays absent.
ASCResource<ASCAppAttributes> app(std::string id, OptionalText name, OptionalText bundleId = std::nullopt);
ASCResource<AppStoreVersionAttributes> version(std::string id, OptionalText platform,
                                               OptionalText versionString = std::nullopt,
                                               OptionalText state = std::nullopt);
ASCResource<AppInfoAttributes> appInfo(std::string id);
ASCResource<AppStoreVersionLocalizationAttributes> versionLoc(std::string id, std::string locale,
                                                              OptionalText description = std::nullopt);
ASCResource<AppInfoLocalizationAttributes> infoLoc(std::string id, std::string locale,
                                                   OptionalText name = std::nullopt,
                                                   OptionalText subtitle = std::nullopt);

// JSON:API documents for the stand-in App Store Connect: one resource, or a list of one type's.
struct ListedResource {
    std::string id;
    JSON attributes = JSON::object();
};
JSON resourceDocument(const std::string& type, const std::string& id, JSON attributes);
JSON resourceList(const std::string& type, const std::vector<ListedResource>& resources);

// A registry of the built tools whose App Store Connect client talks to `standIn`, which must outlive
// it. The registry can be neither copied nor moved: initialise it from the call.
ToolRegistry standInRegistry(const vantrel::testing::StandInASC& standIn,
                             AIClientMaker makeAI = nullAIMaker());

// The requests other than GET that reached `standIn`, in arrival order, each as {"METHOD path": body}.
std::vector<JSON> standInWrites(const vantrel::testing::StandInASC& standIn);

}  // namespace vantrel::mcp::testing
