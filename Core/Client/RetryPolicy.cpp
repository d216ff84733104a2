/*
 * Repeats an exchange while its answers are 429 or 5xx, sleeping between tries. send() owns the
 * loop and the running sum of waits, wait() picks and bounds each single delay, and
 * parseRetryAfter() reads the server's wish. The backoff and the sleep are handed in by the
 * constructor, so the loop itself touches no clock.
 */
#include "Core/Client/RetryPolicy.hpp"

#include <locale.h>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/Numbers.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

locale_t cLocale() {
    // Made once and kept for the life of the process, so "1.5" parses alike whatever locale the
    // program has set.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

Seconds RetryPolicy::defaultBackoff(std::int64_t attempt) {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_real_distribution<double> jitter(0.0, 0.5);
    // Attempt 1 gives 2^0 = 1 second and attempt 4 gives 2^3 = 8, before the random part. The
    // clamp keeps the exponent within int for the cast below.
    const std::int64_t exponent = std::clamp<std::int64_t>(attempt - 1, 0, 1100);
    return Seconds(std::ldexp(1.0, static_cast<int>(exponent)) + jitter(generator));
}

RetryPolicy::RetryPolicy(std::int64_t maxRetries, Backoff backoff, Sleep sleep,
                         std::optional<Seconds> totalWaitLimit)
    : maxRetries_(maxRetries),
      backoff_(std::move(backoff)),
      sleep_(std::move(sleep)),
      totalWaitLimit_(totalWaitLimit) {}

Seconds RetryPolicy::wait(const HTTPResponse& response, std::int64_t attempt) const {
    std::optional<double> retryAfter;
    // Only a 429 has its header read; a 503 that carries Retry-After still gets the backoff.
    if (response.statusCode == 429) {
        if (auto header = response.header("Retry-After"))
            retryAfter = parseRetryAfter(*header);
    }
    const Seconds wanted = retryAfter ? Seconds(*retryAfter) : backoff_(attempt);
    if (!totalWaitLimit_)
        return std::min(wanted, maximumWait);
    if (!std::isfinite(wanted.count()))
        return Seconds(0);
    // The floor of zero keeps the sum in send() from shrinking.
    return std::clamp(wanted, Seconds(0), maximumWait);
}

std::pair<std::string, HTTPResponse> RetryPolicy::send(const Exchange& exchange, std::stop_token stop,
                                                       const Logger* logger,
                                                       std::string_view logPrefix) const {
    Seconds waited{0};
    for (std::int64_t attempt = 1;; ++attempt) {
        throwIfCancelled(stop);
        auto answer = exchange();
        const int status = answer.second.statusCode;
        const bool retryable = status == 429 || (status >= 500 && status <= 599);
        // The attempt number counts tries from 1, so maxRetries_ of 3 allows four exchanges, and 0
        // returns the first answer.
        if (!retryable || attempt > maxRetries_)
            return answer;
        const Seconds delay = wait(answer.second, attempt);
        // Reaching the limit already ends the loop: with a limit of 10 and 7 waited, a delay of 3
        // is refused and 2.5 is taken.
        if (totalWaitLimit_ && waited + delay >= *totalWaitLimit_)
            return answer;
        // Adds the planned delay; time spent inside the exchange is not counted.
        waited += delay;
        if (logger) {
            logger->notice(std::string(logPrefix) + " " + std::to_string(status) + " \u2014 retrying in " +
                           numbers::formatFixed(delay.count(), 2) + "s (attempt " + std::to_string(attempt) +
                           " of " + std::to_string(maxRetries_) + ")");
        }
        sleep_(delay, stop);
    }
}

std::optional<double> parseRetryAfter(std::string_view value) {
    const std::string trimmed = text::trimmedHorizontal(value);
    if (trimmed.empty())
        return std::nullopt;
    char* end = nullptr;
    const double seconds = strtod_l(trimmed.c_str(), &end, cLocale());
    // The number must use up the whole text: "120" passes, while "12abc" stops after two
    // characters and is refused.
    if (end != trimmed.c_str() + trimmed.size())
        return std::nullopt;
    // An infinite or not-a-number wait could never be honoured; treat it as no value.
    if (!std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

}  // namespace vantrel
