// Core/Foundation/Cancellation.hpp
//
// The error of work whose caller asked it to stop (its std::stop_token was requested) between two
// steps or during a wait. Distinct from the errors of the services themselves, so a caller can tell
// "stopped on request" from "failed". The App Store Connect client turns its HTTP seam's
// ASCError::cancelled into this error, so a caller of the client meets one type.
//
// Thread-safety: immutable value.
#pragma once

#include <exception>
#include <stop_token>

namespace vantrel {

class OperationCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Cancelled."; }
};

// Throws OperationCancelled when a stop was requested.
inline void throwIfCancelled(const std::stop_token& stop) {
    if (stop.stop_requested())
        throw OperationCancelled{};
}

}  // namespace vantrel
