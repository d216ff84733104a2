// Core/Tracking/RankVelocityDetector.hpp
//
// Reports sharp moves of the app's search rank for a keyword within a time window: between the
// oldest and the newest snapshot inside it, a drop of 5 or more places or out of the ranked results
// is a warning, a climb of 5 or more or into the results is a win. A snapshot whose search returned
// no result at all is left out of the comparison. Reads values, stores nothing.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/Time.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"

namespace vantrel {

struct RankVelocityDetector {
    RankVelocityDetector() = delete;

    enum class Severity { warning, win, neutral };

    struct Alert {
        std::string id;  // a new UUID for every alert
        std::string keywordTerm;
        Severity severity = Severity::neutral;
        std::string summary;
        std::string detail;
        friend bool operator==(const Alert&, const Alert&) = default;
    };

    // A keyword's term with its snapshots, in any order.
    struct KeywordHistory {
        std::string term;
        std::vector<KeywordSnapshot> snapshots;
    };

    // Snapshots captured at or after now - window (seconds) count.
    static std::optional<Alert> detect(const std::string& keywordTerm, std::vector<KeywordSnapshot> snapshots,
                                       double window, TimePoint now);
    // Warnings before wins; within one severity by term (code point order), then keyword order.
    static std::vector<Alert> detectAll(const std::vector<KeywordHistory>& keywords, double window,
                                        TimePoint now);
};

}  // namespace vantrel
