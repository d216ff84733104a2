/*
 * Loads, saves and clears App Store Connect keys in a KeychainStore, either shared under plain
 * account names or for one name space under names that start with it and a dot. A key is three
 * entries that must come from the same place: loadRaw takes the name space's own set if complete
 * and the shared one if it has none, and loadAuth and loadClient build on that. The vendor number
 * falls back on its own. Each load reads the store again, so saved changes show at the next load.
 */
#include "Core/Client/ASCCredentialsLoader.hpp"

#include <string_view>
#include <utility>

#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

using Account = KeychainStore::AccountKey;

constexpr std::string_view kAppNameSpacePrefix = "app-";

// An empty name space counts as none, which keeps key() from building names that begin with a dot.
bool present(const std::optional<std::string>& nameSpace) {
    return nameSpace && !nameSpace->empty();
}

}  // namespace

ASCCredentialsLoader::ASCCredentialsLoader(KeychainStore keychain) : keychain_(std::move(keychain)) {}

// Lowercasing makes ids that differ only in case share their entries: "AB1" and "ab1" both give
// "app-ab1".
std::string ASCCredentialsLoader::appNameSpace(const std::string& appId) {
    return std::string(kAppNameSpacePrefix) + text::lowercased(appId);
}

std::string ASCCredentialsLoader::key(const std::string& account,
                                      const std::optional<std::string>& nameSpace) {
    return present(nameSpace) ? *nameSpace + "." + account : account;
}

// Missing and undecodable entries both come back empty, so callers need only test empty().
// Exceptions of other types pass through.
std::string ASCCredentialsLoader::readExactly(const std::string& storedName) const {
    try {
        return keychain_.getString(storedName).value_or("");
    } catch (const KeychainStore::KeychainError&) {
        return {};  // an undecodable entry counts as nothing stored
    }
}

// Reads the three entries of one place without falling back; judging whether the set is complete
// is left to the caller.
ASCCredentialsLoader::RawCredentials ASCCredentialsLoader::readStored(
    const std::optional<std::string>& nameSpace) const {
    const auto entry = [&](const char* account) {
        return readExactly(nameSpace ? *nameSpace + "." + account : std::string(account));
    };
    // The order must match the members of RawCredentials, since three strings would fill the wrong
    // fields without an error.
    return {entry(Account::ascKeyID), entry(Account::ascIssuerID), entry(Account::ascPrivateKeyPEM)};
}

// Falls back for a single value, which suits the vendor number; the parts of a key go through
// loadRaw instead.
std::string ASCCredentialsLoader::read(const std::string& account,
                                       const std::optional<std::string>& nameSpace) const {
    if (present(nameSpace)) {
        std::string value = readExactly(*nameSpace + "." + account);
        if (!value.empty())
            return value;
    }
    return readExactly(account);
}

ASCCredentialsLoader::RawCredentials ASCCredentialsLoader::loadRaw(
    const std::optional<std::string>& nameSpace) const {
    // A key is taken whole: mixing one key's id with another's private key signs tokens that App Store
    // Connect always refuses.
    if (present(nameSpace)) {
        const RawCredentials own = readStored(*nameSpace);
        // Each test adds 0 or 1. Key id and issuer without a private key make 2 and throw, even
        // when a complete shared key exists; only 0 goes on to the shared key.
        const int stored = !own.keyID.empty() + !own.issuerID.empty() + !own.privateKeyPEM.empty();
        if (stored == 3)
            return own;
        if (stored != 0)
            throw ASCError::partialCredentials();
    }
    RawCredentials raw = readStored(std::nullopt);
    if (raw.keyID.empty() || raw.issuerID.empty() || raw.privateKeyPEM.empty()) {
        throw ASCError::missingCredentials();
    }
    return raw;
}

ASCAuth ASCCredentialsLoader::loadAuth(const std::optional<std::string>& nameSpace) const {
    const RawCredentials raw = loadRaw(nameSpace);
    return ASCAuth(raw.keyID, raw.issuerID, raw.privateKeyPEM);
}

// The key is read once, while the client is being made. A key saved later reaches only clients
// loaded after that.
ASCClient ASCCredentialsLoader::loadClient(const std::optional<std::string>& nameSpace,
                                           std::shared_ptr<const HTTPClient> http,
                                           std::string baseURL) const {
    auto tokens = std::make_shared<ASCTokenProvider>(loadAuth(nameSpace));
    return ASCClient(std::move(baseURL), std::move(http), std::move(tokens), 3, ASCClient::defaultBackoff,
                     ASCClient::defaultSleep);
}

