/*
 * Builds App Store Connect clients in two layers: one function turns a key into a client, the
 * other loads a namespace's key and passes it to the first. Both hold what they need by value, so
 * they may outlive the caller that made them.
 */
#include "Vantrel/Foundation/ASCClientFactory.hpp"

#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Client/ASCTokenProvider.hpp"

namespace vantrel::app {

ASCClientFactory defaultASCClientFactory(std::shared_ptr<const HTTPClient> http, std::string baseURL) {
    return [http = std::move(http),
            baseURL = std::move(baseURL)](ASCAuth auth) -> std::shared_ptr<const ASCClientProtocol> {
        // A new provider for each client, so no two clients share one.
        auto tokens = std::make_shared<ASCTokenProvider>(std::move(auth));
        return std::make_shared<ASCClient>(baseURL, http, std::move(tokens), 3, ASCClient::defaultBackoff,
                                           ASCClient::defaultSleep);
    };
}

StoredKeyClients storedKeyClients(ASCClientFactory clients, KeychainStore keychain) {
    return [clients = std::move(clients), keychain = std::move(keychain)](const std::string& nameSpace) {
        return clientForStoredKey(clients, keychain, nameSpace);
    };
}

std::shared_ptr<const ASCClientProtocol> clientForStoredKey(const ASCClientFactory& clients,
                                                            const KeychainStore& keychain,
                                                            const std::string& nameSpace) {
    // The key is read at each call, not when the function is made; a failed load throws before a
    // client is built.
    const auto raw = ASCCredentialsLoader(keychain).loadRaw(nameSpace);
    return clients(ASCAuth(raw.keyID, raw.issuerID, raw.privateKeyPEM));
}

}  // namespace vantrel::app
