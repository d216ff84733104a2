// Server/Release/KeyStaging.hpp
//
// The server's staging of the App Store Connect key for the upload tool: Core's stageP8 with the
// folder prefix "vantrel-mcp-altool-". removeLeftOverKeyFolders() removes the folders of that prefix
// that a worker which was killed (it ended without removing its key) left and no live worker holds.
//
// Errors: ToolError::badArgument for a key id that is not ASCII letters and digits; files::FileError
// with the path and the system's reason.
//
// Thread-safety: each staging has its own folder.
#pragma once

#include "Core/Build/KeyStaging.hpp"
#include "Server/Credentials/CredentialsResolver.hpp"

namespace vantrel::mcp {

using vantrel::keyStagingBase;
using vantrel::StagedKey;

inline constexpr const char* kStagedKeyPrefix = "vantrel-mcp-altool-";

StagedKey stageP8(const RawASCCredentials& credentials);

void removeLeftOverKeyFolders();

}  // namespace vantrel::mcp
