/*
 * Stages the upload key through Core under the server's own folder prefix, which the cleanup
 * shares, and turns a rejected argument into a tool error.
 */
#include "Server/Release/KeyStaging.hpp"

#include <stdexcept>

#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

StagedKey stageP8(const RawASCCredentials& credentials) {
    try {
        // The qualification is needed: unqualified, the name would find this one-argument function
        // instead.
        return vantrel::stageP8(credentials.keyID, credentials.privateKeyPEM, kStagedKeyPrefix);
    } catch (const std::invalid_argument& error) {
        throw ToolError::badArgument(error.what());
    }
}

void removeLeftOverKeyFolders() {
    vantrel::removeStaleStagedKeys(kStagedKeyPrefix);
}

}  // namespace vantrel::mcp
