/*
 * Tries each key source in turn and words the error when none serves. resolveKey() asks
 * loadFromEnv(), then the hand-off record, then storedKey() without a namespace, and builds an
 * ASCAuth through makeAuth(). makeClient() wraps that result in a client, while loadRawASC() walks
 * the sources itself and returns the three strings as they are. storedKey() tells only found from
 * not found, so after a miss requireReadableCredentialFile() and requireReachableSecrets() look
 * for a specific cause before the general setup text is thrown.
 */
#include "Server/Credentials/CredentialsResolver.hpp"

#include <cstdlib>

#include "Core/AI/ClaudeClient.hpp"
#include "Core/AI/KestrioConfig.hpp"
#include "Core/Client/ASCClient.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Client/ASCTokenProvider.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Foundation/Files.hpp"

namespace vantrel::mcp {

namespace {

// An environment variable that is set to text; empty text counts as missing.
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    // getenv() returns a pointer into the process environment, so the text is copied out before a
    // later change there can invalidate it.
    return std::string(value);
}

// Turns the ASCError of an unusable key into invalidPEM, so callers here handle one error type;
// other exceptions pass through. loadFromEnv() lets the invalidPEM out, while resolveKey()
// replaces it for stored keys.
ASCAuth makeAuth(const RawASCCredentials& key) {
    try {
        return ASCAuth(key.keyID, key.issuerID, key.privateKeyPEM);
    } catch (const ASCError& error) {
        throw CredentialsError::invalidPEM(error.description());
    }
}

// The client every source gets: the default address, the libcurl transport, a token cache over the
// key, 3 retries and the default backoff and sleep.
std::shared_ptr<ASCClient> makeASCClient(const ASCAuth& auth) {
    // Each call makes its own transport and token provider, so clients from separate calls share
    // neither.
    return std::make_shared<ASCClient>(ASCClient::defaultBaseURL(), std::make_shared<CurlHTTPClient>(),
                                       std::make_shared<ASCTokenProvider>(auth), 3, ASCClient::defaultBackoff,
                                       ASCClient::defaultSleep);
}

}  // namespace

std::string noWorkspaceText() {
    return "No active workspace is configured for MCP.\n"
           "Open Vantrel → Settings → AI Integration to enable MCP for one of your workspaces,\n"
           "or set VANTREL_ASC_KEY_ID + VANTREL_ASC_ISSUER_ID + VANTREL_ASC_KEY_PEM[_PATH]\n"
           "env vars to use a one-off API key.";
}

std::string workspaceCredentialsText(const std::string& workspaceName) {
    return "Workspace '" + workspaceName +
           "' has no App Store Connect credentials.\n"
           "Open Vantrel → Settings → App Store Connect to add a key, then return.";
}

std::string workspaceKeyText(const std::string& workspaceName) {
    return "Workspace '" + workspaceName +
           "' has no App Store Connect API key.\n"
           "Open Vantrel → Settings → App Store Connect to add one.";
}

std::string handoffFileText(const std::string& path, const std::string& problem) {
    return "The workspace hand-off file " + path + " cannot be used: " + problem +
           ".\nOpen Vantrel → Settings → AI Integration to select the workspace again, or remove the file "
           "to use the global credentials.";
}

std::string credentialFileText(const std::string& path, const std::string& problem) {
    return "The credential file " + path + " cannot be read: " + problem +
           ".\nRepair or remove it, then add the key again in Vantrel → Settings → App Store Connect.";
}

// The name only picks the owner's wording: "Demo" gives workspace 'Demo', an absent name gives the
// global credentials. The text starts in lower case because CredentialsError puts its "cannot be
// read: " prefix in front of it.
std::string secretServiceText(const std::string& reason, const std::optional<std::string>& workspaceName) {
    const std::string owner = workspaceName ? "workspace '" + *workspaceName + "'" : "the global credentials";
    return "the App Store Connect private key of " + owner +
           " is kept in the desktop's Secret Service, which could not be reached: " + reason +
           ".\nStart the server in the desktop session whose Secret Service holds the key,\n"
           "or set VANTREL_ASC_KEY_ID + VANTREL_ASC_ISSUER_ID + VANTREL_ASC_KEY_PEM[_PATH]\n"
           "env vars to use a one-off API key.";
}

