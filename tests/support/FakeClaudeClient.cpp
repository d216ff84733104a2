/*
 * Plays back queued replies and errors in the order they were added. reply() and fail() append to
 * one queue; send() runs the hook, records the request, then takes the front entry and returns or
 * throws it.
 */
#include "tests/support/FakeClaudeClient.hpp"

#include <stdexcept>

namespace vantrel::testing {

ClaudeResponse FakeClaudeClient::send(const ClaudeRequest& request, std::stop_token) const {
    std::function<void(const ClaudeRequest&)> hook;
    {
        // The hook is copied under the lock but called without it: the mutex isn't recursive, so a
        // hook that called reply() or requests() would otherwise block itself.
        std::lock_guard guard(lock_);
        hook = whileSending_;
    }
    if (hook)
        hook(request);
    std::lock_guard guard(lock_);
    // Recorded before the queue is looked at, so a send that finds no reply still shows in
    // requests().
    requests_.push_back(request);
    if (script_.empty())
        throw std::logic_error("FakeClaudeClient: no scripted reply left");
    Scripted next = std::move(script_.front());
    // Popped before the throw, so an error is used once and the next send gets the entry after it.
    script_.pop_front();
    if (next.error)
        std::rethrow_exception(next.error);
    return next.response;
}

void FakeClaudeClient::reply(std::string text, std::int64_t inputTokens, std::int64_t outputTokens) {
    ClaudeResponse response;
    response.id = "fake-" + std::to_string(script_.size());
    response.type = "message";
    response.model = "fake-model";
    response.content = {ClaudeResponse::Block{"text", std::move(text)}};
    response.usage = {inputTokens, outputTokens};
    std::lock_guard guard(lock_);
    script_.push_back(Scripted{std::move(response), nullptr});
}

void FakeClaudeClient::fail(std::exception_ptr error) {
    std::lock_guard guard(lock_);
    script_.push_back(Scripted{{}, std::move(error)});
}

void FakeClaudeClient::whileSending(std::function<void(const ClaudeRequest&)> hook) {
    std::lock_guard guard(lock_);
    whileSending_ = std::move(hook);
}

std::vector<ClaudeRequest> FakeClaudeClient::requests() const {
    std::lock_guard guard(lock_);
    return requests_;
}

std::size_t FakeClaudeClient::pending() const {
    std::lock_guard guard(lock_);
    return script_.size();
}

}  // namespace vantrel::testing
