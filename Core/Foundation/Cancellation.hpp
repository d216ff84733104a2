// Core/Foundation/Cancellation.hpp
//
// The error of work whose caller asked it to stop (its std::stop_token was requested) between two
// steps or during a wait. Distinct from the errors of the services themselves, so a caller can tell
// "stopped on request" from "failed". The App Store Connect client turns its HTTP seam's
// ASCError::cancelled into this error, so a caller of the client meets one type.
//
// JoinedStop is a stop requested as soon as either of two tokens is: the stop of one operation and the
// stop of whatever it runs on behalf of.
//
// Thread-safety: OperationCancelled is an immutable value; a JoinedStop belongs to the one operation
// that made it, its token may be read from any thread.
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

class JoinedStop {
public:
    JoinedStop(const std::stop_token& first, const std::stop_token& second)
        : onFirst_(first, Request{&source_}), onSecond_(second, Request{&source_}) {}
    JoinedStop(const JoinedStop&) = delete;
    JoinedStop& operator=(const JoinedStop&) = delete;

    std::stop_token token() const { return source_.get_token(); }

private:
    struct Request {
        std::stop_source* source;
        void operator()() const { source->request_stop(); }
    };

    std::stop_source source_;
    std::stop_callback<Request> onFirst_;
    std::stop_callback<Request> onSecond_;
};

}  // namespace vantrel
