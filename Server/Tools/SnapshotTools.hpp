// Server/Tools/SnapshotTools.hpp
//
// "vantrel_snapshot_metadata" saves an app's live metadata payload under a name in the snapshot
// store; "vantrel_list_metadata_snapshots" lists what is saved for an app, newest first.
#pragma once

#include "Core/Client/ASCClientProtocol.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

class SnapshotMetadataTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

class ListMetadataSnapshotsTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);
};

}  // namespace vantrel::mcp
