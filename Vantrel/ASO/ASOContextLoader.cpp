/*
 * Gathers what is known about an app from its metadata folder, the public store and the tracking
 * tables, and hands it all to ASOContextBuilder. The steps run in order because the web page is
 * fetched only if the folder gave no subtitle. Each source has its own try block that falls back
 * to empty data, so one failing source does not cost the others.
 */
#include "Vantrel/ASO/ASOContextLoader.hpp"

#include "Core/ASO/ASOContextBuilder.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/AppleLocales.hpp"
#include "Core/PublicStore/AppStoreHTMLScraper.hpp"
#include "Core/PublicStore/ITunesSearchClient.hpp"
#include "Core/Stores/BookmarkResolver.hpp"
#include "Core/Tracking/CompetitorSnapshot.hpp"
#include "Core/Tracking/TrackedCompetitor.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"

namespace vantrel::app {

namespace {

// All or nothing: if reading fails partway, the terms already collected are dropped too.
std::vector<std::string> trackedTerms(CoreStore& store, const std::string& appID) {
    std::vector<std::string> terms;
    try {
        for (const auto& keyword : TrackedKeyword::forApp(store, appID))
            terms.push_back(keyword.term);
    } catch (const std::exception&) {
        terms.clear();
    }
    return terms;
}

std::vector<CompetitorContext> competitorContexts(CoreStore& store, const std::string& appID) {
    std::vector<CompetitorContext> competitors;
    try {
        for (const auto& competitor : TrackedCompetitor::forApp(store, appID)) {
            const auto latest = competitor.latestSnapshot(store);
            // A competitor without a snapshot is left out, as its subtitle, genre and description
            // come from there. A snapshot without a name falls back to the tracked display name.
            if (!latest)
                continue;
            const std::string name = latest->name.value_or(competitor.displayName);
            competitors.push_back(
                {name, name, latest->subtitle, latest->primaryGenre, latest->appDescription});
        }
    } catch (const std::exception&) {
        competitors.clear();
    }
    return competitors;
}

}  // namespace

AppContext loadASOAppContext(const ManagedApp& app, CoreStore& store, const std::string& country,
                             std::shared_ptr<const HTTPClient> http, std::stop_token stop) {
    const ASOContextBuilder builder;
    ASOContextBuilder::LocalMetadata local;
    std::map<std::string, std::string> englishKeywords;
    if (!app.metadataFolderBookmark.empty()) {
        try {
            const auto resolved = BookmarkResolver::resolveURL(app.metadataFolderBookmark);
            // Trimming comes first, so a locale made of spaces also takes the default.
            std::string sourceLocale = text::trimmedWhiteSpace(app.sourceLocale);
            if (sourceLocale.empty())
                sourceLocale = std::string(AppleLocales::defaultSource);
            const MetadataFolder folder = builder.detectScopedFolder(resolved.url, sourceLocale);
            local = builder.readLocalMetadata(folder, sourceLocale);
            englishKeywords = builder.readEnglishLocaleKeywords(folder);
        } catch (const std::exception&) {
            // Clears both results together: if the keywords fail after the metadata was read, that
            // metadata is dropped as well.
            local = {};
            englishKeywords.clear();
        }
    }

    std::optional<ITunesAppResult> lookup;
    std::optional<std::string> scrapedSubtitle;
    if (!app.appStoreId.empty()) {
        try {
            lookup = ITunesSearchClient(http).lookup(app.appStoreId, country, stop);
        } catch (const std::exception&) {
            lookup.reset();
        }
        // Reached even when the lookup failed, since the page is a separate source. A local
        // subtitle saves this request.
        if (!local.subtitle) {
            try {
                scrapedSubtitle = AppStoreHTMLScraper(http, AppStoreHTMLScraper::defaultUserAgent)
                                      .fetchPage(app.appStoreId, country, stop)
                                      .subtitle;
            } catch (const std::exception&) {
                scrapedSubtitle.reset();
            }
        }
    }

    return builder.build(app.displayName, country, local, lookup, scrapedSubtitle, englishKeywords,
                         trackedTerms(store, app.id), competitorContexts(store, app.id));
}

}  // namespace vantrel::app
