// Vantrel/Foundation/ASCClientFactory.hpp
//
// Makes the App Store Connect client of one operation from its key. Operations take a factory so tests
// can hand them a client over a stand-in; the real one is libcurl to the default base address
// (VANTREL_ASC_BASE_URL over it), a fresh token cache, 3 retries and the client's default back-off.
//
// Thread-safety: the factory and the clients it makes may be used on any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/Client/ASCAuth.hpp"
#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Stores/KeychainStore.hpp"

namespace vantrel::app {

using ASCClientFactory = std::function<std::shared_ptr<const ASCClientProtocol>(ASCAuth)>;

ASCClientFactory defaultASCClientFactory();

// The client of one operation under the key stored in `nameSpace` (an app's own, else the global one).
// Throws the credentials loader's error when no key can be loaded, or the factory's.
std::shared_ptr<const ASCClientProtocol> clientForStoredKey(const ASCClientFactory& clients,
                                                            const KeychainStore& keychain,
                                                            const std::string& nameSpace);

}  // namespace vantrel::app
