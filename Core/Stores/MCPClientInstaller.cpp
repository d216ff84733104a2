/*
 * Finds out which assistants are present and adds, inspects or removes this program's entry under
 * "mcpServers" in their JSON configuration files. Queries go through readObject and turn an
 * unusable file into a plain answer. Edits go through mutateConfig, which reads the file, lets a
 * callback change the parsed object, and replaces the file atomically in the layout it had. A file
 * stamp taken before the read guards that replace, so a change made by the assistant in between
 * leads to a second attempt and then to an error. Failures of an edit are thrown as InstallError,
 * with a text meant for the user.
 */
#include "Core/Stores/MCPClientInstaller.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

// POSIX leaves this declaration to the program; it must stay outside the namespace to name the C
// library's variable.
extern char** environ;

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/IndentedJSON.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Paths.hpp"

namespace vantrel {
namespace {

struct ClientInfo {
    std::string_view raw;
    std::string_view name;
    std::string_view command;  // the executable looked for on PATH
};

const ClientInfo& info(MCPClient client) {
    // Indexed by the enumerator's numeric value, so the rows must keep the order of MCPClient and
    // a new client needs its row at the matching place.
    static const std::array<ClientInfo, 4> table{{{"claude-code", "Claude Code", "claude"},
                                                  {"claude-desktop", "Claude Desktop", "claude-desktop"},
                                                  {"cursor", "Cursor", "cursor"},
                                                  {"windsurf", "Windsurf", "windsurf"}}};
    return table[static_cast<std::size_t>(client)];
}

std::filesystem::path configHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative value is ignored, as the XDG rules ask: "conf" falls back to .config in the home
    // folder, "/data/conf" is used.
    if (xdg && *xdg == '/')
        return xdg;
    return paths::homeFolder() / ".config";
}

bool somethingAt(const std::filesystem::path& path) {
    struct stat info {};
    // lstat does not follow links, so a link whose target is gone still counts as something. A
    // path that cannot be examined counts as nothing.
    return ::lstat(path.c_str(), &info) == 0;
}

bool executableOnPath(std::string_view command) {
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    std::string_view rest(path);
    while (true) {
        const auto colon = rest.find(':');
        const auto folder = rest.substr(0, colon);
        // An empty PATH element would mean the current folder and is skipped. With
        // "/usr/bin::/opt/bin" the two named folders are tried, in that order.
        if (!folder.empty()) {
            const auto candidate = std::filesystem::path(folder) / command;
            struct stat info {};
            // Folders usually pass the X_OK test as well, hence the check for a regular file; stat
            // follows links, so a linked executable is accepted.
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0) {
                return true;
            }
        }
        if (colon == std::string_view::npos)
            return false;
        rest.remove_prefix(colon + 1);
    }
}

// "64 MiB", "64 KiB" or "100 bytes".
std::string boundInWords(std::size_t bytes) {
    // A larger unit is used only when it divides evenly: 65536 gives "64 KiB", but 1536 stays
    // "1536 bytes".
    constexpr std::size_t kiB = 1024;
    if (bytes >= kiB * kiB && bytes % (kiB * kiB) == 0)
        return std::to_string(bytes / (kiB * kiB)) + " MiB";
    if (bytes >= kiB && bytes % kiB == 0)
        return std::to_string(bytes / kiB) + " KiB";
    return std::to_string(bytes) + " bytes";
}

// How a file is laid out, so that an edit writes it back in the form it was found in: an assistant's
// compact file of many megabytes must not come back indented past the bound.
struct Layout {
    // While this is true, indent and colon are not used for writing.
    bool compact = true;
    std::string indent;        // per level
    std::string colon = ": ";  // between a member's key and value
    bool escapesSlashes = false;
    bool endsWithNewline = false;
};

