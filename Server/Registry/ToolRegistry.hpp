// Server/Registry/ToolRegistry.hpp
//
// Lists the server's tools and runs one by name. The tools that are built are given as a table of
// entries (descriptor, what the tool is given, run function); the registry lists and dispatches
// exactly those, in the catalogue's order, so a new tool is one more entry in builtTools().
//
// invoke never throws: an unknown name, a failure to build the App Store Connect client and every
// failure of a tool come back as an error outcome with the text of describeToolFailure. The client is
// built at the first call of a tool that needs it and kept for the life of the process; a failed build
// keeps nothing, so the next call tries again.
//
// Thread-safety: one instance may be used from several threads; the client cache is locked, tools run
// outside the lock.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Server/Protocol/JSONValue.hpp"
#include "Server/Protocol/MCPRecords.hpp"
#include "Server/Registry/ToolOutcome.hpp"

namespace vantrel {
class ASCClient;
class ClaudeClient;
class ASCError;
}  // namespace vantrel

namespace vantrel::mcp {

// What a tool is given besides nothing: the arguments alone, the App Store Connect client with or
// without the arguments, or the AI client as well.
enum class ToolInputs { arguments, clientAndArguments, client, aiClientAndArguments };

struct ToolCall {
    const JSONValue& arguments;
    std::shared_ptr<ASCClient> client;     // set for every tool given the client
    std::shared_ptr<ClaudeClient> claude;  // set for the tool given the AI client
    std::string model;                     // the AI model identifier, with `claude`
};

using ToolRun = std::function<ToolOutcome(const ToolCall& call)>;

struct ToolEntry {
    ToolDescriptor descriptor;
    ToolInputs inputs = ToolInputs::arguments;
    ToolRun run;
};

struct ClientAndSource {
    std::shared_ptr<ASCClient> client;
    std::string source;  // names where the credentials came from, for the log
};

struct AIClientAndModel {
    std::shared_ptr<ClaudeClient> client;
    std::string model;
};

using ClientMaker = std::function<ClientAndSource()>;
using AIClientMaker = std::function<AIClientAndModel()>;

// The 42 tool names in the order "tools/list" announces them.
const std::vector<std::string>& catalogueOrder();

// The entries of every tool that is built, in any order; the registry sorts them by catalogueOrder().
std::vector<ToolEntry> builtTools();

// The error outcome's text for a failure of a tool or of building its client.
std::string describeToolFailure(std::exception_ptr failure);
// The structural rendering of an App Store Connect error: httpStatus(code: 404, body: nil).
std::string renderASCError(const ASCError& error);

class ToolRegistry {
public:
    // Throws std::invalid_argument for an entry whose name is not in the catalogue or is given twice.
    ToolRegistry(std::vector<ToolEntry> tools, ClientMaker makeClient, AIClientMaker makeClaude);
    // The built tools with the credentials resolver of the process.
    ToolRegistry();

    std::vector<ToolDescriptor> descriptors() const;
    ToolOutcome invoke(const std::string& name, const JSONValue& arguments);

    // The process's one App Store Connect client; throws the resolver's error.
    std::shared_ptr<ASCClient> client();

private:
    std::vector<ToolEntry> tools_;
    ClientMaker makeClient_;
    AIClientMaker makeClaude_;
    std::mutex clientLock_;
    std::optional<std::shared_ptr<ASCClient>> cachedClient_;
};

}  // namespace vantrel::mcp