// Neither falls back nor throws for a partial set: one or two stored entries give nullopt, just as
// none do.
std::optional<ASCCredentialsLoader::RawCredentials> ASCCredentialsLoader::loadOverrideOnly(
    const std::string& nameSpace) const {
    RawCredentials raw = readStored(nameSpace);
    if (raw.keyID.empty() || raw.issuerID.empty() || raw.privateKeyPEM.empty())
        return std::nullopt;
    return raw;
}

bool ASCCredentialsLoader::hasOverride(const std::string& nameSpace) const {
    return loadOverrideOnly(nameSpace).has_value();
}

// Marks the error only for an app's name space with a complete key of its own; otherwise the
// shared key was used, or none. The store is read last, after the cheaper tests.
ASCError ASCCredentialsLoader::forKeyOf(const ASCError& error,
                                        const std::optional<std::string>& nameSpace) const {
    const bool appsOwn =
        present(nameSpace) && nameSpace->starts_with(kAppNameSpacePrefix) && hasOverride(*nameSpace);
    return appsOwn ? error.ofAppsOwnKey() : error;
}

// The entries are copied first so they can be put back. The private key's deletion stands outside
// the try: if it throws, the other entries are still untouched. A later failure restores the set
// and throws the first error on.
void ASCCredentialsLoader::clearOverride(const std::string& nameSpace) const {
    const RawCredentials before = readStored(nameSpace);
    keychain_.deleteAccount(nameSpace + "." + Account::ascPrivateKeyPEM);
    try {
        keychain_.deleteAccount(nameSpace + "." + Account::ascKeyID);
        keychain_.deleteAccount(nameSpace + "." + Account::ascIssuerID);
    } catch (...) {
        restoreOverride(nameSpace, before);
        throw;
    }
}

// An empty value means the entry was not there before, so it is deleted rather than stored empty.
// Failures are swallowed so that clearOverride can rethrow its own error.
void ASCCredentialsLoader::restoreOverride(const std::string& nameSpace, const RawCredentials& before) const {
    const std::pair<const char*, const std::string*> entries[] = {
        {Account::ascKeyID, &before.keyID},
        {Account::ascIssuerID, &before.issuerID},
        {Account::ascPrivateKeyPEM, &before.privateKeyPEM}};
    for (const auto& [account, value] : entries) {
        try {
            if (value->empty())
                keychain_.deleteAccount(nameSpace + "." + account);
            else
                keychain_.setString(*value, nameSpace + "." + account);
        } catch (const std::exception&) {
            // Each entry on its own: the key texts live in a file, the private key in the keyring.
        }
    }
}

// The private key goes last, so a first save that stops after one or two entries leaves an
// incomplete set, which loadRaw refuses.
void ASCCredentialsLoader::saveAuth(const std::string& keyID, const std::string& issuerID,
                                    const std::string& privateKeyPEM,
                                    const std::optional<std::string>& nameSpace) const {
    keychain_.setString(keyID, key(Account::ascKeyID, nameSpace));
    keychain_.setString(issuerID, key(Account::ascIssuerID, nameSpace));
    keychain_.setString(privateKeyPEM, key(Account::ascPrivateKeyPEM, nameSpace));
}

std::string ASCCredentialsLoader::loadVendorNumber(const std::optional<std::string>& nameSpace) const {
    return read(Account::ascVendorNumber, nameSpace);
}

void ASCCredentialsLoader::saveVendorNumber(const std::string& vendorNumber,
                                            const std::optional<std::string>& nameSpace) const {
    keychain_.setString(vendorNumber, key(Account::ascVendorNumber, nameSpace));
}

// Empty when the name space has no number of its own, which lets a caller tell that apart from the
// shared number loadVendorNumber would return.
std::string ASCCredentialsLoader::loadVendorNumberOverrideOnly(const std::string& nameSpace) const {
    return readExactly(nameSpace + "." + Account::ascVendorNumber);
}

// Afterwards loadVendorNumber gives the shared number again. clearOverride does not touch this
// entry, so removing both takes two calls.
void ASCCredentialsLoader::clearVendorNumberOverride(const std::string& nameSpace) const {
    keychain_.deleteAccount(nameSpace + "." + Account::ascVendorNumber);
}

}  // namespace vantrel
