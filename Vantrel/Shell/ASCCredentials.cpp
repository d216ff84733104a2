/*
 * Answers whether a complete key is stored and removes an app's own one, keeping store exceptions
 * from reaching the caller.
 */
#include "Vantrel/Shell/ASCCredentials.hpp"

#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Foundation/Log.hpp"

namespace vantrel::app {

namespace {

// A missing value becomes empty text and so reads as no text. A value of "  \t" gives false, while
// a lone line break counts as text.
bool hasText(const KeychainStore& store, const char* account) {
    std::string value;
    try {
        value = store.getString(account).value_or("");
    } catch (const std::exception&) {
        return false;
    }
    const auto first = value.find_first_not_of(" \t");
    return first != std::string::npos;
}

}  // namespace

bool hasASCCredentials(const KeychainStore& store) {
    using Key = KeychainStore::AccountKey;
    // Stops at the first part without text, so the private key is read only when both ids are
    // there.
    return hasText(store, Key::ascKeyID) && hasText(store, Key::ascIssuerID) &&
           hasText(store, Key::ascPrivateKeyPEM);
}

void forgetAppKey(const KeychainStore& store, const std::string& appID) {
    try {
        ASCCredentialsLoader(store).clearOverride(ASCCredentialsLoader::appNameSpace(appID));
    } catch (const std::exception& error) {
        Logger(std::string(kLogSubsystem), "Credentials")
            .error("Could not clear the removed app's own key: " + std::string(error.what()));
    }
}

}  // namespace vantrel::app
