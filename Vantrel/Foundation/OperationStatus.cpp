#include "Vantrel/Foundation/OperationStatus.hpp"

#include <algorithm>

namespace vantrel::app {

OperationStatus OperationStatus::busy(std::optional<double> fraction, QString message) {
    if (fraction)
        fraction = std::clamp(*fraction, 0.0, 1.0);
    return {Kind::busy, fraction, std::move(message)};
}

}  // namespace vantrel::app