// The separator after the first key of the object that opens `bytes`.
std::string colonOf(std::string_view bytes) {
    auto at = bytes.find('"');
    if (at == std::string_view::npos)
        return ": ";
    // Steps over the character after a backslash, so an escaped quote inside the key does not end
    // it. The loop leaves the position on the closing quote.
    for (++at; at < bytes.size() && bytes[at] != '"'; ++at)
        if (bytes[at] == '\\')
            ++at;
    const auto colon = bytes.find(':', at);
    if (colon == std::string_view::npos)
        return ": ";
    const auto after = bytes.find_first_not_of(" \t", colon + 1);
    // Takes everything between the closing quote and the value, including blanks before the colon.
    // For {"a" : 1} the quote is at 3 and the value at 7, so three characters from 4 on are kept:
    // " : ". A line break after the colon is not part of it.
    return std::string(bytes.substr(at + 1, (after == std::string_view::npos ? colon + 1 : after) - at - 1));
}

Layout layoutOf(std::string_view bytes) {
    Layout layout;
    layout.escapesSlashes = bytes.find("\\/") != std::string_view::npos;
    layout.endsWithNewline = !bytes.empty() && bytes.back() == '\n';
    // Trailing blanks are cut first, so that {} followed by a newline still counts as compact.
    // Content of blanks alone gives npos + 1, which is 0, and so an empty view.
    const auto trimmed = bytes.substr(0, bytes.find_last_not_of(" \t\r\n") + 1);
    const auto newline = trimmed.find('\n');
    if (newline == std::string_view::npos)
        return layout;
    layout.compact = false;
    // The second line of a pretty-printed object sits one level deep, so its leading blanks are
    // the step per level. The cut above guarantees a non-blank character after this newline.
    const auto indentEnd = trimmed.find_first_not_of(" \t", newline + 1);
    layout.indent = std::string(trimmed.substr(newline + 1, indentEnd - newline - 1));
    layout.colon = colonOf(trimmed);
    return layout;
}

// The object in the file's own form; a new file takes the pretty form.
std::string written(const JSON& object, const std::optional<Layout>& layout) {
    if (!layout)
        return prettyJSON(object);
    std::string bytes = layout->compact
                            ? compactJSON(object, layout->escapesSlashes)
                            : indentedJSON(object, layout->indent, layout->colon, layout->escapesSlashes);
    if (layout->endsWithNewline)
        bytes.push_back('\n');
    return bytes;
}

