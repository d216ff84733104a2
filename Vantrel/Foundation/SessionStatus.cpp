/*
 * Both setters compare first; a status differs by any member, so a new count or message alone
 * signals changed().
 */
#include "Vantrel/Foundation/SessionStatus.hpp"

namespace vantrel::app {

void SessionStatus::set(OperationStatus status) {
    if (status == value_)
        return;
    value_ = std::move(status);
    Q_EMIT changed();
}

void SessionStatus::setTransfer(Transfer transfer) {
    if (transfer == transfer_)
        return;
    transfer_ = transfer;
    Q_EMIT transferChanged();
}

}  // namespace vantrel::app
