// Vantrel/Shell/ASCCredentials.hpp
//
// Whether an App Store Connect key is stored: key ID, issuer ID and private key text of the given
// credential store, each non-empty after trimming spaces and tabs (line breaks stay). A read error
// counts as empty. Reads the store on every call.
//
// Thread-safety: as the store's reads (any thread).
#pragma once

#include "Core/Stores/KeychainStore.hpp"

namespace vantrel::app {

bool hasASCCredentials(const KeychainStore& store);

}  // namespace vantrel::app
