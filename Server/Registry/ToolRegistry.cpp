/*
 * Finds a tool's entry by name, gathers what its inputs value asks for and runs it, turning
 * whatever is thrown on the way into text. The entries come either straight from a constructor or
 * from catalogue_ on first use, and pass the same check for repeated names. The App Store Connect
 * client is shared between calls, while the AI client is made anew for each call that takes one.
 */
#include "Server/Registry/ToolRegistry.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "Core/Client/ASCClient.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Paths.hpp"
#include "Core/PublicStore/ASOError.hpp"
#include "Core/Revenue/ReportParserError.hpp"
#include "Server/Credentials/CredentialsError.hpp"
#include "Server/Credentials/CredentialsResolver.hpp"
#include "Server/Foundation/ServerLog.hpp"
#include "Server/Registry/ToolCatalogue.hpp"
#include "Server/ToolContract/ASCErrorRendering.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

namespace {

// A path as a message shows it: under the user's home folder from "~", so no answer spells out where
// the home lies.
std::string shownPath(const std::filesystem::path& path) {
    std::string home = paths::homeFolder().lexically_normal().string();
    // Trailing slashes go first so that the next byte of the path can be tested for a separator:
    // with the home /home/u/, /home/u/a.txt becomes ~/a.txt, but /home/u2/a.txt stays as it is.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    const std::string text = path.string();
    if (!home.empty() && home != "/" && text.starts_with(home) && text.size() > home.size() &&
        text[home.size()] == '/')
        return "~" + text.substr(home.size());
    return text;
}

std::vector<ToolEntry> checkedNames(std::vector<ToolEntry> tools) {
    std::set<std::string> names;
    for (const auto& entry : tools) {
        if (!names.insert(entry.descriptor.name).second)
            throw std::invalid_argument("tool listed twice: " + entry.descriptor.name);
    }
    return tools;
}

}  // namespace

// The pointer must not be null, since rethrowing a null one is undefined. Handlers are tried from
// the top, so std::exception has to stay below the specific types: above them it would catch those
// derived from it and their own wording would be lost.
std::string describeToolFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const files::FileError& error) {
        return "Unexpected error: " + shownPath(error.path()) + ": " + error.reason();
    } catch (const ToolError& error) {
        return error.description();
    } catch (const CredentialsError& error) {
        return error.description();
    } catch (const ASCError& error) {
        return "App Store Connect error: " + renderASCError(error);
    } catch (const ASOError& error) {
        return error.description();
    } catch (const ReportParserError& error) {
        return error.description();
    } catch (const std::exception& error) {
        return std::string("Unexpected error: ") + error.what();
    } catch (...) {
        return "Unexpected error: unknown failure";
    }
}

// catalogue_ stays empty here, which is how tools() knows that the list is already complete.
ToolRegistry::ToolRegistry(std::vector<ToolEntry> tools, ClientMaker makeClient, AIClientMaker makeClaude)
    : makeClient_(std::move(makeClient)), makeClaude_(std::move(makeClaude)) {
    tools_ = checkedNames(std::move(tools));
}

ToolRegistry::ToolRegistry(std::function<std::vector<ToolEntry>()> catalogue, ClientMaker makeClient,
                           AIClientMaker makeClaude)
    : catalogue_(std::move(catalogue)),
      makeClient_(std::move(makeClient)),
      makeClaude_(std::move(makeClaude)) {}

// Both makers only run when a call needs their client, so constructing the registry looks up no
// credentials.
ToolRegistry::ToolRegistry()
    : ToolRegistry(
          std::function<std::vector<ToolEntry>()>(builtTools),
          [] { return CredentialsResolver().makeClient(); },
          [] { return CredentialsResolver().makeClaude(); }) {}

// Threads that arrive during the first build wait in call_once. The list does not change after
// that, so the returned reference can be read without a lock.
const std::vector<ToolEntry>& ToolRegistry::tools() const {
    // Tools given to the constructor have no catalogue. A throw leaves the flag unset, so the next use
    // builds again.
    if (catalogue_)
        std::call_once(built_, [this] { tools_ = checkedNames(catalogue_()); });
    return tools_;
}

std::vector<ToolDescriptor> ToolRegistry::descriptors() const {
    const auto& tools = this->tools();
    std::vector<ToolDescriptor> out;
    out.reserve(tools.size());
    for (const auto& entry : tools)
        out.push_back(entry.descriptor);
    return out;
}

std::shared_ptr<ASCClient> ToolRegistry::client() {
    // Held while the client is built, so simultaneous first calls share one client. makeClient_
    // must not call client() itself, as the mutex is not recursive.
    std::lock_guard lock(clientLock_);
    if (cachedClient_)
        return *cachedClient_;
    auto made = makeClient_();
    log("using credentials from: " + made.source);
    // Reached only when the maker did not throw. The optional, not the pointer, records that a
    // build succeeded.
    cachedClient_ = std::move(made.client);
    return *cachedClient_;
}

ToolOutcome ToolRegistry::invoke(const std::string& name, const JSONValue& arguments, std::stop_token stop) {
    try {
        const auto& tools = this->tools();
        const auto it = std::find_if(tools.begin(), tools.end(),
                                     [&](const ToolEntry& entry) { return entry.descriptor.name == name; });
        if (it == tools.end())
            return ToolOutcome::error("Unknown tool: " + argumentExcerpt(name));
        ToolCall call{arguments, nullptr, nullptr, {}, stop};
        if (it->inputs == ToolInputs::aiClientAndArguments) {
            auto ai = makeClaude_();
            call.claude = std::move(ai.client);
            call.model = std::move(ai.model);
        }
        // A tool with aiClientAndArguments passes through here too and gets both clients.
        if (it->inputs != ToolInputs::arguments) {
            call.client = client();
            // The default token has no stop state, so such a call uses the shared client directly.
            // Otherwise the call gets its own client tied to its token, and cachedClient_ is left
            // alone, so later calls do not start from one bound to a token already stopped.
            if (call.client && stop.stop_possible())
                call.client = std::make_shared<ASCClient>(call.client->stoppingWhen(stop));
        }
        return it->run(call);
    } catch (...) {
        return ToolOutcome::error(describeToolFailure(std::current_exception()));
    }
}

}  // namespace vantrel::mcp
