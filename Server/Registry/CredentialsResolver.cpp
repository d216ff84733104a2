#include "Registry/CredentialsResolver.hpp"

namespace vantrel::mcp {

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

ClientAndSource CredentialsResolver::makeClient() const {
    // The App Store Connect client is not part of this build yet: no source can be used.
    throw CredentialsError::missing(noWorkspaceText());
}

AIClientAndModel CredentialsResolver::makeClaude() const {
    return AIClientAndModel{nullptr, "openai/gpt-4.1-mini"};
}

}  // namespace vantrel::mcp
