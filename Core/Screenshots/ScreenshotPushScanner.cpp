/*
 * Walks a folder tree, filters out what is not a screenshot, and derives a locale and display type
 * for each image from the folder names between the root and the file. The walk decides what is
 * visited, and place judges one image by its path alone, giving either an item or a reason that
 * becomes a warning. Both sides of the path arithmetic go through components, so root and entry
 * are split the same way.
 */
#include "Core/Screenshots/ScreenshotPushScanner.hpp"

#include <array>
#include <optional>
#include <system_error>
#include <utility>

#include "Core/Foundation/Text.hpp"

namespace vantrel::ScreenshotPushScanner {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNoRelativePath = "Could not derive relative path from root.";
constexpr std::string_view kNoLocale =
    "No locale found in path. Expected something like en-US.png or en-US/file.png.";

// Folders with these extensions are packages whose insides are not screenshots.
constexpr std::array<std::string_view, 6> kPackageExtensions = {".app",       ".bundle",      ".framework",
                                                                ".xcodeproj", ".xcworkspace", ".xcarchive"};

// Matched against the whole lowercased folder name, not a part of it. The 69 spellings share a
// type with the 67 ones, and the iPad Pro spellings lead to the 3GEN types.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kAliases = {{
    {"iphone-69", "APP_IPHONE_67"},
    {"iphone69", "APP_IPHONE_67"},
    {"iphone_69", "APP_IPHONE_67"},
    {"iphone-67", "APP_IPHONE_67"},
    {"iphone67", "APP_IPHONE_67"},
    {"iphone_67", "APP_IPHONE_67"},
    {"iphone-65", "APP_IPHONE_65"},
    {"iphone65", "APP_IPHONE_65"},
    {"iphone_65", "APP_IPHONE_65"},
    {"iphone-61", "APP_IPHONE_61"},
    {"iphone61", "APP_IPHONE_61"},
    {"iphone_61", "APP_IPHONE_61"},
    {"iphone-58", "APP_IPHONE_58"},
    {"iphone58", "APP_IPHONE_58"},
    {"iphone_58", "APP_IPHONE_58"},
    {"ipad-pro-129", "APP_IPAD_PRO_3GEN_129"},
    {"ipadpro129", "APP_IPAD_PRO_3GEN_129"},
    {"ipad-pro-11", "APP_IPAD_PRO_3GEN_11"},
    {"ipadpro11", "APP_IPAD_PRO_3GEN_11"},
    {"mac", "APP_DESKTOP"},
    {"desktop", "APP_DESKTOP"},
    {"macos", "APP_DESKTOP"},
}};