CredentialsResolver::CredentialsResolver() : CredentialsResolver(KeychainStore(), MCPHandoffStore()) {}

CredentialsResolver::CredentialsResolver(KeychainStore keychain, MCPHandoffStore handoff)
    : keychain_(std::move(keychain)), handoff_(std::move(handoff)) {}

// Without both ids the result is absent and resolveKey() goes on to the next source. Once the ids
// and a PEM or a path are given, a failure throws instead, so a bad one-off key is not silently
// replaced by a stored one.
std::optional<ASCAuth> CredentialsResolver::loadFromEnv() const {
    const auto keyID = environment("VANTREL_ASC_KEY_ID");
    const auto issuerID = environment("VANTREL_ASC_ISSUER_ID");
    if (!keyID || !issuerID)
        return std::nullopt;
    auto pem = environment("VANTREL_ASC_KEY_PEM");
    if (!pem) {
        // The path is looked up only when the inline PEM is missing or empty; with both set, the
        // inline text wins and the file is not opened.
        const auto path = environment("VANTREL_ASC_KEY_PEM_PATH");
        if (!path)
            return std::nullopt;
        try {
            // An absent file comes back as an empty optional, not as an error. Throwing FileError
            // for it lets the catch below word both cases alike and keeps *pem from being read
            // while empty.
            pem = files::readSmallFileIfExists(*path);
            if (!pem)
                throw files::FileError(*path, "No such file or directory");
        } catch (const files::FileError& error) {
            throw CredentialsError::invalidPEM("could not read " + *path + ": " + error.reason());
        }
    }
    return makeAuth(RawASCCredentials{*keyID, *issuerID, *pem});
}

std::optional<RawASCCredentials> CredentialsResolver::storedKey(
    const std::optional<std::string>& nameSpace) const {
    // All three values under one name: a workspace never borrows the global entries.
    try {
        RawASCCredentials key;
        const auto read = [&](const char* account, std::string& out) {
            auto value = keychain_.getString(KeychainStore::accountName(account, nameSpace));
            if (!value || value->empty())
                return false;
            out = std::move(*value);
            return true;
        };
        // The chain stops at the first missing value, so the private key is asked for only once
        // both ids are found. A partly filled key is dropped, not returned.
        if (!read(KeychainStore::AccountKey::ascKeyID, key.keyID) ||
            !read(KeychainStore::AccountKey::ascIssuerID, key.issuerID) ||
            !read(KeychainStore::AccountKey::ascPrivateKeyPEM, key.privateKeyPEM)) {
            return std::nullopt;
        }
        return key;
    } catch (const std::exception&) {
        // A store that throws counts as holding no key, which lets the caller's checks report the
        // cause with guidance instead of a raw exception.
        return std::nullopt;
    }
}

ClientAndSource CredentialsResolver::makeClient() const {
    auto key = resolveKey();
    return ClientAndSource{makeASCClient(key.auth), std::move(key.source)};
}

std::optional<MCPHandoff> CredentialsResolver::handoff() const {
    try {
        return handoff_.read();
    } catch (const files::FileError& error) {
        throw CredentialsError::missing(handoffFileText(error.path().string(), error.reason()));
    }
}

// Called only after storedKey() has found nothing, so a problem with the file does not block a key
// that was found anyway or one taken from the environment.
void CredentialsResolver::requireReadableCredentialFile() const {
    if (const auto problem = keychain_.fileProblem())
        throw CredentialsError::missing(credentialFileText(keychain_.fileURL().string(), *problem));
}

// Example: workspace 'Demo' has both ids stored but no private key is found. A reason from
// secretsProblem() then throws `unreachable` naming 'Demo'; without a reason the method returns
// and the caller throws its own text. nameSpace selects the entries and workspaceName only fills
// the message, so both must come from the same record.
void CredentialsResolver::requireReachableSecrets(const std::optional<std::string>& nameSpace,
                                                  const std::optional<std::string>& workspaceName) const {
    const auto stored = [&](const char* account) {
        // A lookup that throws counts as not stored. For an id that ends the check quietly; for
        // the private key it leads on to secretsProblem().
        try {
            const auto value = keychain_.getString(KeychainStore::accountName(account, nameSpace));
            return value && !value->empty();
        } catch (const std::exception&) {
            return false;
        }
    };
    // Only a key whose ids are there and whose private key is not may be hidden by the service.
    if (!stored(KeychainStore::AccountKey::ascKeyID) || !stored(KeychainStore::AccountKey::ascIssuerID) ||
        stored(KeychainStore::AccountKey::ascPrivateKeyPEM))
        return;
    if (const auto reason = keychain_.secretsProblem())
        throw CredentialsError::unreachable(secretServiceText(*reason, workspaceName));
}

