#include "Vantrel/Foundation/SessionStatus.hpp"

namespace vantrel::app {

void SessionStatus::set(OperationStatus status) {
    if (status == value_)
        return;
    value_ = std::move(status);
    Q_EMIT changed();
}

}  // namespace vantrel::app
