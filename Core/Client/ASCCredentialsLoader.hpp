// Core/Client/ASCCredentialsLoader.hpp
//
// Turns the App Store Connect key kept in the credential store into a ready client, an ASCAuth or the
// raw stored texts, writes the key and the vendor number back, and manages per-namespace overrides.
// A namespace ("ws-<uuid>" for a workspace, "app-<uuid>" for an app's own key) scopes entries as
// "<namespace>.<account>". A key is read whole: the namespace's own key when all three of its values
// are stored, the global key when none is. The vendor number falls back on its own to the global entry
// when the namespaced one is missing or empty. An empty or absent namespace means global.
//
// Errors: loads throw ASCError::partialCredentials when a namespace holds one or two of the three
// values, ASCError::missingCredentials when the key taken lacks a value, and
// ASCError::invalidPrivateKey when the key text is not a P-256 key.
// Read errors of the store count as nothing stored. Writes pass KeychainStore::KeychainError on.
// The key text is a secret: it is never logged, and loadRaw hands it only to its caller.
//
// Thread-safety: immutable; the store's rules for concurrent writers apply.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Core/Client/ASCAuth.hpp"
#include "Core/Client/ASCClient.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Client/HTTPClient.hpp"
#include "Core/Stores/KeychainStore.hpp"

namespace vantrel {

class ASCCredentialsLoader {
public:
    struct RawCredentials {
        std::string keyID;
        std::string issuerID;
        std::string privateKeyPEM;  // exactly as stored, untrimmed
        friend bool operator==(const RawCredentials&, const RawCredentials&) = default;
    };

    explicit ASCCredentialsLoader(KeychainStore keychain);

    // The namespace of an app's own key: "app-" and the app's id in lower case.
    static std::string appNameSpace(const std::string& appId);

    ASCAuth loadAuth(const std::optional<std::string>& nameSpace) const;
    bool hasOverride(const std::string& nameSpace) const;
    // `error` as told of the key loads take for `nameSpace`: when that is an app's own key (an "app-"
    // namespace holding all three values) its text points at the app's own key block; the global key
    // and a workspace's keep the texts of the global key's pane.
    ASCError forKeyOf(const ASCError& error, const std::optional<std::string>& nameSpace) const;
    // Removes the namespace's three key entries, or none of them: the keyring's private key goes first
    // (the removal that fails while the Secret Service is away, and then nothing has been removed), and
    // when a later removal fails what was removed is put back before its error is thrown. The vendor
    // number stays.
    void clearOverride(const std::string& nameSpace) const;
    // Puts the namespace's three key entries back as `before` holds them, an empty value removing its
    // entry; each entry on its own, and nothing is thrown.
    void restoreOverride(const std::string& nameSpace, const RawCredentials& before) const;
    // A fresh client and token cache on every call: 3 retries, the default backoff and sleep.
    ASCClient loadClient(const std::optional<std::string>& nameSpace, std::shared_ptr<const HTTPClient> http,
                         std::string baseURL) const;
    RawCredentials loadRaw(const std::optional<std::string>& nameSpace) const;
    std::optional<RawCredentials> loadOverrideOnly(const std::string& nameSpace) const;
    // Each value is stored untrimmed; an empty value leaves the stored one as it was.
    void saveAuth(const std::string& keyID, const std::string& issuerID, const std::string& privateKeyPEM,
                  const std::optional<std::string>& nameSpace) const;
    std::string loadVendorNumber(const std::optional<std::string>& nameSpace) const;
    void saveVendorNumber(const std::string& vendorNumber, const std::optional<std::string>& nameSpace) const;
    std::string loadVendorNumberOverrideOnly(const std::string& nameSpace) const;
    // Removes the namespace's vendor number, so the global one applies again.
    void clearVendorNumberOverride(const std::string& nameSpace) const;

private:
    static std::string key(const std::string& account, const std::optional<std::string>& nameSpace);
    std::string read(const std::string& account, const std::optional<std::string>& nameSpace) const;
    std::string readExactly(const std::string& storedName) const;
    // The three key entries stored under the namespace as given (the global ones for none), as they are.
    RawCredentials readStored(const std::optional<std::string>& nameSpace) const;

    KeychainStore keychain_;
};

}  // namespace vantrel
