/*
 * Turns design names into folder names, builds the paths below the metadata root and writes PNGs
 * there. The functions keep no state: the result of designFolderName is what the other functions
 * take as designFolder.
 */
#include "Vantrel/Generator/GeneratedScreenshots.hpp"

#include <system_error>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/AppleLocales.hpp"
#include "Core/Screenshots/ScreenshotPushScanner.hpp"
#include "Core/Screenshots/Slug.hpp"

namespace vantrel::app::GeneratedScreenshots {
namespace {

bool readsAsLocale(std::string_view slug) {
    const auto lower = text::lowercased(slug);
    for (auto code : AppleLocales::all) {
        if (text::lowercased(code) == lower)
            return true;
    }
    return false;
}

bool pushWouldMisread(std::string_view slug) {
    return readsAsLocale(slug) || ScreenshotPushScanner::canonicalDisplayType(slug).has_value();
}

}  // namespace

std::string designFolderName(std::string_view designName, std::string_view fallback) {
    auto slug = asSlug(designName);
    if (slug.empty())
        slug = fallback;
    // The test runs on whichever slug was chosen, so the fallback is checked too. The slug "hi"
    // becomes "design-hi".
    return pushWouldMisread(slug) ? "design-" + slug : slug;
}

std::filesystem::path folder(const std::filesystem::path& metadataRoot, const std::string& designFolder,
                             CanvasKind kind) {
    return metadataRoot / "screenshots" / "generated" / designFolder / std::string(fileSlug(kind));
}

std::string shownFolder(const std::string& designFolder, CanvasKind kind) {
    return designFolder + "/" + std::string(fileSlug(kind));
}

bool designFolderHoldsFiles(const std::filesystem::path& metadataRoot, const std::string& designFolder) {
    namespace fs = std::filesystem;
    const fs::path design = metadataRoot / "screenshots" / "generated" / designFolder;
    std::error_code error;
    // Looks at the link itself, so a dangling link passes here, then fails to open below and
    // counts as holding files.
    if (!fs::exists(fs::symlink_status(design, error)))
        return false;
    fs::recursive_directory_iterator entries(design, error);
    for (const fs::recursive_directory_iterator end; !error && entries != end; entries.increment(error)) {
        // is_directory follows links, so the second test is needed to count a link to a folder as
        // a file.
        if (!entries->is_directory(error) || entries->is_symlink(error))
            return true;
    }
    return static_cast<bool>(error);  // a folder that cannot be read through may hold files
}

void createFolder(const std::filesystem::path& folder) {
    files::createFolders(folder);
}

void writePNG(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code error;
    // Must come before the write, because a rename over the target would replace the link itself.
    // A file that does not exist yet passes.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, error)))
        throw files::FileError(file, "is a symbolic link; it is left as it is");
    files::writeFileAtomically(file, bytes, 0644, files::Flush::none);
}

}  // namespace vantrel::app::GeneratedScreenshots
