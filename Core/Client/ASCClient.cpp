/*
 * Sends App Store Connect requests and turns each outcome into a response body or an exception. An
 * address is built under the base URL, makeRequest attaches a bearer token to it, and perform
 * merges the two possible stop signals before performUntilStopped hands the attempts to the retry
 * policy. Each attempt goes through exchange, which sorts out transport failures; the status that
 * remains after the retries decides what the caller gets. Copies share the token provider, so
 * refusedToken resets it for all of them.
 */
#include "Core/Client/ASCClient.hpp"

#include <cmath>
#include <cstdlib>

#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Foundation/Time.hpp"

namespace vantrel {

namespace {

constexpr const char* kDefaultHost = "https://api.appstoreconnect.apple.com";

}  // namespace

const std::string& ASCClient::defaultBaseURL() {
    // Initialised on the first call only, so a change to the environment variable after that has
    // no effect. A variable that is set but empty counts as unset.
    static const std::string value = [] {
        const char* configured = std::getenv("VANTREL_ASC_BASE_URL");
        return std::string(configured && *configured ? configured : kDefaultHost);
    }();
    return value;
}

Seconds ASCClient::defaultBackoff(std::int64_t attempt) {
    return RetryPolicy::defaultBackoff(attempt);
}

void ASCClient::defaultSleep(Seconds wait, std::stop_token stop) {
    // NaN and infinite waits become zero before they reach the sleeper; a false result from it is
    // what signals the stop.
    if (!RealSleeper().sleep(std::isfinite(wait.count()) ? wait : Seconds(0), stop))
        throw OperationCancelled{};
}

ASCClient::ASCClient(std::string baseURL, std::shared_ptr<const HTTPClient> http,
                     std::shared_ptr<ASCTokenProvider> tokens, std::int64_t maxRetries, Backoff backoff,
                     SleepFunction sleepFor)
    : baseURL_(std::move(baseURL)),
      http_(std::move(http)),
      tokens_(std::move(tokens)),
      retries_(maxRetries, std::move(backoff), std::move(sleepFor)) {}

// The new stop replaces one bound earlier rather than adding to it; the original client is left
// unchanged.
ASCClient ASCClient::stoppingWhen(std::stop_token stop) const {
    ASCClient copy = *this;
    copy.boundStop_ = std::move(stop);
    return copy;
}

std::string ASCClient::rootAddress() const {
    std::string out = baseURL_;
    if (out.empty() || out.back() != '/')
        out += '/';
    return out;
}

std::string ASCClient::address(std::string_view path, const url::QueryItems& query) const {
    std::string out = rootAddress();
    // The path is appended as it stands; only the query items are encoded here, so ids must
    // already be percent-encoded.
    out += path;
    if (!query.empty()) {
        out += '?';
        out += url::encodeQuery(query);
    }
    return out;
}

HTTPRequest ASCClient::makeRequest(std::string method, std::string url) const {
    const std::string token = tokens_->token();  // its failure reaches the caller unchanged
    HTTPRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.timeout = std::chrono::seconds(60);
    request.setHeader("Authorization", "Bearer " + token);
    request.setHeader("Accept", "application/json");
    return request;
}

std::pair<std::string, HTTPResponse> ASCClient::exchange(const HTTPRequest& request,
                                                         std::stop_token stop) const {
    try {
        return http_->data(request, stop);
    } catch (const ASCError& error) {
        // A stop is reported one way, whether it came during a wait or inside a transfer.
        if (error.kind() == ASCError::Kind::cancelled)
            throw OperationCancelled{};
        throw;
    } catch (const OperationCancelled&) {
        throw;
    } catch (const std::bad_alloc&) {
        // bad_alloc is a std::exception, so without its own handler running out of memory would be
        // reported as a network failure.
        throw;
    } catch (const std::exception& error) {
        throw ASCError::networkFailure(error.what());
    }
}

HTTPRequest ASCClient::makeJSONRequest(std::string method, std::string url, const JSON& body) const {
    HTTPRequest request = makeRequest(std::move(method), std::move(url));
    request.setHeader("Content-Type", "application/json");
    try {
        request.body = body.dump();
    } catch (const JSON::exception&) {
        // Text that is not UTF-8 cannot travel in a JSON body; nothing has been sent.
        throw ASCError::networkFailure("The request could not be encoded: a text is not valid UTF-8.");
    }
    return request;
}

std::string ASCClient::perform(const HTTPRequest& request, Loop loop, std::stop_token stop) const {
    if (!boundStop_.stop_possible())
        return performUntilStopped(request, loop, std::move(stop));
    // Kept as a named local so that it outlives the whole call that uses its token.
    const JoinedStop joined(stop, boundStop_);
    return performUntilStopped(request, loop, joined.token());
}

std::string ASCClient::performUntilStopped(const HTTPRequest& request, Loop loop,
                                           std::stop_token stop) const {
    // Uploads go to addresses App Store Connect handed out: their retries are not logged.
    const char* prefix = loop == Loop::write ? "ASC PATCH" : "ASC";
    // Counts attempts across calls of the lambda: the first sends the request as built, while
    // later ones outside uploads send a copy with a newly fetched token. An upload is always
    // resent unchanged, which keeps the token away from its address.
    std::int64_t attempt = 0;
    auto [body, response] = retries_.send(
        [&] {
            // A wait can outlast the token the request was made with: a retry asks for it again.
            if (++attempt == 1 || loop == Loop::upload)
                return exchange(request, stop);
            HTTPRequest retry = request;
            retry.setHeader("Authorization", "Bearer " + tokens_->token());
            return exchange(retry, stop);
        },
        stop, loop == Loop::upload ? nullptr : &logger_, prefix);
    const int status = response.statusCode;

    // body is a structured binding, which a plain return would copy; the explicit move avoids
    // duplicating a large report.
    if (status >= 200 && status <= 299)
        return std::move(body);

    if (status == 429) {
        std::optional<double> retryAfter;
        if (auto header = response.header("Retry-After"))
            retryAfter = parseRetryAfter(*header);
        throw ASCError::rateLimited(retryAfter);
    }

    // An upload carries no token of ours, so its 401 must not empty the cache; it ends as a plain
    // httpStatus below.
    if (status == 401 && loop != Loop::upload)
        throw refusedToken(body, response);

    if (status >= 500 && status <= 599)
        throw ASCError::httpStatus(status, bodyText(body));

    // A 404 with a JSON:API error document becomes apiErrors; with an unrelated body it falls
    // through to httpStatus.
    if (loop != Loop::upload) {
        auto errors = errorList(body);
        if (!errors.empty())
            throw ASCError::apiErrors(std::move(errors));
    }
    throw ASCError::httpStatus(status, bodyText(body));
}

ASCError ASCClient::refusedToken(const std::string& body, const HTTPResponse& response) const {
    tokens_->reset();
    ASCError refused = ASCError::apiErrors(errorList(body));
    const auto header = response.header("Date");
    const auto served = header ? parseHTTPDate(text::trimmedWhiteSpace(*header)) : std::nullopt;
    // Without a readable Date there is nothing to compare the clock with, so the refusal goes out
    // as it is.
    if (!served)
        return refused;
    // Positive when the token clock runs ahead: 12:05:00 here against 12:00:00 served gives 300,
    // and the reverse gives -300. The tolerance test uses the absolute value, but the sign is kept
    // in the error.
    const double secondsAhead = std::chrono::duration<double>(tokens_->now() - *served).count();
    if (std::fabs(secondsAhead) <= ASCError::clockTolerance)
        return refused;
    return refused.withClockOffset(secondsAhead);
}

}  // namespace vantrel
