// Core/AI/CachedClaudeClient.hpp
//
// An AI client in front of another: a request whose key was answered within the cache's time to live
// is answered from disk without reaching the inner client; every answer that came from the inner
// client is stored and adds one line to the cost log. Without a cache nothing is answered from disk;
// without a recorder nothing is logged. Errors of the inner client reach the caller unchanged, and
// then nothing is stored or logged, except that an answer that did not end by itself (ClaudeError
// `incompleteAnswer`, or a reply whose stop reason says it was cut off) is logged, since it was paid
// for, and fails as `incompleteAnswer`. A cut-off answer is never stored, and one stored before is
// never given: the inner client is asked in its place.
//
// sendChecked keeps a reply only once the caller's check passed it: a reply the caller cannot use is
// logged (it was paid for) but never stored, so asking again reaches the inner client; a stored reply
// that fails the check is not given, and the inner client is asked in its place.
//
// The request key is the SHA-256 (64 lower-case hex digits) of "model:<model>", "max:<maxTokens>",
// "temp:<shortest temperature, whole numbers with .0, or nil>", "system:<system or empty>" and
// "m<i>/<role>:<content>" per message, joined by "\n---\n"; the response format is not part of it.
//
// Thread-safety: immutable; any number of concurrent sends (two concurrent misses both ask the inner
// client, and the later store wins).
#pragma once

#include <memory>
#include <string>

#include "Core/AI/ClaudeClientProtocol.hpp"
#include "Core/AI/ClaudeCostRecorder.hpp"
#include "Core/AI/ClaudeResponseCache.hpp"

namespace vantrel {

class CachedClaudeClient final : public ClaudeClientProtocol {
public:
    CachedClaudeClient(std::shared_ptr<const ClaudeClientProtocol> inner,
                       std::shared_ptr<const ClaudeResponseCache> cache,
                       std::shared_ptr<const ClaudeCostRecorder> costRecorder);

    ClaudeResponse send(const ClaudeRequest& request, std::stop_token stop = {}) const override;
    ClaudeResponse sendChecked(const ClaudeRequest& request, const ReplyCheck& check,
                               std::stop_token stop = {}) const override;

    static std::string cacheKey(const ClaudeRequest& request);

    const std::shared_ptr<const ClaudeClientProtocol>& inner() const noexcept { return inner_; }
    const std::shared_ptr<const ClaudeResponseCache>& cache() const noexcept { return cache_; }
    const std::shared_ptr<const ClaudeCostRecorder>& costRecorder() const noexcept { return costRecorder_; }

private:
    std::shared_ptr<const ClaudeClientProtocol> inner_;
    std::shared_ptr<const ClaudeResponseCache> cache_;
    std::shared_ptr<const ClaudeCostRecorder> costRecorder_;
};

}  // namespace vantrel
