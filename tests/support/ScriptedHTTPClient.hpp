// tests/support/ScriptedHTTPClient.hpp
//
// An in-process HTTPClient that answers from a script, one entry per exchange in order (the last
// entry repeats once the script runs out), and records every request it was given. An entry answers
// (status, headers, body); its `fail` step, when set, runs first: it throws the error it holds, the way
// a transport failure would, or does what must happen while the request is in flight.
//
// Thread-safety: calls are serialised by a lock; scripts are set up before use.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Client/HTTPClient.hpp"

namespace vantrel::testing {

struct ScriptedExchange {
    int status = 200;
    std::string body;
    HTTPHeaders headers;
    std::function<void()> fail;  // when set, called before answering (a throw fails the exchange)
};

class ScriptedHTTPClient final : public HTTPClient {
public:
    explicit ScriptedHTTPClient(std::vector<ScriptedExchange> script = {}) : script_(std::move(script)) {}

    void setScript(std::vector<ScriptedExchange> script) {
        std::lock_guard guard(lock_);
        script_ = std::move(script);
        next_ = 0;
    }

    std::pair<std::string, HTTPResponse> data(const HTTPRequest& request, std::stop_token) const override {
        ScriptedExchange entry;
        {
            std::lock_guard guard(lock_);
            requests_.push_back(request);
            if (script_.empty())
                return {"", HTTPResponse{404, {}, request.url}};
            entry = script_[std::min(next_, script_.size() - 1)];
            ++next_;
        }
        if (entry.fail)
            entry.fail();
        return {entry.body, HTTPResponse{entry.status, entry.headers, request.url}};
    }

    std::vector<HTTPRequest> requests() const {
        std::lock_guard guard(lock_);
        return requests_;
    }

private:
    mutable std::mutex lock_;
    std::vector<ScriptedExchange> script_;
    mutable std::size_t next_ = 0;
    mutable std::vector<HTTPRequest> requests_;
};

}  // namespace vantrel::testing
