/*
 * Saves the contexts and the selected id as one JSON file and reads them back, treating a damaged
 * file like a missing one. The store keeps only the address of its clock, so a clock passed in
 * must outlive it.
 */
#include "Core/Stores/ContextsStore.hpp"

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/JSON.hpp"

namespace vantrel {

const Clock& ContextsStore::systemClock() {
    // A static object, because stores keep its address long after the default argument was
    // evaluated.
    static const SystemClock clock;
    return clock;
}

ContextsStore::ContextsStore(std::filesystem::path rootURL, const Clock& clock)
    : rootURL_(std::move(rootURL)), clock_(&clock) {}

std::optional<PersistedContexts> ContextsStore::load() const {
    try {
        const auto bytes = files::readSmallFileIfExists(fileURL());
        if (!bytes)
            return std::nullopt;
        const JSON json = parseJSON(*bytes);
        const JSONReader reader(json);
        PersistedContexts out;
        const auto date = parseISO8601(reader.get<std::string>("lastUpdated"));
        // An unreadable date discards the contexts as well, whereas a missing selection is
        // accepted.
        if (!date)
            return std::nullopt;
        out.lastUpdated = *date;
        out.contexts = reader.get<std::vector<PlatformContext>>("contexts");
        out.selectedContextId = reader.getOptional<std::string>("selectedContextId");
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void ContextsStore::save(const std::vector<PlatformContext>& contexts,
                         const std::optional<std::string>& selectedId) const {
    JSON list = JSON::array();
    for (const auto& context : contexts)
        list.push_back(toJSON(context));
    JSON json{{"lastUpdated", iso8601(clock_->now())}, {"contexts", std::move(list)}};
    putIfPresent(json, "selectedContextId", selectedId);
    // The modes ask for a folder and a file that only their owner can open.
    files::createFolders(fileURL().parent_path(), 0700);
    files::writeFileAtomically(fileURL(), prettyJSON(json), 0600);
}

}  // namespace vantrel
