// Core/Stores/ContextsStore.hpp
//
// The contexts file of one app's metadata folder: ".pondrel/contexts.json" inside the folder's root,
// holding the platform contexts last derived from App Store Connect and the user's selection,
// pretty-printed with sorted keys and "lastUpdated" as an ISO 8601 UTC date-time in whole seconds.
//
// Errors: load never throws (missing, unreadable or undecodable reads as absent, silently). save throws
// files::FileError or JSONEncodeError and leaves any previous file whole (atomic replace).
//
// Thread-safety: no lock; the atomic replace gives concurrent readers the old file or the new one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/Time.hpp"
#include "Core/Stores/PlatformContext.hpp"

namespace vantrel {

struct PersistedContexts {
    TimePoint lastUpdated{};
    std::vector<PlatformContext> contexts;
    std::optional<std::string> selectedContextId;
};

class ContextsStore {
public:
    // `rootURL` is the app's metadata folder (MetadataFolder.rootURL).
    explicit ContextsStore(std::filesystem::path rootURL, const Clock& clock = systemClock());

    std::filesystem::path fileURL() const { return rootURL_ / ".pondrel" / "contexts.json"; }
    std::optional<PersistedContexts> load() const;
    void save(const std::vector<PlatformContext>& contexts,
              const std::optional<std::string>& selectedId) const;

private:
    static const Clock& systemClock();
    std::filesystem::path rootURL_;
    const Clock* clock_;
};

}  // namespace vantrel
