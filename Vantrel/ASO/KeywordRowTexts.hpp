// Vantrel/ASO/KeywordRowTexts.hpp
//
// What one keyword row shows, from the keyword's newest snapshot: the popularity ("#1 of 8",
// "off-chart", "—"), our rank ("#4", "not in top 200", "—"), the difficulty and opportunity scores
// (none before a measurement that could give one) with their breakdown tooltips, and how long ago it
// was refreshed. A popularity rank is stored from 0 and shown from 1.
//
// Score tones: x is the score, or 100 minus it for an inverted column (opportunity); below 33 is
// good, below 66 middling, else bad. The comparisons use the unrounded score.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>

#include <QString>

#include "Core/Foundation/Time.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"

namespace vantrel::app::aso {

enum class ScoreTone { good, middling, bad };

inline const QString emDash = QStringLiteral("—");

QString popularityText(const std::optional<KeywordSnapshot>& snapshot);
QString popularityHelp(const std::optional<KeywordSnapshot>& snapshot);
QString rankText(const std::optional<KeywordSnapshot>& snapshot);
QString rankHelp(const std::optional<KeywordSnapshot>& snapshot);
// Whether the app holds a place in the results: its rank is drawn in the good tone, "not in top 200"
// and "—" in the neutral one.
bool isRanked(const std::optional<KeywordSnapshot>& snapshot);
std::optional<double> difficultyScore(const std::optional<KeywordSnapshot>& snapshot,
                                      const std::string& term);
std::optional<double> opportunityScore(const std::optional<KeywordSnapshot>& snapshot,
                                       const std::string& term);
QString difficultyHelp(const std::optional<KeywordSnapshot>& snapshot, const std::string& term);
QString opportunityHelp(const std::optional<KeywordSnapshot>& snapshot, const std::string& term);
QString lastRefreshedText(const std::optional<KeywordSnapshot>& snapshot, TimePoint now);
ScoreTone scoreTone(double score, bool inverted);
// "%.0f", locale-free.
QString wholeNumber(double value);

}  // namespace vantrel::app::aso