// The file's top-level object, absent when it cannot be read or is not a JSON object; `tooLarge`
// tells a file past the bound, which is not read. `layout`, when given, takes the file's form.
std::optional<JSON> readObject(const std::filesystem::path& file, std::size_t maxConfigBytes, bool& existed,
                               bool& tooLarge, Layout* layout = nullptr) {
    existed = somethingAt(file);
    // The size is tested before any read, and a file of exactly maxConfigBytes still passes. The
    // same bound goes to the read itself, in case the file has grown since.
    tooLarge = false;
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uintmax_t>(info.st_size) > maxConfigBytes) {
        tooLarge = true;
        return std::nullopt;
    }
    try {
        const auto bytes = files::readSmallFileIfExists(file, maxConfigBytes);
        if (!bytes)
            return std::nullopt;
        JSON json = parseJSON(*bytes);
        if (!json.is_object())
            return std::nullopt;
        // Filled only after the content proved to be an object, so a failed read leaves the
        // caller's layout untouched.
        if (layout)
            *layout = layoutOf(*bytes);
        return json;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The file a configuration path stands for: a symbolic link (a user's dotfiles link) is followed to
// the file it names, which is edited in place of the link.
std::filesystem::path linkTarget(const std::filesystem::path& file) {
    std::filesystem::path current = file;
    // The limit ends a circle of links, in which case the link reached last is returned. A link to
    // a missing file gives that missing path, so a new file is created where the link points.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!std::filesystem::is_symlink(current, error))
            return current;
        const auto target = std::filesystem::read_symlink(current, error);
        if (error)
            return current;
        // A relative target counts from the folder of the link: .claude.json in the home folder,
        // linked to "dots/claude.json", becomes dots/claude.json in the home folder.
        current = (target.is_absolute() ? target : current.parent_path() / target).lexically_normal();
    }
    return current;
}

// Identifies one state of a file by presence, size and modification time. Two missing files
// compare equal, which lets a new file be written when there is still none.
struct Stamp {
    bool exists = false;
    off_t size = 0;
    timespec modified{};
    bool operator==(const Stamp& other) const {
        return exists == other.exists && size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

Stamp stampOf(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return {};
    return {true, info.st_size, info.st_mtim};
}

void mutateConfig(const std::filesystem::path& configFile, std::size_t maxConfigBytes,
                  const std::function<void(JSON&)>& body) {
    using Error = MCPClientInstaller::InstallError;
    // Reading and replacing use the resolved path, since a rename onto the link would put a plain
    // file in its place. Errors name configFile, the path the user knows.
    const auto file = linkTarget(configFile);
    const auto folder = file.parent_path();
    if (!somethingAt(folder)) {
        try {
            files::createFolders(folder, 0700);
        } catch (const files::FileError&) {
            throw Error::parentDirectoryMissing(configFile);
        }
    }
    // An assistant may rewrite its file while we edit it: the replace happens only when the file is
    // still the one that was read, and the edit is made once more from its new content otherwise.
    for (int attempt = 0;; ++attempt) {
        // Must come before the read: a change made during the read then differs from this stamp
        // and stops the replace. Taken afterwards, it would let older content overwrite that
        // change.
        const auto read = stampOf(file);
        bool existed = false;
        JSON object = JSON::object();
        // A new file is private to the user because an entry's "env" may hold secrets; an existing
        // file keeps its own permission bits.
        mode_t mode = 0600;
        std::optional<Layout> layout;
        if (somethingAt(file)) {
            bool tooLarge = false;
            // The layout exists only once a file was found; if it stays absent, written chooses
            // the pretty form.
            auto parsed = readObject(file, maxConfigBytes, existed, tooLarge, &layout.emplace());
            if (tooLarge)
                throw Error::configTooLarge(configFile, maxConfigBytes);
            if (!parsed)
                throw Error::configInvalidJSON(configFile);
            object = std::move(*parsed);
            struct stat info {};
            if (::stat(file.c_str(), &info) == 0)
                mode = info.st_mode & 07777;
        }
        // Runs once per attempt, each time on a freshly read object, so a callback must not carry
        // results over from an earlier run.
        body(object);
        std::string bytes;
        try {
            bytes = written(object, layout);
        } catch (const std::exception& error) {
            throw Error::writeFailed(configFile, error.what());
        }
        // Written past the bound, the file could no longer be read back, nor the entry removed.
        if (bytes.size() > maxConfigBytes)
            throw Error::configTooLarge(configFile, maxConfigBytes);
        bool replaced = false;
        try {
            // The callback compares the file's present state with the stamp; a difference refuses
            // the replace, which comes back as false and not as an exception.
            replaced = files::writeFileAtomically(file, bytes, mode, files::Flush::fileAndFolder,
                                                  [&] { return stampOf(file) == read; });
        } catch (const files::FileError& error) {
            throw Error::writeFailed(configFile, error.reason());
        }
        if (replaced)
            return;
        // Attempt 0 may fail and be repeated with the new content; a second refusal, at attempt 1,
        // gives up with the file as the other program left it.
        if (attempt == 1)
            throw Error::writeFailed(configFile, "it kept changing while it was being edited; try again");
    }
}

}  // namespace

std::string_view rawValue(MCPClient client) {
    return info(client).raw;
}

std::optional<MCPClient> mcpClientFromRawValue(std::string_view raw) {
    for (auto client : MCPClientAllCases) {
        // The comparison is exact: "cursor" is found, while the display name "Cursor" gives
        // absent.
        if (info(client).raw == raw)
            return client;
    }
    return std::nullopt;
}

std::string_view displayName(MCPClient client) {
    return info(client).name;
}

std::filesystem::path configURL(MCPClient client) {
    const auto home = paths::homeFolder();
    switch (client) {
        case MCPClient::claudeCode:
            return home / ".claude.json";
        case MCPClient::claudeDesktop:
            return configHome() / "Claude" / "claude_desktop_config.json";
        case MCPClient::cursor:
            return home / ".cursor" / "mcp.json";
        case MCPClient::windsurf:
            return home / ".codeium" / "windsurf" / "mcp_config.json";
    }
    // Reached only by a value that none of the cases names.
    return {};
}

bool isInstalled(MCPClient client) {
    if (client == MCPClient::claudeCode) {
        // This client's configuration lies directly in the home folder, whose presence proves
        // nothing, so its own folder and file are looked for. For the others the folder around the
        // configuration is evidence enough.
        const auto home = paths::homeFolder();
        if (somethingAt(home / ".claude") || somethingAt(home / ".claude.json"))
            return true;
    } else if (somethingAt(configURL(client).parent_path())) {
        return true;
    }
    return executableOnPath(info(client).command);
}

MCPClientInstaller::InstallError::InstallError(Kind kind, std::filesystem::path file, std::string description)
    : kind_(kind), file_(std::move(file)), description_(std::move(description)) {}

MCPClientInstaller::InstallError MCPClientInstaller::InstallError::configInvalidJSON(
    std::filesystem::path file) {
    // The text is built before the path is moved into the error; the other order would leave the
    // path empty in the message. The factories below keep the same order.
    auto text = "Existing config at " + file.string() +
                " isn't valid JSON. Open it manually or remove it before connecting.";
    return InstallError(Kind::configInvalidJSON, std::move(file), std::move(text));
}

MCPClientInstaller::InstallError MCPClientInstaller::InstallError::configTooLarge(std::filesystem::path file,
                                                                                  std::size_t maxBytes) {
    auto text = "Existing config at " + file.string() + " is too large for Vantrel to edit (over " +
                boundInWords(maxBytes) + "), so it was left as it is.";
    return InstallError(Kind::configTooLarge, std::move(file), std::move(text));
}

MCPClientInstaller::InstallError MCPClientInstaller::InstallError::writeFailed(std::filesystem::path file,
                                                                               std::string message) {
    auto text = "Could not write " + file.string() + ": " + message;
    return InstallError(Kind::writeFailed, std::move(file), std::move(text));
}

MCPClientInstaller::InstallError MCPClientInstaller::InstallError::parentDirectoryMissing(
    std::filesystem::path file) {
    auto text = "Client config directory doesn't exist yet (" + file.parent_path().string() +
                ") \u2014 launch the client at least once and try again.";
    return InstallError(Kind::parentDirectoryMissing, std::move(file), std::move(text));
}

std::string MCPClientInstaller::defaultBinaryPath() {
    std::error_code error;
    // On Linux this link names the running executable, so the server is expected beside it:
    // /opt/app/bin/tool gives /opt/app/bin/vantrel-mcp. If the link cannot be read, the bare name
    // leaves the search to whoever launches it.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "vantrel-mcp";
    return (self.parent_path() / "vantrel-mcp").string();
}

namespace {

// The variables serverEnvironment writes; any other in an entry is the user's own.
bool isServerAddressSetting(std::string_view name) {
    // Shared by serverEnvironment and install, so that what one collects is exactly what the other
    // drops from an old entry. VANTREL_API_URL matches, VANTREL_TOKEN does not.
    return (name.starts_with("VANTREL_") && name.ends_with("_URL")) || name == "VANTREL_ALLOW_LOOPBACK_HTTP";
}

}  // namespace

MCPClientInstaller::Environment MCPClientInstaller::serverEnvironment() {
    Environment environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view variable(*entry);
        // Only the first equals sign separates, so a value may contain more of them: "A=b=c" is
        // the name "A" with the value "b=c".
        const auto equals = variable.find('=');
        if (equals == std::string_view::npos)
            continue;
        const auto name = variable.substr(0, equals);
        if (isServerAddressSetting(name))
            environment.emplace(name, variable.substr(equals + 1));
    }
    return environment;
}

MCPClientInstaller::Status MCPClientInstaller::status(MCPClient client) const {
    bool existed = false;
    bool tooLarge = false;
    const auto object = readObject(configURL(client), maxConfigBytes_, existed, tooLarge);
    if (tooLarge)
        return Status::tooLarge();
    // An unreadable or undecodable file also reads as not installed here, although install would
    // refuse it with configInvalidJSON.
    if (!object)
        return Status::notInstalled();
    const auto servers = object->find("mcpServers");
    if (servers == object->end() || !servers->is_object())
        return Status::notInstalled();
    const auto entry = servers->find(entryName);
    if (entry == servers->end() || !entry->is_object())
        return Status::notInstalled();
    const auto command = entry->find("command");
    if (command == entry->end() || !command->is_string())
        return Status::notInstalled();
    const auto path = command->get<std::string>();
    // Paths are compared as text, without resolving links, so another spelling of the same file
    // counts as stale.
    return path == binaryPath_ ? Status::installed(path) : Status::installedButStale(path);
}

bool MCPClientInstaller::entrySets(MCPClient client, std::string_view variable) const {
    bool existed = false;
    bool tooLarge = false;
    const auto object = readObject(configURL(client), maxConfigBytes_, existed, tooLarge);
    if (!object)
        return false;
    const auto servers = object->find("mcpServers");
    if (servers == object->end() || !servers->is_object())
        return false;
    const auto entry = servers->find(entryName);
    if (entry == servers->end() || !entry->is_object())
        return false;
    const auto env = entry->find("env");
    if (env == entry->end() || !env->is_object())
        return false;
    const auto value = env->find(std::string(variable));
    // A variable set to an empty string or to something other than a string counts as not set.
    return value != env->end() && value->is_string() && !value->get<std::string>().empty();
}

// The user's own variables of an earlier entry (a secret they added) survive a renewal; the addresses
// are this process's.
void MCPClientInstaller::install(MCPClient client) const {
    mutateConfig(configURL(client), maxConfigBytes_, [&](JSON& object) {
        // Works on a copy that is moved back at the end. Other servers are carried along; a
        // "mcpServers" that is missing or not an object starts out empty.
        auto servers = object.contains("mcpServers") && object["mcpServers"].is_object()
                           ? object["mcpServers"]
                           : JSON::object();
        // Collected before the entry is overwritten below, because the earlier values are read
        // from that same entry. With TOKEN and VANTREL_API_URL in the old entry and an empty
        // environment_, only TOKEN remains.
        JSON env = JSON::object();
        if (const auto earlier = servers.find(entryName); earlier != servers.end() && earlier->is_object())
            if (const auto kept = earlier->find("env"); kept != earlier->end() && kept->is_object())
                for (const auto& [name, value] : kept->items())
                    if (!isServerAddressSetting(name))
                        env[name] = value;
        // Written after the kept variables, so this installer's value wins where both have the
        // same name.
        for (const auto& [name, value] : environment_)
            env[name] = value;
        // Replaces the whole entry: apart from the merged "env", members the user added to it are
        // not kept.
        servers[entryName] = JSON{{"command", binaryPath_}, {"args", JSON::array()}, {"env", std::move(env)}};
        object["mcpServers"] = std::move(servers);
    });
}

void MCPClientInstaller::uninstall(MCPClient client) const {
    mutateConfig(configURL(client), maxConfigBytes_, [](JSON& object) {
        auto servers = object.find("mcpServers");
        // Only this entry goes; other servers stay, and so does a "mcpServers" object that becomes
        // empty. If the entry is absent the object is unchanged.
        if (servers != object.end() && servers->is_object())
            servers->erase(entryName);
    });
}

}  // namespace vantrel
