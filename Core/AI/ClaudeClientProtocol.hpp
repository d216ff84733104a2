// Core/AI/ClaudeClientProtocol.hpp
//
// The one-operation seam over every AI client: a request in, a reply out. Implementations throw
// ClaudeError for a failed call (after their own retries, so callers never retry), an answer that did
// not end by itself included (`incompleteAnswer`: cut off at its length limit, withheld by a filter),
// and OperationCancelled when `stop` was requested between steps. The proxy client, the forwarding AI
// client and the caching client implement it; tests put fakes from tests/support in its place.
//
// sendChecked is send for a caller that can tell a usable reply from one it cannot use: `check`
// throws for a reply the caller cannot use, and that error reaches the caller. By default it checks
// the reply send gives; a client that keeps replies (the caching client) keeps only those that pass.
//
// Thread-safety: implementations may be called from many threads at once.
#pragma once

#include <functional>
#include <stop_token>

#include "Core/AI/ClaudeModels.hpp"

namespace vantrel {

class ClaudeClientProtocol {
public:
    using ReplyCheck = std::function<void(const ClaudeResponse&)>;

    virtual ~ClaudeClientProtocol() = default;
    virtual ClaudeResponse send(const ClaudeRequest& request, std::stop_token stop = {}) const = 0;
    virtual ClaudeResponse sendChecked(const ClaudeRequest& request, const ReplyCheck& check,
                                       std::stop_token stop = {}) const {
        ClaudeResponse response = send(request, std::move(stop));
        check(response);
        return response;
    }
};

}  // namespace vantrel
