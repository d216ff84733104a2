/*
 * Walks localizations, then their screenshot sets, then the screenshots in each set, copies each
 * screenshot's attributes into a catalog entry and tries to store one thumbnail for it. The
 * catalog stays in memory until the walk ends and is written once, so an exception on the way
 * leaves the stored one alone, while thumbnails already written remain. The catalog path and the
 * thumbnail folder depend on the same context test, which keeps the two paired. Reading back takes
 * two steps: loadCatalog gives the entries, and thumbnailURL turns an entry's stored name into a
 * path.
 */
#include "Core/Screenshots/ScreenshotsStore.hpp"

#include <chrono>

#include "Core/Client/ASCError.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Client/URLPolicy.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Screenshots/ScreenshotDisplayType.hpp"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// Ids from App Store Connect become file names only when they are one plain name.
bool isSafeId(const std::string& id) {
    // An empty id would pass the loop below, which has no character to refuse.
    if (id.empty())
        return false;
    for (char c : id) {
        // The ranges are spelled out so that the locale plays no part. Dots, slashes and
        // underscores are refused: "../x" fails on its first character, "a_b" on its second.
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

ScreenshotsStore::ScreenshotsStore(MetadataFolder folder, PlatformContext context,
                                   std::shared_ptr<const HTTPClient> http)
    : folder_(std::move(folder)), context_(std::move(context)), http_(std::move(http)) {
    // downloadThumbnail dereferences http_ without a check, so a null argument has to be replaced
    // here.
    if (!http_)
        http_ = CurlHTTPClient::shared();
}

bool ScreenshotsStore::isDefaultContext() const {
    // This one context uses the file names without a suffix. Changing the test would make the
    // store look for existing catalogs and thumbnails under other names.
    return rawValue(context_.platform) == "IOS" && context_.stateClass == AppStoreVersionStateClass::editable;
}

fs::path ScreenshotsStore::catalogURL() const {
    const std::string name =
        isDefaultContext() ? "screenshots-catalog.json" : "screenshots-catalog-" + context_.id() + ".json";
    return folder_.rootURL() / MetadataFolder::shadowDirectoryName / name;
}

fs::path ScreenshotsStore::thumbnailsDirectory() const {
    const std::string name = isDefaultContext() ? "screenshots-cache" : "screenshots-cache-" + context_.id();
    return folder_.rootURL() / MetadataFolder::shadowDirectoryName / name;
}

std::optional<fs::path> ScreenshotsStore::thumbnailURL(const std::string& fileName) const {
    // The name comes from the catalog file, which anyone with the folder may have edited.
    if (!files::isPlainPathComponent(fileName))
        return std::nullopt;
    // Only the path is built; whether a file exists there is not checked.
    return thumbnailsDirectory() / fileName;
}

std::optional<ScreenshotsCatalog> ScreenshotsStore::loadCatalog() const {
    try {
        const auto text = files::readFileIfExists(catalogURL());
        if (!text)
            return std::nullopt;
        return ScreenshotsCatalog::decode(*text);
    } catch (...) {
        // A missing file and a failed read or decode give the same result, so a caller can't tell
        // them apart.
        return std::nullopt;
    }
}

void ScreenshotsStore::saveCatalog(const ScreenshotsCatalog& catalog) const {
    files::writeFileAtomically(catalogURL(), catalog.encode());
}

fs::path ScreenshotsStore::downloadThumbnail(const std::string& url, const std::string& fileName,
                                             std::stop_token stop) const {
    // Made on demand, so a pull that finds no image URL creates no thumbnail folder.
    files::createFolders(thumbnailsDirectory());
    // Tested before the request is built, so a refused address causes no traffic.
    if (!isPermittedURL(url))
        throw ASCError::invalidResponse();
    HTTPRequest request;
    request.method = "GET";
    request.url = url;
    request.timeout = std::chrono::seconds(12);
    const auto [body, response] = http_->data(request, stop);
    // A response that arrives is not yet a success: 200 to 299 pass, while a 304 or 404 throws
    // before its body can be written as an image.
    if (response.statusCode < 200 || response.statusCode > 299)
        throw ASCError::networkFailure("HTTP " + std::to_string(response.statusCode));
    const auto target = thumbnailsDirectory() / fileName;
    files::writeFileAtomically(target, body);
    return target;
}

ScreenshotsPullResult ScreenshotsStore::pull(const ASCClientProtocol& client, const std::string& appStoreId,
                                             std::int64_t thumbnailWidth, const ProgressHandler& onProgress,
                                             std::stop_token stop) const {
    // The id serves only as a precondition here; the requests below go by the context's version
    // id.
    if (appStoreId.empty())
        throw ASCError::missingCredentials();
    // Calling an empty std::function throws, so each progress message goes through this check.
    const auto report = [&](const std::string& text) {
        if (onProgress)
            onProgress(text);
    };

    ScreenshotsPullResult result;
    auto& catalog = result.catalog;
    auto& summary = result.summary;
    catalog.versionString = context_.versionString;
    catalog.versionState = context_.appStoreState;

    report("Localizations\u2026");
    for (const auto& localization : client.getAppStoreVersionLocalizations(context_.versionId, stop)) {
        const auto& locale = localization.attributes.locale;
        report("Fetching " + locale + "\u2026");
        for (const auto& set : client.getAppScreenshotSets(localization.id, stop)) {
            const auto& displayType = set.attributes.screenshotDisplayType;
            ++summary.totalSets;
            report(locale + " \u00b7 " + ScreenshotDisplayType::displayName(displayType));
            const auto screenshots = client.getAppScreenshots(set.id, stop);
            std::vector<ScreenshotsCatalog::Entry> entries;
            // Numbers follow the order in which the client lists the screenshots, starting at 0. A
            // screenshot without a thumbnail takes a number too, so three screenshots get 0, 1 and
            // 2 whatever their downloads do.
            std::int64_t position = 0;
            for (const auto& shot : screenshots) {
                const auto& attributes = shot.attributes;
                ScreenshotsCatalog::Entry entry;
                entry.id = shot.id;
                entry.fileName = attributes.fileName;
                entry.fileSize = attributes.fileSize;
                entry.sourceFileChecksum = attributes.sourceFileChecksum;
                if (attributes.imageAsset) {
                    entry.imageURLTemplate = attributes.imageAsset->templateUrl;
                    entry.width = attributes.imageAsset->width;
                    entry.height = attributes.imageAsset->height;
                }
                entry.displayOrder = position++;
                if (attributes.assetDeliveryState)
                    entry.assetState = attributes.assetDeliveryState->state;

                const auto where = locale + "/" + displayType + "/" + shot.id;
                // Absent when there is no image asset, and also when the asset gives no URL for
                // this width. Either way the entry is kept and only its thumbnail is missing.
                const auto url = attributes.imageAsset ? attributes.imageAsset->resolvedURL(thumbnailWidth)
                                                       : std::optional<std::string>();
                if (!url) {
                    summary.warnings.push_back("No image asset URL for " + where);
                } else {
                    try {
                        // Thrown inside the try on purpose: the handler below turns it into a
                        // warning, so an unsuitable id costs the thumbnail and not the entry.
                        if (!isSafeId(set.id) || !isSafeId(shot.id))
                            throw files::FileError(shot.id, "not a plain file name");
                        // Neither id can contain an underscore after the check above, so the
                        // joined name can't be the same for two different pairs of ids. A later
                        // pull of the same pair replaces the file.
                        const auto fileName = set.id + "_" + shot.id + ".jpg";
                        downloadThumbnail(*url, fileName, stop);
                        // Set only after the download has returned, so an entry names a thumbnail
                        // only if this pull wrote it.
                        entry.thumbnailFileName = fileName;
                        ++summary.thumbnailsDownloaded;
                    } catch (const OperationCancelled&) {
                        // Handlers are tried in order, so this one and the next come before the
                        // general one, which could otherwise count a stop or a lack of memory as
                        // one failed thumbnail.
                        throw;
                    } catch (const std::bad_alloc&) {
                        throw;
                    } catch (const std::exception& error) {
                        // A stop ends the whole pull before anything is saved; only a failed download
                        // of one thumbnail is a warning.
                        const auto* transfer = dynamic_cast<const ASCError*>(&error);
                        // Either sign is enough: the stop may have been requested while the
                        // download failed for another reason, or the client may itself report a
                        // cancelled transfer. Both leave as OperationCancelled.
                        if (stop.stop_requested() ||
                            (transfer && transfer->kind() == ASCError::Kind::cancelled))
                            throw OperationCancelled{};
                        summary.warnings.push_back("Couldn't download thumbnail for " + where);
                    }
                }
                entries.push_back(std::move(entry));
            }
            // Each screenshot has added either one download or one warning by now, so 10
            // screenshots with 8 thumbnails mean 2 warnings.
            summary.totalScreenshots += static_cast<std::int64_t>(screenshots.size());
            // Runs for an empty set too, so the catalog still shows it. A second set with the same
            // locale and display type would replace the first one's entries, while the totals
            // count both.
            catalog.sets[locale][displayType] = std::move(entries);
        }
    }
    // Taken after the last request, so it marks the end of the pull.
    catalog.lastPulledAt = std::chrono::system_clock::now();
    saveCatalog(catalog);
    summary.locales = catalog.sortedLocales();
    return result;
}

}  // namespace vantrel
