/*
 * Gathers what is known of an app into one AppContext, in steps the caller chains: pick the scoped
 * folder, read the source locale's texts and the English keywords from it, then merge them with
 * the store data in build. File text comes in through readText alone, which turns an unusable file
 * into an empty optional. That emptiness travels up to build, where it decides which source a
 * field falls back to.
 */
#include "Core/ASO/ASOContextBuilder.hpp"

#include <array>
#include <system_error>

#include "Core/Foundation/Text.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// The order is the priority: when several folders hold the locale, "next" beats "live" and iOS
// beats macOS.
constexpr std::array<const char*, 6> kScopedCandidates = {"ios/next",   "ios/live",   "ios",
                                                          "macos/next", "macos/live", "macos"};
constexpr std::array<const char*, 4> kEnglishLocales = {"en-US", "en-GB", "en-AU", "en-CA"};

// Looks at the entry itself and not at a link's target, so a link counts as present even if it
// leads nowhere. The error code form keeps a failed lookup from throwing.
bool itemExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// The file's text when it is readable UTF-8 inside the tree; absent otherwise.
std::optional<std::string> readText(const MetadataFolder& folder, const std::string& locale,
                                    FieldType field) {
    // The check must precede inspect: a code such as "../x" is refused before it can become part
    // of a path.
    if (!MetadataFolder::isSafeLocaleCode(locale))
        return std::nullopt;
    auto entry = folder.inspect(locale, field);
    if (entry.kind != MetadataFolder::Entry::readable)
        return std::nullopt;
    return std::move(entry.text);
}

// A file of spaces alone gives no value rather than "", so build can fall back to the live listing
// for it.
std::optional<std::string> trimmedField(const MetadataFolder& folder, const std::string& locale,
                                        FieldType field) {
    auto text = readText(folder, locale, field);
    if (!text)
        return std::nullopt;
    auto trimmed = text::trimmedWhiteSpace(*text);
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}

}  // namespace

// Blank files read as absent, so metadata read from a folder holding nothing but blank files is
// empty too.
bool ASOContextBuilder::LocalMetadata::isEmpty() const {
    return !title && !subtitle && !description && !keywordsField && !promotionalText && !releaseNotes;
}

MetadataFolder ASOContextBuilder::detectScopedFolder(const fs::path& rootURL,
                                                     const std::string& sourceLocale) const {
    if (MetadataFolder::isSafeLocaleCode(sourceLocale)) {
        for (const char* candidate : kScopedCandidates) {
            const auto folder = rootURL / candidate;
            // Presence is enough: a blank or unreadable name file still selects its folder and
            // ends the search. For "en-US" with only ios/live/en-US/name.txt on disk, ios/next
            // misses and ios/live is returned.
            if (itemExists(folder / sourceLocale / std::string(fileName(FieldType::name))))
                return MetadataFolder(folder);
        }
    }
    return MetadataFolder(rootURL);
}

ASOContextBuilder::LocalMetadata ASOContextBuilder::readLocalMetadata(const MetadataFolder& folder,
                                                                      const std::string& sourceLocale) const {
    LocalMetadata out;
    out.title = trimmedField(folder, sourceLocale, FieldType::name);
    out.subtitle = trimmedField(folder, sourceLocale, FieldType::subtitle);
    out.description = trimmedField(folder, sourceLocale, FieldType::description);
    out.keywordsField = trimmedField(folder, sourceLocale, FieldType::keywords);
    out.promotionalText = trimmedField(folder, sourceLocale, FieldType::promotionalText);
    out.releaseNotes = trimmedField(folder, sourceLocale, FieldType::releaseNotes);
    return out;
}

std::map<std::string, std::string> ASOContextBuilder::readEnglishLocaleKeywords(
    const MetadataFolder& folder) const {
    std::map<std::string, std::string> out;
    for (const std::string locale : kEnglishLocales) {
        // A locale without a folder gets no key, which keeps it distinct from a locale whose
        // keywords are empty.
        if (!itemExists(folder.rootURL() / locale))
            continue;
        // Calls readText and not trimmedField, since a blank file must stay in the map as "" here.
        out[locale] = text::trimmedWhiteSpace(readText(folder, locale, FieldType::keywords).value_or(""));
    }
    return out;
}

AppContext ASOContextBuilder::build(const std::string& displayName, const std::string& country,
                                    const LocalMetadata& local, const std::optional<ITunesAppResult>& lookup,
                                    const std::optional<std::string>& scrapedSubtitle,
                                    const std::map<std::string, std::string>& englishLocaleKeywords,
                                    const std::vector<std::string>& trackedKeywords,
                                    const std::vector<CompetitorContext>& competitors) const {
    AppContext context;
    context.displayName = displayName;
    if (local.description)
        context.appDescription = *local.description;
    else if (lookup && lookup->description)
        context.appDescription = *lookup->description;
    if (lookup)
        context.primaryGenre = lookup->primaryGenreName;
    // The title is filled even without local files or a lookup, as the display name is the last
    // resort.
    context.currentTitle = local.title ? *local.title : lookup ? lookup->trackName : displayName;
    context.currentSubtitle = local.subtitle ? local.subtitle : scrapedSubtitle;
    // Keywords have no fallback: without a local file the field stays absent, whatever the lookup
    // holds.
    context.currentKeywordsField = local.keywordsField;
    context.englishLocaleKeywords = englishLocaleKeywords;
    context.trackedKeywords = trackedKeywords;
    context.competitors = competitors;
    context.country = country;
    return context;
}

}  // namespace vantrel
