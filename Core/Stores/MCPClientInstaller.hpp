// Core/Stores/MCPClientInstaller.hpp
//
// Registers the server in the configuration files of the supported AI assistants: one entry
// "vantrel" under "mcpServers" ({command, args: [], env}), `env` the addresses the server is to use
// (serverEnvironment: the application's own, so a server started by the assistant reaches the same
// hosts, the offline stand-ins included) and, on a renewal, the entry's other variables as they were
// (the AI service's secret, which only the user puts there). On Linux the files lie under the home
// folder (Claude Desktop's under $XDG_CONFIG_HOME, default ~/.config), and an assistant counts as
// installed when its configuration folder exists or its command is an executable on PATH.
//
// Errors: status never fails. install and uninstall throw InstallError; a file that exists but is
// not a JSON object is never overwritten. Files are read up to a bound, 64 MiB unless the installer is
// given another (the assistants keep their own state in them: a valid file runs to megabytes); a larger
// one is left as it is, and its status is too large. An edit whose result would
// pass the bound is refused as too large before anything is written. Edits keep every other key and
// value, the file's form (compact stays compact, an indented file keeps its indent and separator, and
// "/" is escaped only where the file escaped it; a new file is indented by two spaces) and its mode
// (0600 for a new file); the file is replaced atomically.
// Numbers keep their value (integers exactly, other numbers as the nearest double, which is all the
// assistants read them as).
//
// Thread-safety: no state; the application calls it one user action at a time.
#pragma once

#include <array>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

enum class MCPClient { claudeCode, claudeDesktop, cursor, windsurf };

inline constexpr std::array<MCPClient, 4> MCPClientAllCases{MCPClient::claudeCode, MCPClient::claudeDesktop,
                                                            MCPClient::cursor, MCPClient::windsurf};

std::string_view rawValue(MCPClient client);
std::optional<MCPClient> mcpClientFromRawValue(std::string_view raw);  // exact, case-sensitive
std::string_view displayName(MCPClient client);
// The assistant's configuration file; computed on every call from HOME / XDG_CONFIG_HOME.
std::filesystem::path configURL(MCPClient client);
// Looks only at the file system: the configuration folder, then the command on PATH.
bool isInstalled(MCPClient client);

class MCPClientInstaller {
public:
    static constexpr const char* entryName = "vantrel";
    // The AI service's secret, which the server's AI tools need and install never writes: it would lie
    // in the clear in the assistant's file, so only the user puts it there.
    static constexpr const char* aiSecretVariable = "VANTREL_AI_PROXY_SECRET";
    // The largest file read or written.
    static constexpr std::size_t defaultMaxConfigBytes = 64u * 1024 * 1024;

    class Status {
    public:
        enum class Kind { installed, installedButStale, notInstalled, tooLarge };
        static Status installed(std::string binaryPath) {
            return Status(Kind::installed, std::move(binaryPath));
        }
        static Status installedButStale(std::string currentBinaryPath) {
            return Status(Kind::installedButStale, std::move(currentBinaryPath));
        }
        static Status notInstalled() { return Status(Kind::notInstalled, {}); }
        // The file is past the bound: whether it holds the entry is not known.
        static Status tooLarge() { return Status(Kind::tooLarge, {}); }
        Kind kind() const noexcept { return kind_; }
        const std::string& binaryPath() const noexcept { return path_; }  // for both installed kinds
        friend bool operator==(const Status&, const Status&) = default;

    private:
        Status(Kind kind, std::string path) : kind_(kind), path_(std::move(path)) {}
        Kind kind_;
        std::string path_;
    };

    class InstallError : public std::exception {
    public:
        enum class Kind { configInvalidJSON, configTooLarge, writeFailed, parentDirectoryMissing };
        static InstallError configInvalidJSON(std::filesystem::path file);
        // `maxBytes` is the bound the file or the edit passed, named in the text ("over 64 MiB").
        static InstallError configTooLarge(std::filesystem::path file,
                                           std::size_t maxBytes = defaultMaxConfigBytes);
        static InstallError writeFailed(std::filesystem::path file, std::string message);
        static InstallError parentDirectoryMissing(std::filesystem::path file);

        Kind kind() const noexcept { return kind_; }
        const std::filesystem::path& file() const noexcept { return file_; }
        std::string description() const { return description_; }
        const char* what() const noexcept override { return description_.c_str(); }

    private:
        InstallError(Kind kind, std::filesystem::path file, std::string description);
        Kind kind_;
        std::filesystem::path file_;
        std::string description_;
    };

    using Environment = std::map<std::string, std::string>;

    explicit MCPClientInstaller(std::string binaryPath, Environment environment = {},
                                std::size_t maxConfigBytes = defaultMaxConfigBytes)
        : binaryPath_(std::move(binaryPath)),
          environment_(std::move(environment)),
          maxConfigBytes_(maxConfigBytes) {}
    // "vantrel-mcp" in the folder of the running program (from /proc/self/exe).
    static std::string defaultBinaryPath();
    // This process's addresses of the remote services (the VANTREL_… variables ending in _URL) and
    // VANTREL_ALLOW_LOOPBACK_HTTP: never a key or a secret, which the assistant's file would hold in
    // the clear.
    static Environment serverEnvironment();

    const std::string& binaryPath() const noexcept { return binaryPath_; }
    Status status(MCPClient client) const;
    // Whether the client's entry sets the variable to a non-empty text in its "env" (false for a file
    // past the bound or without the entry).
    bool entrySets(MCPClient client, std::string_view variable) const;
    void install(MCPClient client) const;
    void uninstall(MCPClient client) const;

private:
    std::string binaryPath_;
    Environment environment_;
    std::size_t maxConfigBytes_;
};

}  // namespace vantrel
