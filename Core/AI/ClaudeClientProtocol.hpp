// Core/AI/ClaudeClientProtocol.hpp
//
// The one-operation seam over every AI client: a request in, a reply out. Implementations throw
// ClaudeError for a failed call (after their own retries, so callers never retry), and
// OperationCancelled when `stop` was requested between steps. The proxy client, the forwarding AI
// client and the caching client implement it; tests put fakes from tests/support in its place.
//
// Thread-safety: implementations may be called from many threads at once.
#pragma once

#include <stop_token>

#include "Core/AI/ClaudeModels.hpp"

namespace vantrel {

class ClaudeClientProtocol {
public:
    virtual ~ClaudeClientProtocol() = default;
    virtual ClaudeResponse send(const ClaudeRequest& request, std::stop_token stop = {}) const = 0;
};

}  // namespace vantrel
