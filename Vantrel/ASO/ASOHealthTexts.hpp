// Vantrel/ASO/ASOHealthTexts.hpp
//
// What the health header shows of an ASOHealthScore: the whole score and its tone (below 33 poor,
// below 66 average, else good, on the unrounded score), the three tiles (coverage, visibility,
// opportunity) and the freshness line; and the symbol and tone of a rank alert.
//
// Thread-safety: pure functions.
#pragma once

#include <array>

#include <QString>

#include "Core/ASO/ASOHealthScore.hpp"
#include "Core/Tracking/RankVelocityDetector.hpp"

namespace vantrel::app::aso {

enum class HealthTone { poor, average, good };

struct HealthTile {
    QString label;
    QString value;
    QString help;
    friend bool operator==(const HealthTile&, const HealthTile&) = default;
};

QString healthScoreText(const ASOHealthScore& health);
HealthTone healthTone(double score);
std::array<HealthTile, 3> healthTiles(const ASOHealthScore& health);
// "3 of 10 fresh"
QString freshnessLine(const ASOHealthScore& health);

enum class AlertTone { bad, good, neutral };
AlertTone alertTone(RankVelocityDetector::Severity severity);
const char* alertSymbol(RankVelocityDetector::Severity severity);

}  // namespace vantrel::app::aso
