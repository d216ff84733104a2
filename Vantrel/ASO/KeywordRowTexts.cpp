/*
 * Formats one keyword's newest snapshot into the texts, tooltips and scores of its row. Each
 * function takes the optional snapshot itself and has its own answer for an empty one, so callers
 * need no check beforehand. Scores and their breakdowns are computed afresh by the scoring engine
 * on each call, and nothing is cached.
 */
#include "Vantrel/ASO/KeywordRowTexts.hpp"

#include <cstdio>

#include "Core/ASO/ASOScoringEngine.hpp"
#include "Core/Foundation/DateText.hpp"

namespace vantrel::app::aso {

namespace {

const QString notYetRefreshed = QStringLiteral("Not yet refreshed");
const QString refreshFirst = QStringLiteral("Refresh first to compute");

}  // namespace

QString wholeNumber(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return QString::fromLatin1(buffer);
}

QString popularityText(const std::optional<KeywordSnapshot>& snapshot) {
    if (!snapshot)
        return emDash;
    // The rank and the total are shown together or not at all; a stored rank of 0 with a total of
    // 8 reads "#1 of 8".
    if (snapshot->autocompleteRank && snapshot->autocompleteTotal)
        return QStringLiteral("#%1 of %2")
            .arg(*snapshot->autocompleteRank + 1)
            .arg(*snapshot->autocompleteTotal);
    return QStringLiteral("off-chart");
}

QString popularityHelp(const std::optional<KeywordSnapshot>& snapshot) {
    if (!snapshot || !snapshot->prefixUsed)
        return notYetRefreshed;
    return QStringLiteral("Found in autocomplete for prefix \"%1\"")
        .arg(QString::fromStdString(*snapshot->prefixUsed));
}

// Tells apart two kinds of absence: a dash means no snapshot, while "not in top 200" means a
// snapshot that holds no rank.
QString rankText(const std::optional<KeywordSnapshot>& snapshot) {
    if (!snapshot)
        return emDash;
    if (snapshot->ourRank)
        return QStringLiteral("#%1").arg(*snapshot->ourRank);
    return QStringLiteral("not in top 200");
}

QString rankHelp(const std::optional<KeywordSnapshot>& snapshot) {
    if (!snapshot)
        return notYetRefreshed;
    return QStringLiteral("Searched %1 total apps").arg(snapshot->totalSearchResults);
}

bool isRanked(const std::optional<KeywordSnapshot>& snapshot) {
    // Tests that a rank is present, not its value.
    return snapshot && snapshot->ourRank;
}

std::optional<double> difficultyScore(const std::optional<KeywordSnapshot>& snapshot,
                                      const std::string& term) {
    // No results and no authority mean leave nothing to score. Either one is enough: 50 results
    // without a mean still give a score.
    if (!snapshot || (!snapshot->top10AuthorityMean && snapshot->totalSearchResults == 0))
        return std::nullopt;
    return ASOScoringEngine().difficulty(*snapshot, term).score;
}

std::optional<double> opportunityScore(const std::optional<KeywordSnapshot>& snapshot,
                                       const std::string& term) {
    // An autocomplete rank alone is enough here, since popularity is part of this score; the
    // difficulty score would give none for the same snapshot.
    if (!snapshot ||
        (!snapshot->top10AuthorityMean && snapshot->totalSearchResults == 0 && !snapshot->autocompleteRank))
        return std::nullopt;
    return ASOScoringEngine().opportunity(*snapshot, term).score;
}

QString difficultyHelp(const std::optional<KeywordSnapshot>& snapshot, const std::string& term) {
    if (!snapshot)
        return refreshFirst;
    const auto parts = ASOScoringEngine().difficulty(*snapshot, term);
    // The arg overload with several strings fills all places in one pass, so an inserted text is
    // not searched for placeholders.
    return QStringLiteral("Authority %1 · Saturation %2 · Brevity %3")
        .arg(wholeNumber(parts.authorityComponent), wholeNumber(parts.saturationComponent),
             wholeNumber(parts.brevityComponent));
}

QString opportunityHelp(const std::optional<KeywordSnapshot>& snapshot, const std::string& term) {
    if (!snapshot)
        return refreshFirst;
    const auto parts = ASOScoringEngine().opportunity(*snapshot, term);
    return QStringLiteral("Popularity %1 · Ease %2")
        .arg(wholeNumber(parts.popularityComponent), wholeNumber(parts.easeComponent));
}

QString lastRefreshedText(const std::optional<KeywordSnapshot>& snapshot, TimePoint now) {
    if (!snapshot)
        return QStringLiteral("never");
    // The caller supplies now, so rows drawn with the same value agree with each other.
    return QString::fromStdString(dates::relativeNamed(snapshot->capturedAt, now));
}

ScoreTone scoreTone(double score, bool inverted) {
    // Inverting lets one set of limits serve both columns: an opportunity of 80 becomes 20 and is
    // good, while a difficulty of 80 stays 80 and is bad. The limits belong to the worse side: 33
    // is middling and 66 is bad.
    const double x = inverted ? 100 - score : score;
    if (x < 33)
        return ScoreTone::good;
    if (x < 66)
        return ScoreTone::middling;
    return ScoreTone::bad;
}

}  // namespace vantrel::app::aso
