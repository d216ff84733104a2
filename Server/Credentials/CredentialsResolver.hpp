// Server/Credentials/CredentialsResolver.hpp
//
// Decides which App Store Connect key the server's tools use and builds the clients from it. All three
// values of the key come from one source, the first that applies: the one-off key in the environment
// (VANTREL_ASC_KEY_ID, VANTREL_ASC_ISSUER_ID, VANTREL_ASC_KEY_PEM or VANTREL_ASC_KEY_PEM_PATH; a
// variable set to empty text counts as missing); else the workspace named by the hand-off file, under
// its own namespace alone; else the global entries of the credential store. A workspace whose key is
// incomplete is an error, never mixed with global values. A hand-off file that exists but cannot be
// read, decoded or understood is an error naming the file, never a reason to fall back to the global
// key; a credential file that cannot be read or decoded is reported as such, with its path and cause,
// and a private key hidden by a Secret Service that cannot be reached names that service (and the
// environment variables that would do instead), not an unconfigured workspace.
//
// Errors: CredentialsError with guidance for the user. Nothing is logged here and no key material
// reaches an error text.
//
// Thread-safety: holds only the store locations; every call reads the environment, the hand-off file
// and the credential store again.
#pragma once

#include <optional>
#include <string>

#include "Core/Client/ASCAuth.hpp"
#include "Core/Stores/KeychainStore.hpp"
#include "Core/Stores/MCPHandoff.hpp"
#include "Server/Credentials/ClientMaker.hpp"
#include "Server/Credentials/CredentialsError.hpp"

namespace vantrel::mcp {

// The key exactly as stored, for a tool that hands it to an external program.
struct RawASCCredentials {
    std::string keyID;
    std::string issuerID;
    std::string privateKeyPEM;
};

struct ResolvedKey {
    ASCAuth auth;
    std::string source;  // "environment variables", "workspace '<name>'" or "global credentials"
};

// Where the user of an assistant sets the AI service's settings for this server: the entry the
// assistant starts it from, which Vantrel's Connect writes without the secret.
inline constexpr const char* aiSetupHint =
    "Set it under \"env\" in the \"vantrel\" entry of your AI assistant's MCP configuration file (Vantrel's "
    "Settings \u2192 AI Integration names the file), then restart the assistant. Vantrel's Connect leaves "
    "the secret out of that file.";

class CredentialsResolver {
public:
    CredentialsResolver();
    CredentialsResolver(KeychainStore keychain, MCPHandoffStore handoff);

    // The key of the first source that applies; throws CredentialsError.
    ResolvedKey resolveKey() const;
    // The App Store Connect client over resolveKey(), with its source label.
    ClientAndSource makeClient() const;
    // The AI client of the hosted service on its configured address, with the default model; a missing
    // setting's error says where an assistant's user sets it (aiSetupHint).
    AIClientAndModel makeClaude() const;
    // The raw key of the same sources; throws CredentialsError.
    RawASCCredentials loadRawASC() const;

    // The one-off key of the environment, or absent when its ids or its PEM are not given.
    std::optional<ASCAuth> loadFromEnv() const;

private:
    std::optional<RawASCCredentials> storedKey(const std::optional<std::string>& nameSpace) const;
    // The hand-off record, absent without a file; throws CredentialsError for an unusable file.
    std::optional<MCPHandoff> handoff() const;
    // Throws CredentialsError when credentials.json exists but cannot be read or decoded.
    void requireReadableCredentialFile() const;
    // Throws CredentialsError::unreachable when the key's ids are stored under the namespace but its
    // private key is not found because the Secret Service cannot be reached.
    void requireReachableSecrets(const std::optional<std::string>& nameSpace,
                                 const std::optional<std::string>& workspaceName) const;

    KeychainStore keychain_;
    MCPHandoffStore handoff_;
};

std::string noWorkspaceText();
std::string workspaceCredentialsText(const std::string& workspaceName);
std::string workspaceKeyText(const std::string& workspaceName);
std::string handoffFileText(const std::string& path, const std::string& problem);
std::string credentialFileText(const std::string& path, const std::string& problem);
// The private key of the global credentials (no workspace name) or of a workspace is in a Secret
// Service that could not be reached, for `reason`; names the environment variables that do instead.
std::string secretServiceText(const std::string& reason, const std::optional<std::string>& workspaceName);

}  // namespace vantrel::mcp
