// tests/support/LoopbackServer.hpp
//
// A stand-in HTTP service on 127.0.0.1 and an ephemeral port, on cpp-httplib. Answers come from
// handlers matched by method ("*" for any) and path (exact, or a prefix ending in "*"); unmatched
// requests get 404. Paths are matched and recorded as sent, percent-encoding kept.
// Every request that arrived is recorded. Stand-in services (App Store Connect, the AI service, the
// public App Store) build on it.
//
// Thread-safety: handlers run on the server's threads; route and log access is locked.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Client/HTTPClient.hpp"

namespace vantrel::testing {

struct RecordedRequest {
    std::string method;
    std::string path;     // without the query, as sent (percent-encoding kept)
    std::string query;    // raw, without "?", as sent
    HTTPHeaders headers;  // as received; use headerValue for case-insensitive lookups
    std::string body;
};

struct ScriptedAnswer {
    int status = 200;
    HTTPHeaders headers;
    std::string body;
    std::string contentType = "application/json";
    std::chrono::milliseconds delay{0};  // waits before answering (slow-service tests)
    // When set, the body goes out one byte at a time this far apart, for as long as the client reads
    // (a service that trickles: never idle, never done).
    std::chrono::milliseconds trickle{0};
};

using LoopbackHandler = std::function<ScriptedAnswer(const RecordedRequest&)>;

class LoopbackServer {
public:
    // httpsSelfSigned serves TLS with a certificate made at start that no one trusts, for tests that
    // show certificates are verified.
    enum class Transport { http, httpsSelfSigned };

    explicit LoopbackServer(Transport transport = Transport::http);  // starts listening at once
    ~LoopbackServer();                                               // stops and joins
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const;
    std::string baseURL() const;  // "http://127.0.0.1:<port>" ("https://" for TLS)

    // Later routes win over earlier ones for the same request.
    void on(std::string method, std::string pathPattern, LoopbackHandler handler);
    void on(std::string method, std::string pathPattern, ScriptedAnswer answer);
    // Answers queued for one route are used once each, in order, before the route's handler.
    void enqueue(std::string method, std::string pathPattern, ScriptedAnswer answer);

    std::vector<RecordedRequest> requests() const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vantrel::testing
