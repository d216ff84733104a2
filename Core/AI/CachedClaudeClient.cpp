/*
 * Puts a stored-reply lookup and a cost log around another AI client. The plain send is
 * sendChecked with a check that accepts everything, so both take one path: key, lookup, inner
 * call, log, end test, check, store. That order matters: the cost is logged before either
 * rejection can throw, and storing comes last.
 */
#include "Core/AI/CachedClaudeClient.hpp"

#include "Core/AI/ClaudeError.hpp"
#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Numbers.hpp"

namespace vantrel {

namespace {

std::string temperatureText(const std::optional<double>& temperature) {
    if (!temperature)
        return "nil";
    std::string text = numbers::formatShortest(*temperature);
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

}  // namespace

CachedClaudeClient::CachedClaudeClient(std::shared_ptr<const ClaudeClientProtocol> inner,
                                       std::shared_ptr<const ClaudeResponseCache> cache,
                                       std::shared_ptr<const ClaudeCostRecorder> costRecorder)
    : inner_(std::move(inner)), cache_(std::move(cache)), costRecorder_(std::move(costRecorder)) {}

std::string CachedClaudeClient::cacheKey(const ClaudeRequest& request) {
    std::string joined = "model:" + request.model;
    joined += "\n---\nmax:" + std::to_string(request.maxTokens);
    joined += "\n---\ntemp:" + temperatureText(request.temperature);
    joined += "\n---\nsystem:" + request.system.value_or("");
    // Index and role are part of each label, so the same contents in another order or from another
    // role give a different key.
    for (std::size_t i = 0; i < request.messages.size(); ++i) {
        joined += "\n---\nm" + std::to_string(i) + "/" + request.messages[i].role + ":" +
                  request.messages[i].content;
    }
    return crypto::hexLower(crypto::sha256(joined));
}

ClaudeResponse CachedClaudeClient::send(const ClaudeRequest& request, std::stop_token stop) const {
    return sendChecked(
        request, [](const ClaudeResponse&) {}, std::move(stop));
}

ClaudeResponse CachedClaudeClient::sendChecked(const ClaudeRequest& request, const ReplyCheck& check,
                                               std::stop_token stop) const {
    const std::string key = cacheKey(request);
    if (cache_) {
        // A cut-off answer kept before it was told apart is never given again.
        if (auto hit = cache_->get(key); hit && hit->endedNormally()) {
            // A hit returns without a log line. The handler takes only std::exception types, so a
            // check that throws something else ends the call here.
            try {
                check(*hit);
                return *hit;
            } catch (const std::exception&) {
                // Kept before its caller could say it was unusable: ask again.
            }
        }
    }
    const auto recordPaid = [&](const ClaudeResponse& paid) {
        if (costRecorder_)
            costRecorder_->record(request, paid, false);
    };
    ClaudeResponse response;
    try {
        response = inner_->send(request, stop);
    } catch (const ClaudeError& error) {
        if (error.kind() == ClaudeError::Kind::incompleteAnswer) {
            // The error carries token counts but no reply, so an otherwise empty one is built; the
            // recorder reads only its usage and takes the model from the request.
            ClaudeResponse paid;
            paid.usage = error.usage();
            recordPaid(paid);
        }
        throw;
    }
    recordPaid(response);
    // An inner client that returns a cut-off reply instead of throwing ends in the same error as
    // one that throws.
    if (!response.endedNormally())
        throw ClaudeError::incompleteAnswer(*response.stopReason, response.usage);
    check(response);
    if (cache_)
        cache_->put(key, response);
    return response;
}

}  // namespace vantrel
