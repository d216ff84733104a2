/*
 * Builds what an AI sheet needs before its first request: the Claude stack with its credentials
 * and reply cache, and a function that loads one app's context when called. Making the loader
 * reads nothing; the store and the network are left to the call.
 */
#include "Vantrel/ASO/AdvisorServices.hpp"

#include "Core/AI/AnthropicCredentialsLoader.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Stores/KeychainStore.hpp"
#include "Vantrel/ASO/ASOContextLoader.hpp"

namespace vantrel::app {

namespace {

constexpr double aiCacheLifetime = 86400;

}  // namespace

ASOClaudeStack::Components makeStandardAdvisorStack() {
    return ASOClaudeStack::make(
        AnthropicCredentialsLoader(std::make_shared<const KeychainStore>(KeychainStore::defaultService)),
        std::nullopt, aiCacheLifetime);
}

std::function<AppContext(std::stop_token)> standardContextLoader(const ManagedApp& app,
                                                                 std::shared_ptr<CoreStore> store,
                                                                 const std::string& country) {
    // The captures own their values, so the loader can outlive the caller's arguments and keeps
    // the store alive.
    return [app, store = std::move(store), country](std::stop_token stop) {
        return loadASOAppContext(app, *store, country, CurlHTTPClient::shared(), stop);
    };
}

}  // namespace vantrel::app
