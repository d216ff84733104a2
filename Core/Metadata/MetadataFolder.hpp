// Core/Metadata/MetadataFolder.hpp
//
// The on-disk tree of one app's localized store texts: {root}/{locale}/{field file} holds the working
// text, {root}/.pondrel/asc/{locale}/{field file} the shadow copy of the value last pulled from or
// pushed to App Store Connect. Texts are stored exactly as given: nothing trimmed, no line end added.
//
// Errors: read/write/ensure* throw files::FileError; readShadow and existingLocaleCodes never throw
// (unreadable means absent). Locale codes from outside (App Store Connect, folder names, callers) must
// pass isSafeLocaleCode before they become paths; the path functions throw files::FileError otherwise.
//
// Thread-safety: a plain value; writes replace files atomically, so readers see whole files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Metadata/FieldType.hpp"
#include "Records/ASCPlatform.hpp"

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

    // Visible sub-folders of the root, sorted by code point; empty when the root can't be listed.
    std::vector<std::string> existingLocaleCodes() const;

    std::string read(std::string_view locale, FieldType field) const;  // "" when missing
    std::optional<std::string> readShadow(std::string_view locale, FieldType field) const;
    bool hasShadow(std::string_view locale, FieldType field) const;
    void write(std::string_view value, std::string_view locale, FieldType field) const;
    void writeShadow(std::string_view value, std::string_view locale, FieldType field) const;

    // Creates the root, each locale folder and every missing field file (empty); never touches an
    // existing file. Stops at the first failure.
    void ensureExists(const std::vector<std::string>& locales) const;
    void ensureLocale(std::string_view locale) const;

    // iOS lives at the root; the other platforms in "macos", "tvos" and "visionos".
    MetadataFolder scoped(ASCPlatform platform) const;
    // The tree of a sub-folder ("ios/next"); the relative path comes from the system itself.
    MetadataFolder scoped(const std::filesystem::path& relativePath) const;
    // The context's own tree: {root}/{ios, macos, tvos or visionos}/{next or live}.
    MetadataFolder scoped(const PlatformContext& context) const;

    // Letters, digits and "-" only, not empty: the only locale codes that become folder names.
    static bool isSafeLocaleCode(std::string_view locale);

private:
    std::filesystem::path root_;
};

}  // namespace vantrel
