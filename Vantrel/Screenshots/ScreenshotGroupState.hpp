// Vantrel/Screenshots/ScreenshotGroupState.hpp
//
// One set as the user arranges it: its candidates in order, the chosen ids (at most `limit`), and
// the selection and App Store Connect order it had when it was built, against which pending changes
// are told.
//
// Thread-safety: a plain value.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Vantrel/Screenshots/GroupKey.hpp"
#include "Vantrel/Screenshots/ScreenshotCandidate.hpp"

namespace vantrel::app {

struct ScreenshotGroupState {
    static constexpr std::size_t limit = 10;

    GroupKey key;
    std::vector<ScreenshotCandidate> candidates;
    std::set<std::string> selectedIds;
    std::set<std::string> initialSelectedIds;
    std::vector<std::string> initialOrderedASCIds;

    bool isSelected(const std::string& id) const { return selectedIds.contains(id); }
    bool hasPendingChanges() const;
    std::vector<ScreenshotCandidate> orderedSelection() const;
    // 1 for the first selected candidate of the row; 0 when `id` is not selected.
    int position(const std::string& id) const;
    const ScreenshotCandidate* find(const std::string& id) const;
    // The entry ids of the selected App Store Connect candidates, in row order.
    std::vector<std::string> selectedASCIds() const;
};

}  // namespace vantrel::app
