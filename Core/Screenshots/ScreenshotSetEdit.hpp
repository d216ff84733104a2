// Core/Screenshots/ScreenshotSetEdit.hpp
//
// The wanted change of one screenshot set, as the screenshot editor prepares it: App Store Connect
// screenshots to delete, local files to upload, and the order the set should have afterwards (an
// order token names a screenshot already on App Store Connect or a local file of this edit).
// ScreenshotPusher::applyEdits applies a list of them.
//
// Thread-safety: plain values.
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace vantrel {

struct ScreenshotSetEdit {
    struct AscToken {
        std::string id;
        friend bool operator==(const AscToken&, const AscToken&) = default;
    };
    struct LocalToken {
        std::filesystem::path url;
        friend bool operator==(const LocalToken&, const LocalToken&) = default;
    };
    using OrderToken = std::variant<AscToken, LocalToken>;

    std::string locale;
    std::string displayType;
    std::vector<std::string> ascIdsToDelete;
    std::vector<std::filesystem::path> localsToUpload;
    std::vector<OrderToken> finalOrder;

    // Deletions or uploads; an order alone does not count here (applyEdits also applies order-only edits).
    bool hasWork() const { return !ascIdsToDelete.empty() || !localsToUpload.empty(); }
};

}  // namespace vantrel
