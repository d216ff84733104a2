/*
 * Decides in which storefronts a keyword can be added and words the answer for the sheet. Whether
 * a term is tracked comes down to one lookup, which compares lower-cased, trimmed terms but takes
 * the country code exactly as given. The functions that receive a set of countries therefore
 * lower-case the codes before they ask. Nothing is kept between calls: each answer depends on the
 * list of keywords passed in.
 */
#include "Vantrel/ASO/AddKeywordRules.hpp"

#include <algorithm>

#include <QStringList>

#include "Core/Foundation/Text.hpp"
#include "Core/PublicStore/AppleStorefront.hpp"

namespace vantrel::app::aso {

namespace {

// The keyword that tracks a term of match key `key` in the storefront `country`; none when none does.
const TrackedKeyword* trackedAs(const std::vector<TrackedKeyword>& tracked, const std::string& key,
                                const std::string& country) {
    const auto found = std::find_if(tracked.begin(), tracked.end(), [&](const TrackedKeyword& keyword) {
        return keyword.country == country && termKey(keyword.term) == key;
    });
    // Points into `tracked`, so the result is good only while that vector lives unchanged.
    return found == tracked.end() ? nullptr : &*found;
}

}  // namespace

std::vector<std::string> commonCountries(const std::string& sourceLocale) {
    std::vector<std::string> candidates;
    std::string last;
    // The last non-empty piece counts as the region: "en-GB" gives "gb" and "zh-Hans-CN" gives
    // "cn". A locale without a region offers its language code, which the storefront check below
    // keeps or drops.
    for (const auto piece : text::split(sourceLocale, '-'))
        if (!piece.empty())
            last = std::string(piece);
    if (!last.empty())
        candidates.push_back(text::lowercased(last));
    for (const char* code : {"us", "gb", "au", "ca"})
        candidates.emplace_back(code);
    std::vector<std::string> common;
    // With "en-GB" the candidates are gb, us, gb, au, ca; the second gb is dropped, so the
    // source's region stays in front.
    for (const auto& code : candidates)
        if (AppleStorefront::map().count(code) &&
            std::find(common.begin(), common.end(), code) == common.end())
            common.push_back(code);
    return common;
}

std::vector<std::string> otherCountries(const std::vector<std::string>& common) {
    std::vector<std::string> others;
    for (const auto& [code, name] : AppleStorefront::map())
        if (std::find(common.begin(), common.end(), code) == common.end())
            others.push_back(code);
    std::sort(others.begin(), others.end());
    return others;
}

QString countriesSelectedLine(std::size_t count) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" country selected") : QStringLiteral(" countries selected"));
}

std::string cleanTerm(const std::string& term) {
    return text::trimmedWhiteSpace(term);
}

std::string termKey(const std::string& term) {
    return text::lowercased(cleanTerm(term));
}

bool isTracked(const std::vector<TrackedKeyword>& tracked, const std::string& term,
               const std::string& country) {
    return trackedAs(tracked, termKey(term), country) != nullptr;
}

std::vector<std::string> countriesToAdd(const std::vector<TrackedKeyword>& tracked, const std::string& term,
                                        const std::set<std::string>& countries) {
    // An empty term would otherwise count as untracked and come back with the countries chosen.
    if (cleanTerm(term).empty())
        return {};
    std::vector<std::string> result;
    for (const auto& country : countries) {
        const std::string code = text::lowercased(country);
        // "US" and "us" are two entries of the set but one code here, so the result is searched
        // too.
        if (!isTracked(tracked, term, code) && std::find(result.begin(), result.end(), code) == result.end())
            result.push_back(code);
    }
    return result;
}

QString alreadyTrackedLine(const std::vector<TrackedKeyword>& tracked, const std::string& term,
                           const std::set<std::string>& countries) {
    const std::string key = termKey(term);
    if (key.empty())
        return {};
    // Lower-casing into a set merges codes that differ in case and fixes the order in which the
    // line names them.
    std::set<std::string> codes;
    for (const auto& country : countries)
        codes.insert(text::lowercased(country));
    const TrackedKeyword* stored = nullptr;
    QStringList trackedIn;
    QStringList adding;
    for (const auto& code : codes) {
        // The first match in code order supplies the quoted spelling: with "Journal" stored in gb
        // and "journal" in us, the line quotes “Journal”.
        const auto* match = trackedAs(tracked, key, code);
        if (match && !stored)
            stored = match;
        (match ? trackedIn : adding).push_back(QString::fromStdString(code).toUpper());
    }
    if (!stored)
        return {};
    // Both values go in through one arg() call, so a term that itself contains "%2" is not filled
    // in by the second value.
    return QStringLiteral("“%1” is tracked already in %2; ")
               .arg(QString::fromStdString(stored->term), trackedIn.join(QStringLiteral(", "))) +
           (adding.isEmpty() ? QStringLiteral("Add stores nothing.")
                             : QStringLiteral("Add tracks it in %1.").arg(adding.join(QStringLiteral(", "))));
}

}  // namespace vantrel::app::aso
