#include "Metadata/MetadataFolder.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "Foundation/Files.hpp"
#include "Foundation/Text.hpp"
#include "Stores/PlatformContext.hpp"

namespace vantrel {
namespace fs = std::filesystem;

namespace {

std::string checkedLocale(std::string_view locale, const fs::path& root) {
    std::string code(locale);
    if (!MetadataFolder::isSafeLocaleCode(locale))
        throw files::FileError(root / code, "not a locale code");
    return code;
}

bool fileExists(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

MetadataFolder::MetadataFolder(fs::path rootURL) : root_(std::move(rootURL)) {}

bool MetadataFolder::isSafeLocaleCode(std::string_view locale) {
    return !locale.empty() && std::all_of(locale.begin(), locale.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

fs::path MetadataFolder::localeURL(std::string_view locale) const {
    return root_ / checkedLocale(locale, root_);
}

fs::path MetadataFolder::fileURL(std::string_view locale, FieldType field) const {
    return localeURL(locale) / std::string(fileName(field));
}

fs::path MetadataFolder::shadowURL(std::string_view locale, FieldType field) const {
    return root_ / std::string(shadowDirectoryName) / "asc" / checkedLocale(locale, root_) /
           std::string(fileName(field));
}

std::vector<std::string> MetadataFolder::existingLocaleCodes() const {
    std::vector<std::string> codes;
    std::error_code error;
    fs::directory_iterator entries(root_, error);
    if (error)
        return codes;
    for (const auto& entry : entries) {
        const auto name = entry.path().filename().string();
        if (name.empty() || name.front() == '.')
            continue;
        std::error_code flagError;
        if (entry.is_directory(flagError) && !flagError)
            codes.push_back(name);
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::string MetadataFolder::read(std::string_view locale, FieldType field) const {
    const auto path = fileURL(locale, field);
    auto text = files::readFileIfExists(path);
    if (!text)
        return "";
    if (!text::isValidUTF8(*text))
        throw files::FileError(path, "not UTF-8 text");
    return std::move(*text);
}

std::optional<std::string> MetadataFolder::readShadow(std::string_view locale, FieldType field) const {
    try {
        auto text = files::readFileIfExists(shadowURL(locale, field));
        if (!text || !text::isValidUTF8(*text))
            return std::nullopt;
        return text;
    } catch (const files::FileError&) {
        return std::nullopt;
    }
}

bool MetadataFolder::hasShadow(std::string_view locale, FieldType field) const {
    return fileExists(shadowURL(locale, field));
}

void MetadataFolder::write(std::string_view value, std::string_view locale, FieldType field) const {
    files::writeFileAtomically(fileURL(locale, field), value, 0644);
}

void MetadataFolder::writeShadow(std::string_view value, std::string_view locale, FieldType field) const {
    files::writeFileAtomically(shadowURL(locale, field), value, 0644);
}

void MetadataFolder::ensureExists(const std::vector<std::string>& locales) const {
    files::createFolders(root_);
    for (const auto& locale : locales)
        ensureLocale(locale);
}

void MetadataFolder::ensureLocale(std::string_view locale) const {
    const auto folder = localeURL(locale);
    files::createFolders(folder);
    for (const auto field : kAllFieldTypes) {
        const auto path = folder / std::string(fileName(field));
        std::error_code error;
        if (fs::exists(path, error))
            continue;
        std::ofstream empty(path, std::ios::binary);
        if (!empty)
            throw files::FileError(path, "cannot create the file");
    }
}

MetadataFolder MetadataFolder::scoped(ASCPlatform platform) const {
    switch (platform) {
        case ASCPlatform::iOS:
            return *this;
        case ASCPlatform::macOS:
            return scoped("macos");
        case ASCPlatform::tvOS:
            return scoped("tvos");
        case ASCPlatform::visionOS:
            return scoped("visionos");
    }
    return *this;
}

MetadataFolder MetadataFolder::scoped(const fs::path& relativePath) const {
    return MetadataFolder(root_ / relativePath);
}

MetadataFolder MetadataFolder::scoped(const PlatformContext& context) const {
    return scoped(fs::path(context.folderRelativePath()));
}

}  // namespace vantrel
