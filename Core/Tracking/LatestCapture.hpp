// Core/Tracking/LatestCapture.hpp
//
// The latest of a model's snapshots: the greatest `capturedAt`, and on a tie the first of them in
// the given order (the store gives insertion order).
//
// Thread-safety: pure.
#pragma once

#include <optional>
#include <vector>

namespace vantrel {

template <class Snapshot>
std::optional<Snapshot> latestCapture(const std::vector<Snapshot>& snapshots) {
    const Snapshot* best = nullptr;
    for (const auto& snapshot : snapshots)
        if (!best || best->capturedAt < snapshot.capturedAt)
            best = &snapshot;
    if (!best)
        return std::nullopt;
    return *best;
}

}  // namespace vantrel