ResolvedKey CredentialsResolver::resolveKey() const {
    if (auto auth = loadFromEnv())
        return ResolvedKey{std::move(*auth), "environment variables"};
    // This block ends in a return or a throw on each path, so the global entries below are reached
    // only when there is no hand-off record.
    if (const auto handoff = this->handoff()) {
        const auto key = storedKey(handoff->workspaceNamespace);
        if (!key) {
            // If an unreadable file hides the ids, requireReachableSecrets() returns without
            // throwing, so the file check has to come before the general text.
            requireReadableCredentialFile();
            requireReachableSecrets(handoff->workspaceNamespace, handoff->workspaceName);
            throw CredentialsError::missing(workspaceCredentialsText(handoff->workspaceName));
        }
        // A stored key that makeAuth() rejects is reported as `missing` with the setup text.
        // Callers of resolveKey() therefore see invalidPEM only for the key from the environment.
        try {
            return ResolvedKey{makeAuth(*key), "workspace '" + handoff->workspaceName + "'"};
        } catch (const CredentialsError&) {
            throw CredentialsError::missing(workspaceCredentialsText(handoff->workspaceName));
        }
    }
    const auto key = storedKey(std::nullopt);
    if (!key) {
        requireReadableCredentialFile();
        requireReachableSecrets(std::nullopt, std::nullopt);
        throw CredentialsError::missing(noWorkspaceText());
    }
    try {
        return ResolvedKey{makeAuth(*key), "global credentials"};
    } catch (const CredentialsError&) {
        throw CredentialsError::missing(noWorkspaceText());
    }
}

// Reads neither the credential store nor the hand-off file, so a missing App Store Connect key
// does not stop it.
AIClientAndModel CredentialsResolver::makeClaude() const {
    return AIClientAndModel{std::make_shared<ClaudeClient>(KestrioConfig::defaultProxyURL(),
                                                           std::make_shared<CurlHTTPClient>(), aiSetupHint),
                            std::string(KestrioConfig::defaultModel)};
}

RawASCCredentials CredentialsResolver::loadRawASC() const {
    const auto keyID = environment("VANTREL_ASC_KEY_ID");
    const auto issuerID = environment("VANTREL_ASC_ISSUER_ID");
    // With both ids set, this block returns or throws and the stored keys are not tried;
    // resolveKey() instead moves on when the ids come without a PEM or a path. One id alone skips
    // the block.
    if (keyID && issuerID) {
        if (const auto pem = environment("VANTREL_ASC_KEY_PEM"))
            return {*keyID, *issuerID, *pem};
        if (const auto path = environment("VANTREL_ASC_KEY_PEM_PATH")) {
            try {
                if (const auto text = files::readSmallFileIfExists(*path))
                    return {*keyID, *issuerID, *text};
            } catch (const files::FileError&) {
            }
        }
        throw CredentialsError::missing(
            "VANTREL_ASC_KEY_PEM[_PATH] is required when KEY_ID + ISSUER_ID are set via env vars");
    }
    if (const auto handoff = this->handoff()) {
        if (auto key = storedKey(handoff->workspaceNamespace))
            return *key;
        requireReadableCredentialFile();
        requireReachableSecrets(handoff->workspaceNamespace, handoff->workspaceName);
        throw CredentialsError::missing(workspaceKeyText(handoff->workspaceName));
    }
    if (auto key = storedKey(std::nullopt))
        return *key;
    requireReadableCredentialFile();
    requireReachableSecrets(std::nullopt, std::nullopt);
    throw ASCError::missingCredentials();
}

}  // namespace vantrel::mcp