bool isHidden(const fs::path& path) {
    const auto name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

bool isPackage(const fs::path& path) {
    const auto extension = text::lowercased(path.extension().string());
    for (auto package : kPackageExtensions) {
        if (extension == package)
            return true;
    }
    return false;
}

bool isImageExtension(const fs::path& path) {
    const auto extension = text::lowercased(path.extension().string());
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

// An exact match wins; otherwise the first entry in set order that is equal when lowercased. The
// result has the set's spelling, so with "en-US" known, "EN-us" becomes "en-US".
std::optional<std::string> canonicalLocale(std::string_view name,
                                           const std::set<std::string, std::less<>>& knownLocales) {
    if (knownLocales.contains(name))
        return std::string(name);
    const auto lower = text::lowercased(name);
    for (const auto& known : knownLocales) {
        if (text::lowercased(known) == lower)
            return known;
    }
    return std::nullopt;
}

// Absolute and normalised, so "." and ".." steps do not upset the count of parts that place relies
// on. A trailing slash yields an empty last part; if it were kept, the root would count one part
// too many and the first folder below it would be lost.
std::vector<std::string> components(const fs::path& path) {
    std::vector<std::string> parts;
    for (const auto& part : fs::absolute(path).lexically_normal()) {
        if (!part.empty())
            parts.push_back(part.string());
    }
    return parts;
}

// Holds an item, or the reason there is none; reason is empty when item is set. The view points at
// the constants above, so it outlives the call.
struct Outcome {
    std::optional<ScreenshotPushItem> item;
    std::string_view reason;
};

Outcome place(const fs::path& entry, const std::vector<std::string>& rootParts,
              std::string_view defaultDisplayType, const std::set<std::string, std::less<>>& knownLocales) {
    const auto entryParts = components(entry);
    // Only the counts are compared, because entries come from iterating the root. Root /tmp/shots
    // has 3 parts and /tmp/shots/de-DE/1.png has 5, leaving "de-DE" and "1.png".
    if (rootParts.size() >= entryParts.size())
        return {std::nullopt, kNoRelativePath};
    const std::vector<std::string> relative(
        entryParts.begin() + static_cast<std::ptrdiff_t>(rootParts.size()), entryParts.end());
    const auto stem = entry.stem().string();

    std::optional<std::string> locale;
    std::optional<std::string> displayType;
    if (relative.size() == 1) {
        locale = canonicalLocale(stem, knownLocales);
    } else {
        // Visits the folders and leaves out the file name. With de-DE known,
        // "iphone-67/de-DE/1.png" takes its display type from the first folder and its locale from
        // the second, and the reverse nesting gives the same result. A folder used as the locale
        // is not also tried as a display type.
        for (std::size_t i = 0; i + 1 < relative.size(); ++i) {
            const auto& folder = relative[i];
            if (!locale) {
                if (auto found = canonicalLocale(folder, knownLocales)) {
                    locale = std::move(found);
                    continue;
                }
            }
            if (!displayType)
                displayType = canonicalDisplayType(folder);
        }
        if (!locale)
            locale = canonicalLocale(stem, knownLocales);
    }
    if (!locale)
        return {std::nullopt, kNoLocale};
    return {ScreenshotPushItem(*locale, displayType ? *displayType : std::string(defaultDisplayType), entry),
            {}};
}

}  // namespace

std::optional<std::string> canonicalDisplayType(std::string_view name) {
    auto upper = text::uppercased(name);
    for (char& c : upper) {
        if (c == '-')
            c = '_';
    }
    // Any name with this prefix is accepted without a table check, so "app-iphone-67" becomes
    // "APP_IPHONE_67" and a type not listed here still passes through.
    if (upper.starts_with("APP_"))
        return upper;
    const auto lower = text::lowercased(name);
    for (const auto& [alias, type] : kAliases) {
        if (alias == lower)
            return std::string(type);
    }
    return std::nullopt;
}

ScanResult scan(const fs::path& root, std::string_view defaultDisplayType,
                const std::set<std::string, std::less<>>& knownLocales) {
    ScanResult result;
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    if (error) {
        result.warnings.push_back("Folder unreadable: " + root.string());
        return result;
    }
    const auto rootParts = components(root);
    // Advanced by hand at the bottom, because the iterator's ++ would throw on an error where
    // increment reports it in a code.
    for (const fs::recursive_directory_iterator end; it != end;) {
        const auto& entry = *it;
        const auto path = entry.path();
        std::error_code statusError;
        // Does not follow links, so a symbolic link to an image is not a regular file and is
        // passed over.
        const auto status = entry.symlink_status(statusError);
        if (isHidden(path) || (fs::is_directory(status) && isPackage(path))) {
            // Must happen before the increment below, which would otherwise step into the folder.
            // The request holds for that one step only.
            if (fs::is_directory(status))
                it.disable_recursion_pending();
        } else if (!statusError && fs::is_regular_file(status) && isImageExtension(path)) {
            // Only regular files: a folder named like an image is not an upload.
            const auto outcome = place(path, rootParts, defaultDisplayType, knownLocales);
            if (outcome.item)
                result.items.push_back(*outcome.item);
            else
                result.warnings.push_back(path.filename().string() + ": " + std::string(outcome.reason));
        }
        it.increment(error);
        // Ends the walk but keeps the items and warnings gathered so far.
        if (error)
            break;
    }
    return result;
}

}  // namespace vantrel::ScreenshotPushScanner
