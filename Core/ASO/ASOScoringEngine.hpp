// Core/ASO/ASOScoringEngine.hpp
//
// Scores one measurement of a tracked keyword from 0 to 100: difficulty (how hard the top of the
// results is to reach: the leading apps' authority, how crowded the results are, how short the term
// is) and opportunity (how popular the term is among the search hints against how hard it is). Each
// breakdown carries its components unweighted, so a view can show them beside the score; scores are
// clamped to 0..100 and never rounded.
//
// Words of a term are the runs between Unicode White_Space; the term is used as given.
//
// Errors: none; every snapshot, also one with nothing measured, gives a score.
//
// Thread-safety: stateless and pure.
#pragma once

#include <string_view>

#include "Core/Tracking/KeywordSnapshot.hpp"

namespace vantrel {

class ASOScoringEngine {
public:
    static constexpr double authorityWeight = 0.55;
    static constexpr double saturationWeight = 0.3;
    static constexpr double brevityWeight = 0.15;
    static constexpr double popularityWeight = 0.6;
    static constexpr double easeWeight = 0.4;
    static constexpr double authorityMax = 35.0;

    struct DifficultyBreakdown {
        double score = 0;
        double authorityComponent = 0;
        double saturationComponent = 0;
        double brevityComponent = 0;  // 0, 15, 25, 40, 70 or 100
        friend bool operator==(const DifficultyBreakdown&, const DifficultyBreakdown&) = default;
    };

    struct OpportunityBreakdown {
        double score = 0;
        double popularityComponent = 0;  // 4..100; 20 without a hint rank
        double easeComponent = 0;        // 100 minus the difficulty score
        friend bool operator==(const OpportunityBreakdown&, const OpportunityBreakdown&) = default;
    };

    ASOScoringEngine() = default;

    DifficultyBreakdown difficulty(const KeywordSnapshot& snapshot, std::string_view term) const;
    OpportunityBreakdown opportunity(const KeywordSnapshot& snapshot, std::string_view term) const;
    double brevityComponent(std::string_view term) const;
    double popularityComponent(const KeywordSnapshot& snapshot) const;
};

}  // namespace vantrel
