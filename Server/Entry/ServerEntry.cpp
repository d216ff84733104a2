#include "Server/Entry/ServerEntry.hpp"

#include <algorithm>
#include <csignal>

#include "Server/Foundation/ServerLog.hpp"
#include "Server/Jobs/JobRunner.hpp"
#include "Server/Jobs/StopSignals.hpp"
#include "Server/Protocol/MCPServer.hpp"
#include "Server/Registry/ToolCatalogue.hpp"
#include "Server/Registry/ToolRegistry.hpp"
#include "Server/Release/KeyStaging.hpp"

namespace vantrel::mcp {

std::optional<std::string> workerJobID(const std::vector<std::string>& arguments) {
    const auto flag = std::find(arguments.begin(), arguments.end(), "--run-job");
    if (flag == arguments.end() || flag + 1 == arguments.end())
        return std::nullopt;
    return *(flag + 1);
}

int runEntry(const std::vector<std::string>& arguments) {
    installServerLogSink();
    // A client that closes its end must not kill the server in the middle of a write.
    std::signal(SIGPIPE, SIG_IGN);
    if (const auto jobID = workerJobID(arguments)) {
        const StopSignals signals;  // first, so every thread of the worker leaves the signals to it
        // Keys a killed worker left behind; a live worker's folder stays, held by its lock.
        removeLeftOverKeyFolders();
        auto environment = JobRunner::defaultEnvironment(builtJobKinds());
        environment.stop = signals.token();
        JobRunner::runDetached(*jobID, std::move(environment));
        return 0;
    }
    ToolRegistry registry;
    MCPServer server(registry);
    server.run();
    return 0;
}

}  // namespace vantrel::mcp
