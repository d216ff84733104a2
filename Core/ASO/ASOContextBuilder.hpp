// Core/ASO/ASOContextBuilder.hpp
//
// Assembles what the AI advisor is told about an app: the source locale's texts from the local
// metadata folder, the keywords fields of its English locales (en-US, en-GB, en-AU, en-CA), and what
// the public lookup and the product page say of the live listing, with the tracked terms and the
// competitors as the caller gives them. Local texts win over the live listing's.
//
// The scoped folder is the first of ios/next, ios/live, ios, macos/next, macos/live, macos below the
// root that holds {locale}/name.txt, else the root. Local texts are trimmed; a blank, missing or
// unreadable file (not UTF-8, a link) reads as absent. A locale code that is not a plain metadata
// locale code (letters, digits, "-") finds no scoped folder and reads as absent, so no path outside
// the metadata tree is ever read into a prompt.
//
// Errors: none; every operation returns a complete value.
//
// Thread-safety: stateless; the file reads are synchronous and may run on any thread.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Core/ASO/ASOAdvisorRecords.hpp"
#include "Core/Metadata/MetadataFolder.hpp"
#include "Core/PublicStore/AppStoreRecords.hpp"

namespace vantrel {

class ASOContextBuilder {
public:
    struct LocalMetadata {
        std::optional<std::string> title;  // name.txt
        std::optional<std::string> subtitle;
        std::optional<std::string> description;
        std::optional<std::string> keywordsField;
        std::optional<std::string> promotionalText;
        std::optional<std::string> releaseNotes;

        bool isEmpty() const;
        friend bool operator==(const LocalMetadata&, const LocalMetadata&) = default;
    };

    ASOContextBuilder() = default;

    MetadataFolder detectScopedFolder(const std::filesystem::path& rootURL,
                                      const std::string& sourceLocale) const;
    LocalMetadata readLocalMetadata(const MetadataFolder& folder, const std::string& sourceLocale) const;
    // One entry per English locale folder present; a missing keywords file gives "".
    std::map<std::string, std::string> readEnglishLocaleKeywords(const MetadataFolder& folder) const;

    AppContext build(const std::string& displayName, const std::string& country, const LocalMetadata& local,
                     const std::optional<ITunesAppResult>& lookup,
                     const std::optional<std::string>& scrapedSubtitle,
                     const std::map<std::string, std::string>& englishLocaleKeywords,
                     const std::vector<std::string>& trackedKeywords,
                     const std::vector<CompetitorContext>& competitors) const;
};

}  // namespace vantrel
