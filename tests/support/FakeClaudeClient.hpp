// tests/support/FakeClaudeClient.hpp
//
// An in-process AI client: answers each send with the next scripted reply (a text with token counts,
// or an error to throw) and records every request it was given; a hook may act while a request is
// under way. Running out of replies fails the
// test's expectations with a thrown std::logic_error.
//
// Thread-safety: locked; several threads may send at once.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Core/AI/ClaudeClientProtocol.hpp"

namespace vantrel::testing {

class FakeClaudeClient final : public ClaudeClientProtocol {
public:
    ClaudeResponse send(const ClaudeRequest& request, std::stop_token stop = {}) const override;

    // The next reply: one text block with these token counts, from model "fake-model".
    void reply(std::string text, std::int64_t inputTokens = 10, std::int64_t outputTokens = 5);
    void fail(std::exception_ptr error);
    template <class E>
    void fail(E error) {
        fail(std::make_exception_ptr(std::move(error)));
    }

    // Runs on every send before the reply is taken, on the sender's thread: what happens elsewhere
    // while a request is under way.
    void whileSending(std::function<void(const ClaudeRequest&)> hook);

    std::vector<ClaudeRequest> requests() const;
    std::size_t pending() const;

private:
    struct Scripted {
        ClaudeResponse response;
        std::exception_ptr error;
    };
    mutable std::mutex lock_;
    mutable std::deque<Scripted> script_;
    mutable std::vector<ClaudeRequest> requests_;
    std::function<void(const ClaudeRequest&)> whileSending_;
};

}  // namespace vantrel::testing
