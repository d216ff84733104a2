/*
 * Keeps one small JSON record in a folder per service: save writes it, read decodes and checks it,
 * clear removes it. load is read with its exceptions turned into an empty result, so the two can
 * differ only in how a failure shows. The methods meet at the path fileURL() gives, and nothing is
 * cached between calls.
 */
#include "Core/Stores/MCPHandoff.hpp"

#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Paths.hpp"

namespace vantrel {

std::filesystem::path MCPHandoffStore::defaultBaseDirectory() {
    return paths::applicationSupportFolder();
}

MCPHandoffStore::MCPHandoffStore(const std::string& service)
    : MCPHandoffStore(service, defaultBaseDirectory()) {}

MCPHandoffStore::MCPHandoffStore(const std::string& service, const std::filesystem::path& baseDirectory)
    : directory_(baseDirectory / "Pondrel" / service) {}

std::optional<MCPHandoff> MCPHandoffStore::load() const {
    try {
        return read();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<MCPHandoff> MCPHandoffStore::read() const {
    const auto path = fileURL();
    const auto bytes = files::readSmallFileIfExists(path);
    if (!bytes)
        return std::nullopt;
    MCPHandoff handoff;
    try {
        const JSON json = parseJSON(*bytes);
        const JSONReader reader(json);
        // All three keys are decoded before the version is looked at, so a record of another
        // version that lacks one of them is reported as undecodable, not as an unknown version.
        handoff =
            MCPHandoff{reader.get<std::int64_t>("version"), reader.get<std::string>("workspaceNamespace"),
                       reader.get<std::string>("workspaceName")};
    } catch (const JSONDecodeError& error) {
        throw files::FileError(path, std::string("not a hand-off record (") + error.what() + ")");
    }
    if (handoff.version != 1)
        throw files::FileError(path, "hand-off version " + std::to_string(handoff.version) +
                                         " is not known to this program (only 1 is)");
    return handoff;
}

void MCPHandoffStore::save(const MCPHandoff& handoff) const {
    files::createFolders(directory_, 0700);
    // The version goes out as the caller set it; read accepts the record again only if it is 1,
    // the default.
    const JSON json{{"version", handoff.version},
                    {"workspaceNamespace", handoff.workspaceNamespace},
                    {"workspaceName", handoff.workspaceName}};
    files::writeFileAtomically(fileURL(), prettyJSON(json), 0600);
}

void MCPHandoffStore::clear() const {
    const auto path = fileURL();
    // ENOENT counts as success, so clearing twice, or before any save, is harmless.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw files::FileError(path, std::strerror(errno));
}

}  // namespace vantrel
