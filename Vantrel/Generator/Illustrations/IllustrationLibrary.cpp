/*
 * Gathers picture files from the shipped folder and the user's own into one sorted list. reload
 * copies both paths, scans them on the pool through scan_ and hands the result to setAssets;
 * choosing or forgetting a folder ends in another reload. The user's folder lives in the settings
 * as a bookmark, which is turned back into a path at construction.
 */
#include "Vantrel/Generator/Illustrations/IllustrationLibrary.hpp"

#include <algorithm>
#include <set>
#include <system_error>

#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Stores/BookmarkResolver.hpp"
#include "Vantrel/Foundation/ProgramResources.hpp"

namespace vantrel::app {

namespace fs = std::filesystem;

namespace {

// Lower case and without the dot, because assetOf strips the dot and lowers the extension before
// the lookup.
const std::set<std::string> kSupportedExtensions{"png", "svg", "jpg", "jpeg", "webp", "heic"};
const std::vector<std::string> kLeadingCategories{"people", "objects", "abstract", "threed", "3d"};

const Logger& logger() {
    static const Logger library(std::string(kLogSubsystem), "Library");
    return library;
}

std::string spaced(std::string name) {
    std::replace(name.begin(), name.end(), '-', ' ');
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

// With root "/pics", the user's file "/pics/Old/People/man-with_hat.PNG" gets the id "u:" plus
// that path, the name "man with hat" and the category "people"; only the nearest folder counts.
std::optional<IllustrationAsset> assetOf(const fs::path& root, const fs::path& entry, bool isBundled) {
    std::string extension = entry.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    if (!kSupportedExtensions.count(text::lowercased(extension)))
        return std::nullopt;
    // scan skips hidden entries below the root; this also catches a root that itself lies in such
    // a folder, since entry carries the root's path.
    if (text::lowercased(entry.string()).find("/.trash/") != std::string::npos)
        return std::nullopt;
    const fs::path parent = entry.parent_path();
    const bool inRoot = parent.lexically_normal() == root.lexically_normal();
    IllustrationAsset asset;
    asset.category = inRoot ? "uncategorized" : text::lowercased(parent.filename().string());
    asset.displayName = spaced(entry.stem().string());
    asset.id = std::string(isBundled ? "b:" : "u:") + entry.string();
    asset.url = entry;
    asset.isBundled = isBundled;
    return asset;
}

std::vector<IllustrationAsset> sortedForDisplay(std::vector<IllustrationAsset> assets) {
    std::stable_sort(assets.begin(), assets.end(),
                     [](const IllustrationAsset& a, const IllustrationAsset& b) {
                         // Names are compared only within the same group, which keeps the shipped
                         // pictures together at the front.
                         if (a.isBundled != b.isBundled)
                             return a.isBundled;
                         return text::localizedCaseInsensitiveCompare(a.displayName, b.displayName) < 0;
                     });
    return assets;
}

}  // namespace

std::unique_ptr<IllustrationLibrary> IllustrationLibrary::standard(TaskPool& pool) {
    // pool is a reference and has to be bound here; settings keeps its default, the shared
    // settings.
    Services services{.pool = pool};
    services.shippedFolder = programResourcesFolder() / "Illustrations";
    return std::make_unique<IllustrationLibrary>(std::move(services));
}

IllustrationLibrary::IllustrationLibrary(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), scan_(this, services_.pool) {
    // Comes before reload so that the first scan already covers the user's folder.
    restoreCustomFolder();
    reload();
}

// Touches no members, so it can run on a pool thread. A root that cannot be opened gives an empty
// list; an iteration error other than denied permission ends the walk with what was found so far.
std::vector<IllustrationAsset> IllustrationLibrary::scan(const fs::path& root, bool isBundled) {
    std::vector<IllustrationAsset> found;
    std::error_code error;
    fs::recursive_directory_iterator entries(root, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && entries != end; entries.increment(error)) {
        const fs::path& entry = entries->path();
        if (entry.filename().string().starts_with(".")) {
            // Skipping the entry alone is not enough: the next increment would still descend into
            // a hidden folder.
            entries.disable_recursion_pending();
            continue;
        }
        // Only what is, or leads to, a regular file: opening a pipe or a device would never return.
        std::error_code kind;
        // A failed lookup reports no regular file and is passed over. It has its own error code
        // because the loop stops when error is set.
        if (!fs::is_regular_file(entries->status(kind)))
            continue;
        if (auto asset = assetOf(root, entry, isBundled))
            found.push_back(std::move(*asset));
    }
    return found;
}

// The set removes duplicates and gives the plain order of the rest: "3d", "cats" and "people" come
// out as "people", "3d", "cats".
std::vector<std::string> IllustrationLibrary::categories() const {
    std::set<std::string> present;
    for (const auto& asset : assets_)
        present.insert(asset.category);
    std::vector<std::string> ordered;
    for (const auto& leading : kLeadingCategories)
        if (present.erase(leading))
            ordered.push_back(leading);
    ordered.insert(ordered.end(), present.begin(), present.end());
    return ordered;
}

// Compares exactly, so category must be spelled as categories returns it, in lower case.
std::vector<IllustrationAsset> IllustrationLibrary::assets(const std::string& category) const {
    std::vector<IllustrationAsset> matching;
    std::copy_if(assets_.begin(), assets_.end(), std::back_inserter(matching),
                 [&](const IllustrationAsset& asset) { return asset.category == category; });
    return matching;
}

void IllustrationLibrary::reload() {
    if (scan_.isRunning()) {
        // One flag serves any number of requests: they become a single scan after the running one,
        // which then reads the folder current at that time.
        reloadAgain_ = true;
        return;
    }
    // Copied here because the scan runs on another thread while customFolderURL_ may change on
    // this one.
    const fs::path shipped = services_.shippedFolder;
    const std::optional<fs::path> custom = customFolderURL_;
    scan_.start<std::vector<IllustrationAsset>>(
        [shipped, custom](std::stop_token, const ProgressFunction&) {
            std::vector<IllustrationAsset> list;
            std::error_code error;
            if (!shipped.empty() && fs::exists(shipped, error))
                list = scan(shipped, true);
            if (custom) {
                auto own = scan(*custom, false);
                list.insert(list.end(), std::make_move_iterator(own.begin()),
                            std::make_move_iterator(own.end()));
            }
            return sortedForDisplay(std::move(list));
        },
        [this](std::vector<IllustrationAsset> list) {
            setAssets(std::move(list));
            // The flag is cleared before reload is called, so a pending request leads to one
            // further scan and not to an endless chain.
            if (std::exchange(reloadAgain_, false))
                reload();
        },
        [this](std::exception_ptr) {
            // A failed scan leaves assets_ as they were, but a waiting request still gets its
            // turn.
            if (std::exchange(reloadAgain_, false))
                reload();
        });
}

bool IllustrationLibrary::chooseFolder(FilePicker& picker) {
    const auto chosen = picker.chooseFolder(
        QStringLiteral("Pick a folder containing your illustrations. Subfolders become categories."), {},
        QStringLiteral("Use as illustration library"));
    if (!chosen || chosen->isEmpty())
        return false;
    return setCustomFolder(chosen->toStdString());
}

bool IllustrationLibrary::setCustomFolder(const fs::path& folder) {
    std::string bookmark;
    try {
        // Made before anything is stored, so a failure leaves the saved bookmark and the current
        // folder in place.
        bookmark = BookmarkResolver::makeBookmark(folder);
    } catch (const std::exception& error) {
        setLastError(QStringLiteral("Could not save folder bookmark: ") + QString::fromUtf8(error.what()));
        logger().error(std::string("setCustomFolder failed: ") + error.what());
        return false;
    }
    services_.settings->setValue(QString::fromLatin1(userDefaultsBookmarkKey),
                                 QString::fromStdString(bookmark));
    setCustomFolderURL(folder);
    setLastError(std::nullopt);
    // Runs even if the same folder was picked again and the setter above signalled nothing, so
    // picking it again rescans it.
    reload();
    return true;
}

void IllustrationLibrary::forgetCustomFolder() {
    services_.settings->remove(QString::fromLatin1(userDefaultsBookmarkKey));
    setCustomFolderURL(std::nullopt);
    setLastError(std::nullopt);
    // The user's pictures stay listed until this scan delivers a list without them.
    reload();
}

// Changes the property only: it neither stores a bookmark nor rescans. setCustomFolder and
// forgetCustomFolder do both around it.
void IllustrationLibrary::setCustomFolderURL(std::optional<fs::path> folder) {
    if (folder == customFolderURL_)
        return;
    customFolderURL_ = std::move(folder);
    Q_EMIT customFolderURLChanged();
}

void IllustrationLibrary::restoreCustomFolder() {
    const auto stored = services_.settings->stringValue(QString::fromLatin1(userDefaultsBookmarkKey));
    if (!stored)
        return;
    BookmarkResolver::Resolved resolved;
    try {
        resolved = BookmarkResolver::resolveURL(stored->toStdString());
    } catch (const std::exception& error) {
        // The stored bookmark is left in the settings, so the next construction tries it again.
        setLastError(QStringLiteral("Could not resolve saved library folder: ") +
                     QString::fromUtf8(error.what()));
        logger().error(std::string("Bookmark resolve failed: ") + error.what());
        return;
    }
    // A stale bookmark has still led to a folder, so only its stored form is replaced and the
    // resolved path is used either way.
    if (resolved.isStale) {
        try {
            services_.settings->setValue(
                QString::fromLatin1(userDefaultsBookmarkKey),
                QString::fromStdString(BookmarkResolver::makeBookmark(resolved.url)));
        } catch (const std::exception&) {
            // The old bookmark stays; the folder is still used.
        }
    }
    setCustomFolderURL(resolved.url);
}

void IllustrationLibrary::setAssets(std::vector<IllustrationAsset> assets) {
    // Compares element by element, order included, so a rescan that finds the same pictures does
    // not disturb the listeners.
    if (assets == assets_)
        return;
    assets_ = std::move(assets);
    Q_EMIT assetsChanged();
}

void IllustrationLibrary::setLastError(std::optional<QString> error) {
    if (error == lastError_)
        return;
    lastError_ = std::move(error);
    Q_EMIT lastErrorChanged();
}

}  // namespace vantrel::app
