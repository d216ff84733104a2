#include "Core/Client/ASCCredentialsLoader.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

using Account = KeychainStore::AccountKey;

bool present(const std::optional<std::string>& nameSpace) {
    return nameSpace && !nameSpace->empty();
}

}  // namespace

ASCCredentialsLoader::ASCCredentialsLoader(KeychainStore keychain) : keychain_(std::move(keychain)) {}

std::string ASCCredentialsLoader::appNameSpace(const std::string& appId) {
    return "app-" + text::lowercased(appId);
}

std::string ASCCredentialsLoader::key(const std::string& account,
                                      const std::optional<std::string>& nameSpace) {
    return present(nameSpace) ? *nameSpace + "." + account : account;
}

std::string ASCCredentialsLoader::readExactly(const std::string& storedName) const {
    try {
        return keychain_.getString(storedName).value_or("");
    } catch (const KeychainStore::KeychainError&) {
        return {};  // an undecodable entry counts as nothing stored
    }
}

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
        RawCredentials own{readExactly(*nameSpace + "." + Account::ascKeyID),
                           readExactly(*nameSpace + "." + Account::ascIssuerID),
                           readExactly(*nameSpace + "." + Account::ascPrivateKeyPEM)};
        const int stored = !own.keyID.empty() + !own.issuerID.empty() + !own.privateKeyPEM.empty();
        if (stored == 3)
            return own;
        if (stored != 0)
            throw ASCError::partialCredentials();
    }
    RawCredentials raw{readExactly(Account::ascKeyID), readExactly(Account::ascIssuerID),
                       readExactly(Account::ascPrivateKeyPEM)};
    if (raw.keyID.empty() || raw.issuerID.empty() || raw.privateKeyPEM.empty()) {
        throw ASCError::missingCredentials();
    }
    return raw;
}

ASCAuth ASCCredentialsLoader::loadAuth(const std::optional<std::string>& nameSpace) const {
    const RawCredentials raw = loadRaw(nameSpace);
    return ASCAuth(raw.keyID, raw.issuerID, raw.privateKeyPEM);
}

ASCClient ASCCredentialsLoader::loadClient(const std::optional<std::string>& nameSpace,
                                           std::shared_ptr<const HTTPClient> http,
                                           std::string baseURL) const {
    auto tokens = std::make_shared<ASCTokenProvider>(loadAuth(nameSpace));
    return ASCClient(std::move(baseURL), std::move(http), std::move(tokens), 3, ASCClient::defaultBackoff,
                     ASCClient::defaultSleep);
}

std::optional<ASCCredentialsLoader::RawCredentials> ASCCredentialsLoader::loadOverrideOnly(
    const std::string& nameSpace) const {
    RawCredentials raw{readExactly(nameSpace + "." + Account::ascKeyID),
                       readExactly(nameSpace + "." + Account::ascIssuerID),
                       readExactly(nameSpace + "." + Account::ascPrivateKeyPEM)};
    if (raw.keyID.empty() || raw.issuerID.empty() || raw.privateKeyPEM.empty())
        return std::nullopt;
    return raw;
}

bool ASCCredentialsLoader::hasOverride(const std::string& nameSpace) const {
    return loadOverrideOnly(nameSpace).has_value();
}

void ASCCredentialsLoader::clearOverride(const std::string& nameSpace) const {
    for (const char* account : {Account::ascKeyID, Account::ascIssuerID, Account::ascPrivateKeyPEM}) {
        keychain_.deleteAccount(nameSpace + "." + account);
    }
}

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

std::string ASCCredentialsLoader::loadVendorNumberOverrideOnly(const std::string& nameSpace) const {
    return readExactly(nameSpace + "." + Account::ascVendorNumber);
}

}  // namespace vantrel
