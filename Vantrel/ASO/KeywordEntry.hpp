// Vantrel/ASO/KeywordEntry.hpp
//
// One tracked keyword as the ASO tab reads it from the store: the keyword, its newest snapshot and the
// snapshots of the alert window (seven days), oldest first.
//
// Thread-safety: a plain value.
#pragma once

#include <optional>
#include <vector>

#include "Core/Tracking/KeywordSnapshot.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"

namespace vantrel::app {

struct KeywordEntry {
    TrackedKeyword keyword;
    std::optional<KeywordSnapshot> latest;
    std::vector<KeywordSnapshot> recent;
};

}  // namespace vantrel::app
