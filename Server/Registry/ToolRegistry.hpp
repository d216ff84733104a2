// Server/Registry/ToolRegistry.hpp
//
// Lists the server's tools and runs one by name. The tools are given as a table of entries
// (descriptor, what the tool is given, run function); the registry lists and dispatches exactly those,
// in the order given, so a new tool is one more entry in the catalogue (builtTools()). The catalogue's
// descriptors are built at the first listing or call, not at start: initialize and ping need none.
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
#include <stop_token>
#include <string>
#include <vector>

#include "Server/Credentials/ClientMaker.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

// What a tool is given besides nothing: the arguments alone, the App Store Connect client with or
// without the arguments, or the AI client as well.
enum class ToolInputs { arguments, clientAndArguments, client, aiClientAndArguments };

using ToolRun = std::function<ToolOutcome(const ToolCall& call)>;

struct ToolEntry {
    ToolDescriptor descriptor;
    ToolInputs inputs = ToolInputs::arguments;
    ToolRun run;
};

// The error outcome's text for a failure of a tool or of building its client; an App Store Connect
// error reads "App Store Connect error: " and its renderASCError.
std::string describeToolFailure(std::exception_ptr failure);

class ToolRegistry {
public:
    // Throws std::invalid_argument for a name given twice.
    ToolRegistry(std::vector<ToolEntry> tools, ClientMaker makeClient, AIClientMaker makeClaude);
    // The catalogue's tools with the credentials resolver of the process; a name given twice throws
    // std::invalid_argument at the first listing or call.
    ToolRegistry();

    std::vector<ToolDescriptor> descriptors() const;
    // `stop` is the call's: its client, and the tool's own waits, end with OperationCancelled once it
    // is requested.
    ToolOutcome invoke(const std::string& name, const JSONValue& arguments, std::stop_token stop = {});

    // The process's one App Store Connect client; throws the resolver's error.
    std::shared_ptr<ASCClient> client();

private:
    ToolRegistry(std::function<std::vector<ToolEntry>()> catalogue, ClientMaker makeClient,
                 AIClientMaker makeClaude);
    const std::vector<ToolEntry>& tools() const;

    std::function<std::vector<ToolEntry>()> catalogue_;
    mutable std::once_flag built_;
    mutable std::vector<ToolEntry> tools_;
    ClientMaker makeClient_;
    AIClientMaker makeClaude_;
    std::mutex clientLock_;
    std::optional<std::shared_ptr<ASCClient>> cachedClient_;
};

}  // namespace vantrel::mcp
