// tests/support/StandInASC.hpp
//
// A loopback App Store Connect. It holds a test API key made at start-up and checks the bearer token
// of every API request ("/v1/...") the way App Store Connect does: ES256 signature against the key's
// public half, header, issuer, audience, lifetime and expiry; a request whose token fails gets a 401
// with an error document, and the fault is kept for the test to read. Answers come from JSON:API
// documents (inline or fixture files under tests/support/fixtures/asc, in which "{{BASE}}" stands for
// the server's address), queued once each or standing per method and path, else from the fallback
// handler when one is set (a stateful service such as StandInMetadataWorld); what none of them
// answers gets a 404 error document. Upload parts ("/upload/...") are stored and must arrive without a token;
// the fallback may answer them (a queued answer comes first), else they get a 200.
// Downloads ("/download/...", the signed addresses of report files) must arrive without a token too and
// are answered by the fallback alone.
//
// Every answer is dated ("Date" in the HTTP form) by the service's own clock, which tokens are checked
// against too: the test's clock (the system's, or the one given to useClock) moved by a settable
// offset, so a computer whose clock is off is shown without skewing any real clock.
//
// Paths are matched as sent, percent-encoding included ("/v1/apps/a%2Fb/appInfos").
//
// Thread-safety: the server's threads and the test may use it at once; state is locked.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Core/Client/ASCClient.hpp"
#include "Core/Foundation/JSON.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/TestKeys.hpp"

namespace vantrel::testing {

class StandInASC {
public:
    static constexpr const char* keyID = "STANDIN42K";
    static constexpr const char* issuerID = "69a6de7f-standin-issuer";

    StandInASC();
    ~StandInASC();
    StandInASC(const StandInASC&) = delete;
    StandInASC& operator=(const StandInASC&) = delete;

    std::string baseURL() const { return server_.baseURL(); }
    std::string privateKeyPEM() const { return key_.pkcs8PEM(); }
    const TestSigningKey& key() const { return key_; }
    // An address for upload parts on this server.
    std::string uploadURL(const std::string& name) const { return baseURL() + "/upload/" + name; }

    // A client of this server with the real transport and token code; its waits are recorded, not slept.
    ASCClient makeClient(std::int64_t maxRetries = 3) const;
    // The same with another key (a key the server does not know gets 401s).
    ASCClient makeClient(ASCAuth auth, std::int64_t maxRetries = 3) const;
    std::vector<double> sleeps() const;
    // Time goes by `clock` from now on: tokens are checked against it, and clients made afterwards mint
    // by it and move it on by every wait they record.
    void useClock(std::shared_ptr<ManualClock> clock);
    // App Store Connect's clock runs this far ahead of the test's (negative: behind); clients keep the
    // test's clock, so theirs is off by the opposite.
    void setClockOffset(std::chrono::seconds offset);

    // Answers for one method and path: standing (the latest wins) or queued (used once each, first).
    void serve(const std::string& method, const std::string& path, ScriptedAnswer answer);
    void serveDocument(const std::string& method, const std::string& path, const JSON& document,
                       int status = 200);
    void serveFixture(const std::string& method, const std::string& path, const std::string& fixture,
                      int status = 200);
    void enqueue(const std::string& method, const std::string& path, ScriptedAnswer answer);
    // Answers the requests with a good token that no queued or standing answer takes; absent means 404.
    using Fallback = std::function<std::optional<ScriptedAnswer>(const RecordedRequest&)>;
    void setFallback(Fallback fallback);

    // A team of `count` apps in pages of 200 on GET /v1/apps (through the fallback), each page linking
    // the next with "cursor=<n>": app i (from 1) has id "<700000 + i>", name "Team app <i>" and bundle id
    // "com.team.app<i>".
    void serveTeam(int count);

    // Ready-made failures.
    static ScriptedAnswer errorDocument(int status, const std::string& code, const std::string& detail);
    static ScriptedAnswer rateLimited(std::optional<std::string> retryAfter);
    static ScriptedAnswer serverError(int status = 503);

    // The fixture's text with "{{BASE}}" replaced; fails the test when the file is missing.
    std::string fixture(const std::string& name) const;

    std::vector<RecordedRequest> requests() const;  // API requests, in arrival order
    std::vector<RecordedRequest> uploads() const;   // upload parts, in arrival order
    std::vector<std::string> tokenFaults() const;   // empty while every token was good

private:
    struct State;
    ScriptedAnswer answer(const RecordedRequest& request);
    TimePoint serviceNow() const;

    TestSigningKey key_;
    std::unique_ptr<State> state_;
    LoopbackServer server_;
};

}  // namespace vantrel::testing
