/*
 * Prepares the discover sheet's prefixes and texts: it proposes prefixes from an app's name,
 * splits typed ones, estimates how long a sweep takes and collects the keys of terms already
 * tracked.
 */
#include "Vantrel/ASO/DiscoverRules.hpp"

#include <algorithm>

#include <QString>

#include "Core/Foundation/Text.hpp"
#include "Vantrel/ASO/AddKeywordRules.hpp"

namespace vantrel::app::aso {

// "My Study Planner" gives "study, planner, ai, app, learn, pro, best": "my" is too short, and the
// default "study" is already there.
std::string seedPrefixes(const std::string& displayName) {
    std::vector<std::string> words;
    const QString lowered = QString::fromStdString(text::lowercased(displayName));
    QString word;
    const auto keep = [&] {
        if (word.size() >= 3) {
            const std::string text = word.toStdString();
            if (std::find(words.begin(), words.end(), text) == words.end())
                words.push_back(text);
        }
        word.clear();
    };
    for (const QChar c : lowered) {
        if (c.isLetter())
            word += c;
        else
            keep();
    }
    // Stores the last word, which no separator follows.
    keep();
    for (const char* seed : defaultSeedPrefixes)
        if (std::find(words.begin(), words.end(), seed) == words.end())
            words.emplace_back(seed);
    return text::joined(words, ", ");
}

// Empty pieces are dropped, but spaces and duplicates are kept: "ai,,app" gives two pieces.
std::vector<std::string> parsedPrefixes(const std::string& typed) {
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : typed) {
        if (c == ',' || c == '\n') {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

int estimatedSeconds(std::size_t prefixCount) {
    // Counts zero as one, which keeps the number of pauses from going negative.
    const double m = static_cast<double>(std::max<std::size_t>(1, prefixCount));
    // Three prefixes give 1.5 + 3.0 = 4.5, truncated to 4.
    return static_cast<int>(0.5 * m + sweepThrottleSeconds * (m - 1));
}

QString prefixCountLine(std::size_t prefixCount) {
    return QStringLiteral("%1 prefix%2 · ~%3s")
        .arg(prefixCount)
        .arg(prefixCount == 1 ? QString() : QStringLiteral("es"))
        .arg(estimatedSeconds(prefixCount));
}

std::set<std::string> trackedTerms(const std::vector<TrackedKeyword>& tracked, const std::string& country) {
    std::set<std::string> terms;
    for (const auto& keyword : tracked)
        if (keyword.country == country)
            terms.insert(termKey(keyword.term));
    return terms;
}

}  // namespace vantrel::app::aso
