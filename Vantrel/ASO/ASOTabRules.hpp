// Vantrel/ASO/ASOTabRules.hpp
//
// The ASO tab's rules as pure functions: the storefront an app's sheets start in, the count line
// under the title, the display order of the keywords, the refresh summary and progress texts, and the
// proposed name of a CSV export.
//
// The display order groups keywords by their lower-cased term; groups with a snapshot come first,
// newest capture first, then groups without one by their newest creation; inside a group the
// storefronts run in plain code order.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <vector>

#include <QString>

#include "Vantrel/ASO/KeywordEntry.hpp"

namespace vantrel::app::aso {

// The storefront of a source locale such as "en-US" ("us"); "us" when its second piece is missing,
// there are more than two, or the second is no storefront code ("zh-Hans").
std::string defaultCountry(const std::string& sourceLocale);

QString trackedCountLine(std::size_t count);

// Indices into `entries` in display order.
std::vector<std::size_t> sortedKeywords(const std::vector<KeywordEntry>& entries);

// `leftStale`: the keywords a run stopped by the transport-failure streak did not try.
QString refreshSummary(int updated, int failed, int skipped, int leftStale = 0);
// "57/200 · refreshing term"
QString refreshProgressLine(int completed, int total, const QString& term);
// "Auto-refreshing 3 stale keywords…"
QString autoRefreshStartLine(int count);
// "Auto-refresh 1/3 · term"
QString autoRefreshProgressLine(int index, int count, const QString& term);
// What a run says once the search hints failed in transport: a sentence, and a note that follows a
// running line (" · popularity could not be read").
QString popularityUnreadLine();
QString popularityUnreadNote();

// "<slug>-aso-latest.csv" or "<slug>-aso-history.csv".
QString csvFileName(const std::string& slug, bool includeAllSnapshots);

}  // namespace vantrel::app::aso
