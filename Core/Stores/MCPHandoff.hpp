// Core/Stores/MCPHandoff.hpp
//
// The hand-off file through which the application tells the server which workspace to act for:
// "mcp-handoff.json" beside "credentials.json" (<application support>/"Pondrel"/<service>), one
// pretty-printed JSON object with sorted keys. The application writes and clears it; the server reads.
//
// Errors: load never fails (a missing, unreadable or foreign file, or a version other than 1, reads as
// no hand-off); it suits the application, which only preselects a workspace. read is the server's: a
// missing file is no hand-off, but a file that exists and cannot be read, decoded or understood throws
// files::FileError naming the file and the problem, because acting on the global key instead could
// touch another team's account. save throws files::FileError (folders 0700, file 0600 from its creation,
// replaced atomically); clear throws files::FileError only when an existing file cannot be removed.
//
// Thread-safety: stateless apart from its folder; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vantrel {

struct MCPHandoff {
    std::int64_t version = 1;
    std::string workspaceNamespace;
    std::string workspaceName;
    friend bool operator==(const MCPHandoff&, const MCPHandoff&) = default;
};

class MCPHandoffStore {
public:
    static constexpr const char* defaultService = "com.quenlow.pondrel";
    static std::filesystem::path defaultBaseDirectory();

    explicit MCPHandoffStore(const std::string& service = defaultService);
    MCPHandoffStore(const std::string& service, const std::filesystem::path& baseDirectory);

    const std::filesystem::path& directory() const noexcept { return directory_; }
    std::filesystem::path fileURL() const { return directory_ / "mcp-handoff.json"; }

    std::optional<MCPHandoff> load() const;
    std::optional<MCPHandoff> read() const;
    void save(const MCPHandoff& handoff) const;
    void clear() const;

private:
    std::filesystem::path directory_;
};

}  // namespace vantrel
