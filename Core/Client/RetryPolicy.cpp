#include "Core/Client/RetryPolicy.hpp"

#include <locale.h>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

double RetryPolicy::defaultBackoff(std::int64_t attempt) {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_real_distribution<double> jitter(0.0, 0.5);
    const std::int64_t exponent = std::clamp<std::int64_t>(attempt - 1, 0, 1100);
    return std::ldexp(1.0, static_cast<int>(exponent)) + jitter(generator);
}

std::optional<double> parseRetryAfter(std::string_view value) {
    const std::string trimmed = text::trimmedHorizontal(value);
    if (trimmed.empty())
        return std::nullopt;
    char* end = nullptr;
    const double seconds = strtod_l(trimmed.c_str(), &end, cLocale());
    if (end != trimmed.c_str() + trimmed.size())
        return std::nullopt;
    // An infinite or not-a-number wait could never be honoured; treat it as no value.
    if (!std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

}  // namespace vantrel
