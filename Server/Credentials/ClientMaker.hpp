// Server/Credentials/ClientMaker.hpp
//
// How the registry and the job worker are given their clients: a function that builds the App Store
// Connect client (with where its credentials came from) or the AI client (with its model) and throws
// the resolver's error when it cannot. The credentials resolver is the real maker; tests give their own.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vantrel {
class ASCClient;
class ClaudeClient;
}  // namespace vantrel

namespace vantrel::mcp {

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

}  // namespace vantrel::mcp
