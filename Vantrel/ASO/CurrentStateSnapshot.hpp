// Vantrel/ASO/CurrentStateSnapshot.hpp
//
// What one app's store listing holds now in one storefront, merged field by field from three sources:
// the source locale's texts in the app's metadata folder (the draft, reached through its bookmark;
// the locale trimmed, "en-US" when blank), the public lookup of its App Store ID, and the subtitle of
// the public product page, asked for only when the draft has no subtitle. The draft wins over the
// lookup, the lookup over the page; the title falls back to the display name. Each text records where
// it came from. The description is kept whole; where it is shown it is cut.
//
// Errors: none. A source that cannot be read or fetched (no bookmark, one that no longer resolves, a
// failed request, a stop request) only leaves its own fields absent.
//
// Thread-safety: values; load blocks and is for a worker thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "Core/ASO/ASOContextBuilder.hpp"
#include "Core/Client/HTTPClient.hpp"
#include "Core/PublicStore/AppStoreRecords.hpp"
#include "Core/Stores/ManagedModels.hpp"

namespace vantrel::app {

struct CurrentStateSnapshot {
    enum class ValueSource { localDraft, live, scrape, unknown };

    // What the sources gave, before the merge.
    struct Sources {
        ASOContextBuilder::LocalMetadata draft;
        bool bookmarkResolved = false;
        std::optional<ITunesAppResult> lookup;
        std::optional<std::string> scrapedSubtitle;
    };

    std::string title;
    ValueSource titleSource = ValueSource::unknown;
    std::optional<std::string> subtitle;
    ValueSource subtitleSource = ValueSource::unknown;
    std::optional<std::string> keywordsField;
    ValueSource keywordsSource = ValueSource::unknown;
    std::optional<std::string> descriptionPrefix;  // the whole description
    ValueSource descriptionSource = ValueSource::unknown;
    std::optional<std::string> primaryGenre;
    std::optional<double> rating;
    std::optional<std::int64_t> ratingCount;
    std::optional<std::string> price;
    std::optional<std::string> version;
    std::optional<std::string> lastUpdate;  // the lookup's date text, unparsed
    std::optional<std::string> iconURL;     // only when it reads as an absolute address
    bool lookupAvailable = false;
    bool bookmarkResolved = false;

    friend bool operator==(const CurrentStateSnapshot&, const CurrentStateSnapshot&) = default;

    static CurrentStateSnapshot merged(const std::string& displayName, const Sources& sources);
    // Reads the draft, then the lookup, then (without a draft subtitle) the page, one after the other;
    // no request without an App Store ID or without a client. `http` carries both requests.
    static Sources gather(const ManagedApp& app, const std::string& country,
                          std::shared_ptr<const HTTPClient> http, std::stop_token stop = {});
    static CurrentStateSnapshot load(const ManagedApp& app, const std::string& country,
                                     std::shared_ptr<const HTTPClient> http, std::stop_token stop = {});
};

}  // namespace vantrel::app
