#include "Vantrel/Foundation/ASCClientFactory.hpp"

#include "Core/Client/ASCClient.hpp"
#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Client/ASCTokenProvider.hpp"
#include "Core/Client/CurlHTTPClient.hpp"

namespace vantrel::app {

ASCClientFactory defaultASCClientFactory() {
    return [](ASCAuth auth) -> std::shared_ptr<const ASCClientProtocol> {
        auto tokens = std::make_shared<ASCTokenProvider>(std::move(auth));
        return std::make_shared<ASCClient>(ASCClient::defaultBaseURL(), std::make_shared<CurlHTTPClient>(),
                                           std::move(tokens), 3, ASCClient::defaultBackoff,
                                           ASCClient::defaultSleep);
    };
}

std::shared_ptr<const ASCClientProtocol> clientForStoredKey(const ASCClientFactory& clients,
                                                            const KeychainStore& keychain,
                                                            const std::string& nameSpace) {
    const auto raw = ASCCredentialsLoader(keychain).loadRaw(nameSpace);
    return clients(ASCAuth(raw.keyID, raw.issuerID, raw.privateKeyPEM));
}

}  // namespace vantrel::app
