/*
 * Converts numbers to text and back independently of the process locale: to_chars and from_chars
 * ignore it, and strtod_l gets a fixed C locale. The parsers accept a text only when it is
 * consumed whole and its value fits, and report a refusal as an absent value.
 */
#include "Core/Foundation/Numbers.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include <locale.h>

namespace vantrel::numbers {

// A negative `decimals` counts as 0: formatFixed(2.7, -1) gives "3".
std::string formatFixed(double value, int decimals) {
    // 310 digits before the point cover the largest double; the fraction adds `decimals`.
    std::string buffer(330 + static_cast<std::size_t>(decimals < 0 ? 0 : decimals), '\0');
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals < 0 ? 0 : decimals);
    if (result.ec != std::errc())
        return formatShortest(value);
    buffer.resize(static_cast<std::size_t>(result.ptr - buffer.data()));
    return buffer;
}

std::string formatShortest(double value) {
    std::array<char, 64> buffer{};
    // The longest shortest form of a double has 24 characters, as "-2.2250738585072014e-308" does,
    // so 64 cannot run out.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::optional<std::int64_t> parseStrictInteger(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    // Also stops a second sign: from_chars would otherwise read the rest of "+-3" as -3.
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    // Parsed with its sign so that the most negative value fits.
    std::string signedDigits = negative ? "-" : "";
    signedDigits.append(digits);
    std::int64_t value = 0;
    const auto result =
        std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
    // Only the range can still fail: 9223372036854775808 is absent, while the same digits with a
    // minus fit.
    if (result.ec != std::errc() || result.ptr != signedDigits.data() + signedDigits.size())
        return std::nullopt;
    return value;
}

std::optional<double> parseCNumber(std::string_view text) {
    // strtod would silently skip leading white space.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) != 0)
        return std::nullopt;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string copy(text);  // strtod needs the terminating NUL
    char* end = nullptr;
    errno = 0;
    const double value = strtod_l(copy.c_str(), &end, cLocale);
    // Trailing text stops strtod early, as does a NUL inside the text.
    if (end != copy.c_str() + copy.size())
        return std::nullopt;
    // ERANGE alone is not enough to refuse: strtod may also set it for a tiny but nonzero result
    // such as 1e-310, which is kept.
    if (errno == ERANGE && (value == 0 || std::isinf(value)))
        return std::nullopt;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> checkedSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return std::nullopt;
    return sum;
}

}  // namespace vantrel::numbers
