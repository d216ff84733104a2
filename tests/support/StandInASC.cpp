#include "tests/support/StandInASC.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>

#include "Core/Client/CurlHTTPClient.hpp"

namespace vantrel::testing {

namespace {

// The search resumes after the inserted text, so a replacement that contains `from` is not
// expanded again. `from` must not be empty, as an empty string matches everywhere.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

ScriptedAnswer jsonAnswer(int status, const JSON& document) {
    return ScriptedAnswer{status, {}, document.dump()};
}

// "Sun, 06 Nov 1994 08:49:37 GMT", formatted here with the C library, apart from the code under test.
std::string httpDate(TimePoint time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return std::string(text, length);
}

}  // namespace

// The mutex is not recursive: a method holding it must not call another that locks, serviceNow()
// included. Fallbacks run with it held, so they must not call locking methods such as serve() or
// requests().
struct StandInASC::State {
    mutable std::mutex lock;
    // Keyed by method and path, without the query. A key stays with an empty deque once its
    // answers are used up.
    std::map<std::pair<std::string, std::string>, std::deque<ScriptedAnswer>> queued;
    std::map<std::pair<std::string, std::string>, ScriptedAnswer> standing;
    std::vector<RecordedRequest> requests;
    std::vector<RecordedRequest> uploads;
    std::vector<std::string> faults;
    Fallback fallback;
    std::shared_ptr<std::vector<double>> sleeps = std::make_shared<std::vector<double>>();
    std::shared_ptr<ManualClock> clock;
    std::chrono::seconds clockOffset{0};
};

StandInASC::StandInASC() : state_(std::make_unique<State>()) {
    // The state exists before the server can call in, and server_, declared last, is destroyed
    // first.
    server_.on("*", "/*", [this](const RecordedRequest& request) {
        ScriptedAnswer answered = answer(request);
        // A Date brought by a scripted answer is kept. serviceNow() can lock here because answer()
        // released the mutex on returning.
        if (!headerValue(answered.headers, "Date"))
            answered.headers.emplace_back("Date", httpDate(serviceNow()));
        return answered;
    });
}

TimePoint StandInASC::serviceNow() const {
    std::lock_guard guard(state_->lock);
    // With the manual clock at 12:00:00 and an offset of -600 seconds, the service's time is
    // 11:50:00.
    const TimePoint base = state_->clock ? state_->clock->now() : std::chrono::system_clock::now();
    return base + state_->clockOffset;
}

void StandInASC::setClockOffset(std::chrono::seconds offset) {
    std::lock_guard guard(state_->lock);
    state_->clockOffset = offset;
}

// Defined here because unique_ptr needs the complete State to delete it, and the header just
// declares it.
StandInASC::~StandInASC() = default;

ScriptedAnswer StandInASC::answer(const RecordedRequest& request) {
    const auto authorization = headerValue(request.headers, "Authorization");
    if (request.path.starts_with("/upload/")) {
        std::lock_guard guard(state_->lock);
        if (authorization)
            state_->faults.push_back("an upload part carried an Authorization header");
        state_->uploads.push_back(request);
        // The emptiness check lets a used-up queue fall through to the fallback and then to the
        // plain 200.
        if (auto queued = state_->queued.find({request.method, request.path});
            queued != state_->queued.end() && !queued->second.empty()) {
            auto next = queued->second.front();
            queued->second.pop_front();
            return next;
        }
        if (state_->fallback) {
            if (auto answered = state_->fallback(request))
                return *answered;
        }
        return ScriptedAnswer{200, {}, "", ""};
    }

    // Downloads are not recorded, and queued or standing answers for such a path are not
    // consulted.
    if (request.path.starts_with("/download/")) {
        std::lock_guard guard(state_->lock);
        if (authorization)
            state_->faults.push_back("a download carried an Authorization header");
        if (state_->fallback) {
            if (auto answered = state_->fallback(request))
                return *answered;
        }
        return errorDocument(404, "NOT_FOUND", "The path " + request.path + " could not be found.");
    }

    // Built before the mutex is taken, since serviceNow() takes it too.
    TokenExpectation expected{keyID, issuerID, serviceNow()};
    std::string fault;
    if (!authorization || !authorization->starts_with("Bearer ")) {
        fault = "no bearer token";
    } else {
        // "Bearer " is 7 characters; an empty result means the token passed.
        fault = checkASCToken(authorization->substr(7), key_, expected);
    }
    std::lock_guard guard(state_->lock);
    // Recorded before the verdict, so requests() also holds the refused ones. A 401 leaves the
    // queue untouched, and a later request with a good token still gets the queued answer.
    state_->requests.push_back(request);
    if (!fault.empty()) {
        state_->faults.push_back(fault);
        return errorDocument(401, "NOT_AUTHORIZED", fault);
    }
    const auto route = std::make_pair(request.method, request.path);
    if (auto queued = state_->queued.find(route); queued != state_->queued.end() && !queued->second.empty()) {
        auto next = queued->second.front();
        queued->second.pop_front();
        return next;
    }
    if (auto standing = state_->standing.find(route); standing != state_->standing.end())
        return standing->second;
    if (state_->fallback) {
        if (auto answered = state_->fallback(request))
            return *answered;
    }
    return errorDocument(404, "NOT_FOUND", "The path " + request.path + " could not be found.");
}

ASCClient StandInASC::makeClient(std::int64_t maxRetries) const {
    return makeClient(ASCAuth(keyID, issuerID, privateKeyPEM()), maxRetries);
}

// The clock is picked up once, here: a later useClock() changes what the server checks against,
// but not this client's time.
ASCClient StandInASC::makeClient(ASCAuth auth, std::int64_t maxRetries) const {
    std::shared_ptr<ManualClock> clock;
    {
        std::lock_guard guard(state_->lock);
        clock = state_->clock;
    }
    auto tokens = clock
                      ? std::make_shared<ASCTokenProvider>(std::move(auth), [clock] { return clock->now(); })
                      : std::make_shared<ASCTokenProvider>(std::move(auth));
    auto sleeps = state_->sleeps;
    auto* lock = &state_->lock;
    // The backoff is half a second times the attempt: 0.5 s for 1, 1.5 s for 3. The wait callback
    // returns without sleeping and ignores the stop token; with a manual clock it moves time on
    // instead, so token ages and Date headers still see the wait.
    return ASCClient(
        baseURL(), std::make_shared<CurlHTTPClient>(), tokens, maxRetries,
        [](std::int64_t attempt) { return Seconds(0.5 * static_cast<double>(attempt)); },
        [sleeps, lock, clock](Seconds wait, std::stop_token) {
            std::lock_guard guard(*lock);
            sleeps->push_back(wait.count());
            if (clock)
                clock->advance(std::chrono::duration_cast<std::chrono::nanoseconds>(wait));
        });
}

void StandInASC::useClock(std::shared_ptr<ManualClock> clock) {
    std::lock_guard guard(state_->lock);
    state_->clock = std::move(clock);
}

std::vector<double> StandInASC::sleeps() const {
    std::lock_guard guard(state_->lock);
    return *state_->sleeps;
}

void StandInASC::serve(const std::string& method, const std::string& path, ScriptedAnswer answer) {
    std::lock_guard guard(state_->lock);
    state_->standing[{method, path}] = std::move(answer);
}

void StandInASC::setFallback(Fallback fallback) {
    std::lock_guard guard(state_->lock);
    state_->fallback = std::move(fallback);
}

// Takes the single fallback slot, replacing a handler set earlier. With 450 apps the pages start
// at 0, 200 and 400; the last holds 50 and has no next link, as 400 + 200 is not below 450.
void StandInASC::serveTeam(int count) {
    const std::string base = baseURL();
    setFallback([count, base](const RecordedRequest& request) -> std::optional<ScriptedAnswer> {
        if (request.method != "GET" || request.path != "/v1/apps")
            return std::nullopt;
        int start = 0;
        // "cursor=" is 7 characters, and stoi stops at the first non-digit: "cursor=200&limit=200"
        // gives 200.
        if (const auto at = request.query.find("cursor="); at != std::string::npos)
            start = std::stoi(request.query.substr(at + 7));
        JSON data = JSON::array();
        for (int i = start; i < std::min(count, start + 200); ++i) {
            const std::string n = std::to_string(i + 1);
            data.push_back({{"type", "apps"},
                            {"id", std::to_string(700000 + i + 1)},
                            {"attributes", {{"name", "Team app " + n}, {"bundleId", "com.team.app" + n}}}});
        }
        JSON document = {{"data", data}, {"links", {{"self", base + "/v1/apps"}}}};
        if (start + 200 < count)
            document["links"]["next"] =
                base + "/v1/apps?cursor=" + std::to_string(start + 200) + "&limit=200";
        return jsonAnswer(200, document);
    });
}

void StandInASC::serveDocument(const std::string& method, const std::string& path, const JSON& document,
                               int status) {
    serve(method, path, jsonAnswer(status, document));
}

// The fixture is read once, at this call; a missing one fails the test and leaves an empty body
// standing.
void StandInASC::serveFixture(const std::string& method, const std::string& path, const std::string& name,
                              int status) {
    serve(method, path, ScriptedAnswer{status, {}, fixture(name)});
}

void StandInASC::enqueue(const std::string& method, const std::string& path, ScriptedAnswer answer) {
    std::lock_guard guard(state_->lock);
    state_->queued[{method, path}].push_back(std::move(answer));
}

ScriptedAnswer StandInASC::errorDocument(int status, const std::string& code, const std::string& detail) {
    return jsonAnswer(status, JSON{{"errors", JSON::array({JSON{{"status", std::to_string(status)},
                                                                {"code", code},
                                                                {"title", "Stand-in refusal"},
                                                                {"detail", detail}}})}});
}

// Without a value the answer has no Retry-After header; a value is sent as given, unparsed.
ScriptedAnswer StandInASC::rateLimited(std::optional<std::string> retryAfter) {
    ScriptedAnswer answer =
        errorDocument(429, "RATE_LIMIT_EXCEEDED", "The request rate limit has been reached.");
    if (retryAfter)
        answer.headers.emplace_back("Retry-After", *retryAfter);
    return answer;
}

ScriptedAnswer StandInASC::serverError(int status) {
    return ScriptedAnswer{status, {}, "<html>Service Unavailable</html>", "text/html"};
}

std::string StandInASC::fixture(const std::string& name) const {
    const char* source = std::getenv("VANTREL_SOURCE_DIR");
    const std::string path = std::string(source ? source : ".") + "/tests/support/fixtures/asc/" + name;
    std::ifstream in(path);
    if (!in) {
        // ADD_FAILURE marks the test failed and goes on; FAIL() would not compile in a function
        // that returns a value.
        ADD_FAILURE() << "missing fixture " << path;
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return replaceAll(text.str(), "{{BASE}}", baseURL());
}

std::vector<RecordedRequest> StandInASC::requests() const {
    std::lock_guard guard(state_->lock);
    return state_->requests;
}

std::vector<RecordedRequest> StandInASC::uploads() const {
    std::lock_guard guard(state_->lock);
    return state_->uploads;
}

// Also lists uploads and downloads that came with an Authorization header.
std::vector<std::string> StandInASC::tokenFaults() const {
    std::lock_guard guard(state_->lock);
    return state_->faults;
}

}  // namespace vantrel::testing
