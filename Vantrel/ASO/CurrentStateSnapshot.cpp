/*
 * Collects an app's listing texts from the metadata folder, the public lookup and the product
 * page, and merges them into one snapshot. load calls gather, which does all the blocking reads,
 * and hands the result to merged, which does no I/O. Standard exceptions are caught around each
 * source, so a failure reaches the merge as an absent value and the other sources still count.
 */
#include "Vantrel/ASO/CurrentStateSnapshot.hpp"

#include <QString>
#include <QUrl>

#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/AppleLocales.hpp"
#include "Core/PublicStore/AppStoreHTMLScraper.hpp"
#include "Core/PublicStore/ITunesSearchClient.hpp"
#include "Core/Stores/BookmarkResolver.hpp"

namespace vantrel::app {

namespace {

using Source = CurrentStateSnapshot::ValueSource;

std::optional<std::string> absoluteAddress(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    const QUrl url(QString::fromStdString(*text), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    return text;
}

// The first present value with its source, else absent and unknown.
template <class Value>
void pick(std::optional<Value>& value, Source& source,
          std::initializer_list<std::pair<const std::optional<Value>*, Source>> candidates) {
    // Candidates are tried in the order given, so the order of the list is the precedence. The
    // test is for presence, not content: a present but empty string wins over later candidates.
    // The pointers must stay valid for the duration of the call.
    for (const auto& [candidate, from] : candidates) {
        if (*candidate) {
            value = **candidate;
            source = from;
            return;
        }
    }
    // Clears both outputs together, so an absent value never keeps the source of an earlier one.
    value.reset();
    source = Source::unknown;
}

ASOContextBuilder::LocalMetadata readDraft(const ManagedApp& app, bool& resolved) {
    // Set first, so that the early return and the catch below both report false.
    resolved = false;
    if (app.metadataFolderBookmark.empty())
        return {};
    std::string sourceLocale = text::trimmedWhiteSpace(app.sourceLocale);
    if (sourceLocale.empty())
        sourceLocale = std::string(AppleLocales::defaultSource);
    try {
        const auto folderURL = BookmarkResolver::resolveURL(app.metadataFolderBookmark).url;
        const ASOContextBuilder builder;
        auto draft =
            builder.readLocalMetadata(builder.detectScopedFolder(folderURL, sourceLocale), sourceLocale);
        // Reached only when the bookmark resolved and the folder was read without throwing. It
        // says nothing about which texts were found; a draft with no subtitle still counts as
        // resolved.
        resolved = true;
        return draft;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

CurrentStateSnapshot CurrentStateSnapshot::merged(const std::string& displayName, const Sources& sources) {
    const auto& draft = sources.draft;
    const auto& lookup = sources.lookup;
    const std::optional<std::string> liveTitle =
        lookup ? std::optional<std::string>(lookup->trackName) : std::nullopt;
    const std::optional<std::string> liveDescription = lookup ? lookup->description : std::nullopt;
    // Wrapped in an optional so the display name can stand as the last candidate. With no draft
    // title and no lookup, the title is the display name and its source stays unknown.
    const std::optional<std::string> fallbackTitle = displayName;

    CurrentStateSnapshot snapshot;
    std::optional<std::string> title;
    pick(title, snapshot.titleSource,
         {{&draft.title, Source::localDraft}, {&liveTitle, Source::live}, {&fallbackTitle, Source::unknown}});
    snapshot.title = title.value_or(displayName);
    pick(snapshot.subtitle, snapshot.subtitleSource,
         {{&draft.subtitle, Source::localDraft}, {&sources.scrapedSubtitle, Source::scrape}});
    // The draft is the only candidate, so without one the keywords are absent, whatever the
    // requests returned.
    pick(snapshot.keywordsField, snapshot.keywordsSource, {{&draft.keywordsField, Source::localDraft}});
    pick(snapshot.descriptionPrefix, snapshot.descriptionSource,
         {{&draft.description, Source::localDraft}, {&liveDescription, Source::live}});
    if (lookup) {
        snapshot.primaryGenre = lookup->primaryGenreName;
        snapshot.rating = lookup->averageUserRating;
        snapshot.ratingCount = lookup->userRatingCount;
        snapshot.price = lookup->formattedPrice;
        snapshot.version = lookup->version;
        snapshot.lastUpdate = lookup->currentVersionReleaseDate;
        snapshot.iconURL = absoluteAddress(lookup->artworkUrl100);
    }
    // Lets a reader tell a field the lookup left out from a lookup that gave nothing. It is also
    // false when no request was made.
    snapshot.lookupAvailable = lookup.has_value();
    snapshot.bookmarkResolved = sources.bookmarkResolved;
    return snapshot;
}

CurrentStateSnapshot::Sources CurrentStateSnapshot::gather(const ManagedApp& app, const std::string& country,
                                                           std::shared_ptr<const HTTPClient> http,
                                                           std::stop_token stop) {
    Sources sources;
    sources.draft = readDraft(app, sources.bookmarkResolved);
    // The draft is already read here, so an app without an App Store ID still shows its local
    // texts.
    if (app.appStoreId.empty() || !http)
        return sources;
    // Has its own try block, so a failed lookup doesn't prevent the page request below.
    try {
        sources.lookup = ITunesSearchClient(http).lookup(app.appStoreId, country, stop);
    } catch (const std::exception&) {
        sources.lookup.reset();
    }
    // Depends on the draft alone, since merged takes no subtitle from the lookup. A draft subtitle
    // would win anyway, so the page request is saved.
    if (!sources.draft.subtitle) {
        try {
            sources.scrapedSubtitle = AppStoreHTMLScraper(http, AppStoreHTMLScraper::defaultUserAgent)
                                          .fetchPage(app.appStoreId, country, stop)
                                          .subtitle;
        } catch (const std::exception&) {
            sources.scrapedSubtitle.reset();
        }
    }
    return sources;
}

CurrentStateSnapshot CurrentStateSnapshot::load(const ManagedApp& app, const std::string& country,
                                                std::shared_ptr<const HTTPClient> http,
                                                std::stop_token stop) {
    return merged(app.displayName, gather(app, country, std::move(http), stop));
}

}  // namespace vantrel::app
