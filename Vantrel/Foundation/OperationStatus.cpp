/*
 * Derives the progress share from the counts: pushing 3 of 12 gives 0.25, 13 of 12 gives 1.
 */
#include "Vantrel/Foundation/OperationStatus.hpp"

#include <algorithm>

namespace vantrel::app {

std::optional<double> OperationStatus::fraction() const {
    if (!isBusy() || total <= 0)
        return std::nullopt;
    return std::clamp(static_cast<double>(completed) / static_cast<double>(total), 0.0, 1.0);
}

}  // namespace vantrel::app
