// Core/Metadata/MetadataFolder.hpp
//
// The on-disk tree of one app's localized store texts: {root}/{locale}/{field file} holds the working
// text, {root}/.pondrel/asc/{locale}/{field file} the shadow copy of the value last pulled from or
// pushed to App Store Connect. Nothing is trimmed, but one final line break of a file ("\n" or
// "\r\n", which every text editor adds on saving) is not part of its text: it is not read, so a file
// saved by an editor and the same text written here read alike. A text that itself ends with a line
// break is stored with one more, so every text reads back exactly as it was written.
//
// Links: nothing below the root is read through a symbolic link (a link is reported as unreadable, never
// followed out of the tree), writes refuse a link standing where they would write, and empty field files
// are created only where nothing stands (O_CREAT | O_EXCL | O_NOFOLLOW). The root itself may be a link.
//
// Errors: read/write/ensure* throw files::FileError; readShadow and the folder listings never throw
// (unreadable means absent). Locale codes from outside (App Store Connect, folder names, callers) must
// pass isSafeLocaleCode before they become paths; the path functions throw files::FileError otherwise.
//
// Thread-safety: a plain value; writes replace files atomically, so readers see whole files.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Foundation/Files.hpp"
#include "Core/Metadata/FieldType.hpp"
#include "Core/Records/ASCPlatform.hpp"

namespace vantrel {
struct PlatformContext;
}

namespace vantrel {

class MetadataFolder {
public:
    static constexpr std::string_view shadowDirectoryName = ".pondrel";

    explicit MetadataFolder(std::filesystem::path rootURL);

    const std::filesystem::path& rootURL() const noexcept { return root_; }
    std::filesystem::path localeURL(std::string_view locale) const;
    std::filesystem::path fileURL(std::string_view locale, FieldType field) const;
    std::filesystem::path shadowURL(std::string_view locale, FieldType field) const;

    // Visible sub-folders of the root whose names are locale codes (isSafeLocaleCode) and not another
    // spelling of an App Store Connect code ("en-us" beside en-US), sorted by code point; empty when the
    // root can't be listed.
    std::vector<std::string> existingLocaleCodes() const;
    // The other visible entries where locale folders stand, sorted the same way: never a locale, left as
    // they are. These are the sub-folders not named by a locale code ("de-DE copy", "de-DE.old",
    // "en-us"), every symbolic link (never followed, wherever it points), and the files and other
    // entries named like an App Store Connect locale ("it", "ja").
    std::vector<std::string> strayEntryNames() const;
    // Why {root}/{locale} cannot serve as the locale's folder, as the end of a sentence about it ("is a
    // file, not a folder", "is a symbolic link, which is never followed"); absent when a folder stands
    // there or nothing does yet.
    std::optional<std::string> localeFolderProblem(std::string_view locale) const;

    // A working file as it stands: missing, its UTF-8 text, or unreadable with the reason (not UTF-8,
    // a folder or a link in its place, no permission). Never throws for the file itself.
    struct Entry {
        enum Kind { missing, readable, unreadable };
        Kind kind = missing;
        std::string text;
        std::string problem;
    };
    Entry inspect(std::string_view locale, FieldType field) const;

    std::string read(std::string_view locale, FieldType field) const;  // "" when missing
    std::optional<std::string> readShadow(std::string_view locale, FieldType field) const;
    bool hasShadow(std::string_view locale, FieldType field) const;
    // Atomic replaces. With Flush::none the caller ends its run of writes with flush(locales). A write
    // given `stillCurrent` asks it right before the file is replaced and, when it says no, leaves the
    // file as it is and returns false.
    bool write(std::string_view value, std::string_view locale, FieldType field,
               files::Flush flush = files::Flush::fileAndFolder,
               const std::function<bool()>& stillCurrent = {}) const;
    void writeShadow(std::string_view value, std::string_view locale, FieldType field,
                     files::Flush flush = files::Flush::fileAndFolder) const;
    // Drops the shadow copies of one locale (App Store Connect no longer has it): its working files stay,
    // and every field with text becomes a change of a new locale. Never follows a link. Throws
    // files::FileError.
    void removeShadows(std::string_view locale) const;
    // Flushes to disk the folders that writes of these locales touch: each locale folder and its
    // shadow folder, then the root and the shadow folders above them. Throws files::FileError.
    void flush(const std::vector<std::string>& locales) const;

    // Creates the root, each locale folder and every missing field file (empty); never touches an
    // existing file. Stops at the first failure.
    void ensureExists(const std::vector<std::string>& locales) const;
    void ensureLocale(std::string_view locale) const;

    // iOS lives at the root; the other platforms in "macos", "tvos" and "visionos".
    MetadataFolder scoped(ASCPlatform platform) const;
    // The context's own tree: {root}/{ios, macos, tvos or visionos}/{next or live}.
    MetadataFolder scoped(const PlatformContext& context) const;

    // Letters, digits and "-" only, not empty: the only locale codes that become folder names.
    static bool isSafeLocaleCode(std::string_view locale);
    // A safe code that is no other spelling of an App Store Connect code: the names of locale folders.
    static bool isLocaleFolderName(std::string_view name);

private:
    // The tree of a sub-folder the system names itself ("ios/next"): plain components only, so a path
    // from elsewhere ("../..") never leaves the root.
    MetadataFolder scoped(const std::filesystem::path& relativePath) const;
    struct VisibleEntry {
        std::string name;
        bool isFolder = false;  // a folder itself, not a link to one
        bool isLink = false;
    };
    // The root's entries whose names do not start with a dot, sorted by name.
    std::vector<VisibleEntry> visibleEntries() const;

    std::filesystem::path root_;
};

}  // namespace vantrel
