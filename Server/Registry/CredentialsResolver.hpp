// Server/Registry/CredentialsResolver.hpp
//
// Decides which App Store Connect key the server's tools use and builds the clients from it. All three
// values of the key come from one source, the first that applies: the one-off key in the environment
// (VANTREL_ASC_KEY_ID, VANTREL_ASC_ISSUER_ID, VANTREL_ASC_KEY_PEM or VANTREL_ASC_KEY_PEM_PATH); else the
// workspace named by the hand-off file, under its own namespace alone; else the global entries of the
// credential store. A workspace whose key is incomplete is an error, never mixed with global values.
//
// Errors: CredentialsError with guidance for the user. Nothing is logged here and no key material
// reaches an error text.
//
// Thread-safety: holds nothing; every call reads the environment, the hand-off file and the credential
// store again.
#pragma once

#include <string>

#include "Registry/CredentialsError.hpp"
#include "Registry/ToolRegistry.hpp"

namespace vantrel::mcp {

class CredentialsResolver {
public:
    // The client with the label of its source: "environment variables", "workspace '<name>'" or
    // "global credentials".
    ClientAndSource makeClient() const;
    // The AI client of the hosted service on its default address, with the default model.
    AIClientAndModel makeClaude() const;
};

// Guidance texts of the errors.
std::string noWorkspaceText();
std::string workspaceCredentialsText(const std::string& workspaceName);

}  // namespace vantrel::mcp
