// Vantrel/Screenshots/ScreenshotCandidate.hpp
//
// One screenshot the editor can put in a set: either on App Store Connect (its catalog entry and the
// cached thumbnail, which may be missing), id "asc:<entry id>", or a local image file, id
// "local:<absolute path>". Candidates are equal when their ids are.
//
// Thread-safety: a plain value.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "Core/Screenshots/ScreenshotsCatalog.hpp"

namespace vantrel::app {

struct ScreenshotCandidate {
    struct ASC {
        ScreenshotsCatalog::Entry entry;
        std::optional<std::filesystem::path> thumbnailURL;
    };
    struct Local {
        std::filesystem::path url;
        std::string designName;
        std::filesystem::file_time_type modifiedAt;  // the most distant past when unreadable
    };

    std::string id;
    std::variant<ASC, Local> kind;
    std::string displayName;

    bool isASC() const { return std::holds_alternative<ASC>(kind); }
    const ASC* asc() const { return std::get_if<ASC>(&kind); }
    const Local* local() const { return std::get_if<Local>(&kind); }
    // The file a card draws: the local file, or the cached thumbnail.
    std::optional<std::filesystem::path> imageFile() const {
        if (const auto* file = local())
            return file->url;
        return asc()->thumbnailURL;
    }

    friend bool operator==(const ScreenshotCandidate& a, const ScreenshotCandidate& b) {
        return a.id == b.id;
    }
};

}  // namespace vantrel::app
