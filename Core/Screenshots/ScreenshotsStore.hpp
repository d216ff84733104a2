// Core/Screenshots/ScreenshotsStore.hpp
//
// Pulls one platform context's screenshot sets from App Store Connect into a ScreenshotsCatalog,
// with a small thumbnail of each screenshot, and keeps the catalog in the metadata folder's hidden
// folder: ".pondrel/screenshots-catalog.json" and ".pondrel/screenshots-cache/" for the iOS editable
// context, "screenshots-catalog-<context id>.json" and "screenshots-cache-<context id>/" for the
// others. A pull replaces the catalog whole; the thumbnail folder only grows.
//
// Thumbnails are fetched from the address App Store Connect names: https only (loopback http where
// the HTTP seam allows it), no credentials, 12 s without data, 2xx only. Ids that would not be one
// plain name ([A-Za-z0-9-]) give no thumbnail.
//
// Errors: pull throws ASCError::missingCredentials for an empty App Store ID before any request, the
// client's error when a listing fails (the stored catalog stays as it was), OperationCancelled when a
// stop is requested, also during a thumbnail download (the stored catalog stays as it was),
// files::FileError or JSONEncodeError when the catalog cannot be saved. A thumbnail that cannot be
// fetched is a warning. loadCatalog never throws.
//
// Thread-safety: immutable; concurrent pulls of one context write the same files (the last wins).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Client/HTTPClient.hpp"
#include "Core/Metadata/MetadataFolder.hpp"
#include "Core/Screenshots/ScreenshotsCatalog.hpp"
#include "Core/Stores/PlatformContext.hpp"

namespace vantrel {

struct ScreenshotsPullSummary {
    std::vector<std::string> locales;
    std::int64_t totalSets = 0;
    std::int64_t totalScreenshots = 0;
    std::int64_t thumbnailsDownloaded = 0;
    std::vector<std::string> warnings;
};

struct ScreenshotsPullResult {
    ScreenshotsCatalog catalog;
    ScreenshotsPullSummary summary;
};

class ScreenshotsStore {
public:
    using ProgressHandler = std::function<void(const std::string&)>;

    // `http` fetches thumbnails; the shared libcurl client when null.
    ScreenshotsStore(MetadataFolder folder, PlatformContext context,
                     std::shared_ptr<const HTTPClient> http = nullptr);

    ScreenshotsPullResult pull(const ASCClientProtocol& client, const std::string& appStoreId,
                               std::int64_t thumbnailWidth, const ProgressHandler& onProgress = {},
                               std::stop_token stop = {}) const;

    std::optional<ScreenshotsCatalog> loadCatalog() const;
    // The cached thumbnail of that name; absent unless the name is one plain path component.
    std::optional<std::filesystem::path> thumbnailURL(const std::string& fileName) const;

    std::filesystem::path catalogURL() const;
    std::filesystem::path thumbnailsDirectory() const;

private:
    void saveCatalog(const ScreenshotsCatalog& catalog) const;
    std::filesystem::path downloadThumbnail(const std::string& url, const std::string& fileName,
                                            std::stop_token stop) const;
    bool isDefaultContext() const;

    MetadataFolder folder_;
    PlatformContext context_;
    std::shared_ptr<const HTTPClient> http_;
};

}  // namespace vantrel
