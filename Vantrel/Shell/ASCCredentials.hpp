// Vantrel/Shell/ASCCredentials.hpp
//
// Whether an App Store Connect key is stored: key ID, issuer ID and private key text of the given
// credential store, each non-empty after trimming spaces and tabs (line breaks stay). A read error
// counts as empty. Reads the store on every call. forgetAppKey clears an app's own key (its private
// key in the keyring and its ids in credentials.json); a failure is logged and leaves what it could
// not remove.
//
// Thread-safety: as the store's reads and writes (any thread; the keyring may block, so not the GUI's).
#pragma once

#include <string>

#include "Core/Stores/KeychainStore.hpp"

namespace vantrel::app {

bool hasASCCredentials(const KeychainStore& store);
void forgetAppKey(const KeychainStore& store, const std::string& appID);

}  // namespace vantrel::app
