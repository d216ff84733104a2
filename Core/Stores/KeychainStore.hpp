// Core/Stores/KeychainStore.hpp
//
// The per-user credential store both programs share: "credentials.json" in
// <application support>/"Pondrel"/<service>, a compact JSON object from account name to encoded value
// ("s:" + base64 of UTF-8 text, or bare base64 of bytes). A namespaced account is the namespace, a
// full stop and the account name; the store itself knows nothing of namespaces.
//
// Secret accounts ("asc-private-key-pem" and "anthropic-api-key", global or namespaced) never go into
// the file: they live in the SecretBackend (the desktop's Secret Service), one item per account,
// holding the same encoded value. Plain entries of secret accounts found in the file are still read,
// and every write moves them into the backend.
//
// A write that fails leaves both places as they were: a secret already handed to the keyring is put
// back to its earlier value when the file cannot be written. Once the new file has replaced the old
// one the write has succeeded, even if flushing its folder then fails.
//
// Errors: reads never fail on the file (missing, unreadable or undecodable reads as nothing stored);
// getString throws dataConversionFailed for a broken "s:" value. Writes throw ioFailed: when the
// folder or file cannot be written, when an existing file cannot be decoded (it is never replaced),
// and when a secret cannot be stored because no Secret Service is reachable.
//
// Thread-safety: any thread. Writes (read-modify-write of the whole file) are serialised within the
// process by a mutex and across processes by an advisory lock on ".credentials.lock" in the folder.
// Readers take no lock; the atomic replace gives them the old file or the new one, whole.
#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Core/Stores/SecretBackend.hpp"

namespace vantrel {

class KeychainStore {
public:
    class KeychainError : public std::exception {
    public:
        enum class Kind { ioFailed, dataConversionFailed };
        static KeychainError ioFailed(std::string reason);
        static KeychainError dataConversionFailed();

        Kind kind() const noexcept { return kind_; }
        const std::string& reason() const noexcept { return reason_; }  // ioFailed's payload
        std::string description() const { return description_; }
        const char* what() const noexcept override { return description_.c_str(); }
        friend bool operator==(const KeychainError& a, const KeychainError& b) {
            return a.kind_ == b.kind_ && a.reason_ == b.reason_;
        }

    private:
        KeychainError(Kind kind, std::string reason);
        Kind kind_;
        std::string reason_;
        std::string description_;
    };

    // Account names.
    struct AccountKey {
        static constexpr const char* ascKeyID = "asc-key-id";
        static constexpr const char* ascIssuerID = "asc-issuer-id";
        static constexpr const char* ascPrivateKeyPEM = "asc-private-key-pem";
        static constexpr const char* ascPrivateKeyPath = "asc-private-key-path";
        static constexpr const char* ascVendorNumber = "asc-vendor-number";
        static constexpr const char* anthropicAPIKey = "anthropic-api-key";
        static constexpr const char* anthropicModel = "anthropic-model";
    };

    static constexpr const char* defaultService = "com.quenlow.pondrel";
    // The per-user application-support folder (paths::applicationSupportFolder()).
    static std::filesystem::path defaultBaseDirectory();
    // The process-wide Secret Service backend.
    static std::shared_ptr<const SecretBackend> defaultSecretBackend();

    // Touch no file. `secrets` defaults to the Secret Service; tests pass a fake.
    explicit KeychainStore(std::string service = defaultService,
                           std::shared_ptr<const SecretBackend> secrets = defaultSecretBackend());
    KeychainStore(std::string service, const std::filesystem::path& baseDirectory,
                  std::shared_ptr<const SecretBackend> secrets = defaultSecretBackend());

    const std::filesystem::path& directory() const noexcept { return directory_; }
    std::filesystem::path fileURL() const { return directory_ / "credentials.json"; }
    const std::string& service() const noexcept { return service_; }

    // Why credentials.json cannot be used when it exists but cannot be read or decoded, else absent.
    // Reads treat such a file as empty; a caller that finds nothing asks here to say why.
    std::optional<std::string> fileProblem() const;
    // Why the secret accounts cannot be read from the Secret Service, else absent. A read of a secret
    // account that finds nothing asks here to say whether anything could have been found.
    std::optional<std::string> secretsProblem() const;

    std::optional<std::string> getString(const std::string& account) const;
    // An empty value never replaces a non-empty stored one; use deleteAccount to remove a value.
    void setString(const std::string& value, const std::string& account) const;
    // Removes one account; the file is rewritten even when the account was absent.
    void deleteAccount(const std::string& account) const;
    std::optional<std::string> getData(const std::string& account) const;
    void setData(std::string_view bytes, const std::string& account) const;

    // "asc-private-key-pem" and "anthropic-api-key", bare or after "<namespace>.".
    static bool isSecretAccount(std::string_view account);
    // namespace + "." + account when the namespace is present and not empty, else the account.
    static std::string accountName(std::string_view account, const std::optional<std::string>& nameSpace);

private:
    std::optional<std::string> encodedValue(const std::string& account) const;
    void writeEncoded(const std::string& account, const std::optional<std::string>& encoded,
                      bool keepNonEmpty) const;

    std::string service_;
    std::filesystem::path directory_;
    std::shared_ptr<const SecretBackend> secrets_;
};

}  // namespace vantrel
