// Vantrel/Foundation/ASCClientFactory.hpp
//
// The application's one way to the App Store Connect client of an operation. main.cpp makes one
// factory (libcurl through the process's HTTP client to the default base address, VANTREL_ASC_BASE_URL
// over it; a fresh token cache, 3 retries and the client's default back-off for every client) and hands
// it down; a controller takes it, or the stored-key clients made from it, in its services, so tests
// hand in a client over a stand-in instead.
//
//   const auto clients = defaultASCClientFactory(http);             // main.cpp
//   const auto forApp = storedKeyClients(clients, keychain);         // given to a controller
//   const auto client = forApp(ASCCredentialsLoader::appNameSpace(app.id));   // in its work
//
// Thread-safety: the factories and the clients they make may be used on any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/Client/ASCAuth.hpp"
#include "Core/Client/ASCClient.hpp"
#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Client/HTTPClient.hpp"
#include "Core/Stores/KeychainStore.hpp"

namespace vantrel::app {

// The client of one key.
using ASCClientFactory = std::function<std::shared_ptr<const ASCClientProtocol>(ASCAuth)>;
// The client of the key stored under a namespace (an app's own, else the global one); throws the
// credentials loader's error when no key can be loaded, or the factory's.
using StoredKeyClients =
    std::function<std::shared_ptr<const ASCClientProtocol>(const std::string& nameSpace)>;

ASCClientFactory defaultASCClientFactory(std::shared_ptr<const HTTPClient> http,
                                         std::string baseURL = ASCClient::defaultBaseURL());

StoredKeyClients storedKeyClients(ASCClientFactory clients, KeychainStore keychain);

// The client of one operation under the key stored in `nameSpace`.
std::shared_ptr<const ASCClientProtocol> clientForStoredKey(const ASCClientFactory& clients,
                                                            const KeychainStore& keychain,
                                                            const std::string& nameSpace);

}  // namespace vantrel::app
