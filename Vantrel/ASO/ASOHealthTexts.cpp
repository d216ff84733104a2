/*
 * Turns an ASOHealthScore and the severity of a rank alert into what the header shows: texts, a
 * tone and a symbol name. The functions share no state and can be called in any order. Only
 * healthTone takes the bare score; the texts take the whole record, so its numbers stay consistent
 * with each other.
 */
#include "Vantrel/ASO/ASOHealthTexts.hpp"

#include "Vantrel/ASO/KeywordRowTexts.hpp"

namespace vantrel::app::aso {

QString healthScoreText(const ASOHealthScore& health) {
    return wholeNumber(health.score);
}

// Each limit belongs to the band above it: 32.9 is poor, 33 is average, 65.9 is average and 66 is
// good.
HealthTone healthTone(double score) {
    if (score < 33)
        return HealthTone::poor;
    if (score < 66)
        return HealthTone::average;
    return HealthTone::good;
}

// The order of the array is fixed by position. The first two values carry a percent sign, the
// third is a bare mean.
std::array<HealthTile, 3> healthTiles(const ASOHealthScore& health) {
    return {HealthTile{QStringLiteral("Coverage"), wholeNumber(health.coverage) + QLatin1Char('%'),
                       QStringLiteral("Fresh / tracked over the 7-day window")},
            HealthTile{QStringLiteral("Visibility"), wholeNumber(health.visibility) + QLatin1Char('%'),
                       QStringLiteral("Fresh keywords ranking in top 20")},
            HealthTile{QStringLiteral("Opportunity"), wholeNumber(health.opportunityUptake),
                       QStringLiteral("Mean opportunity score across fresh tracked keywords")}};
}

QString freshnessLine(const ASOHealthScore& health) {
    return QStringLiteral("%1 of %2 fresh").arg(health.freshCount).arg(health.trackedCount);
}

AlertTone alertTone(RankVelocityDetector::Severity severity) {
    switch (severity) {
        case RankVelocityDetector::Severity::warning:
            return AlertTone::bad;
        case RankVelocityDetector::Severity::win:
            return AlertTone::good;
        case RankVelocityDetector::Severity::neutral:
            return AlertTone::neutral;
    }
    // The switch has no default, so a compiler can warn when a severity is added; this return
    // serves a value outside the enumerators.
    return AlertTone::neutral;
}

// Returns string literals, which live as long as the program; the caller must not free them.
const char* alertSymbol(RankVelocityDetector::Severity severity) {
    switch (severity) {
        case RankVelocityDetector::Severity::warning:
            return "arrow.down.circle.fill";
        case RankVelocityDetector::Severity::win:
            return "arrow.up.circle.fill";
        case RankVelocityDetector::Severity::neutral:
            return "info.circle";
    }
    return "info.circle";
}

}  // namespace vantrel::app::aso
