/*
 * Answers questions about one set by walking its candidates in row order and picking those whose
 * id is in selectedIds. Row order lives in candidates alone, so a moved row changes the numbering
 * and the upload order without further bookkeeping. Nothing here alters the state.
 */
#include "Vantrel/Screenshots/ScreenshotGroupState.hpp"

#include <algorithm>

namespace vantrel::app {

bool ScreenshotGroupState::hasPendingChanges() const {
    if (selectedIds != initialSelectedIds)
        return true;
    // The same ids are chosen here, so only their order can differ. With entries A, B, C and B
    // unchosen before and after, moving C to the front compares C, A with A, C.
    std::vector<std::string> initial;
    for (const auto& id : initialOrderedASCIds)
        if (selectedIds.contains("asc:" + id))
            initial.push_back(id);
    return selectedASCIds() != initial;
}

std::vector<ScreenshotCandidate> ScreenshotGroupState::orderedSelection() const {
    std::vector<ScreenshotCandidate> chosen;
    for (const auto& candidate : candidates)
        if (selectedIds.contains(candidate.id))
            chosen.push_back(candidate);
    return chosen;
}

int ScreenshotGroupState::position(const std::string& id) const {
    if (!selectedIds.contains(id))
        return 0;
    int count = 0;
    for (const auto& candidate : candidates) {
        if (candidate.id == id)
            return count + 1;
        if (selectedIds.contains(candidate.id))
            ++count;
    }
    return 0;
}

const ScreenshotCandidate* ScreenshotGroupState::find(const std::string& id) const {
    const auto found = std::ranges::find(candidates, id, &ScreenshotCandidate::id);
    return found == candidates.end() ? nullptr : &*found;
}

std::vector<std::string> ScreenshotGroupState::selectedASCIds() const {
    std::vector<std::string> ids;
    for (const auto& candidate : candidates)
        if (const auto* asc = candidate.asc(); asc && selectedIds.contains(candidate.id))
            ids.push_back(asc->entry.id);
    return ids;
}

}  // namespace vantrel::app
