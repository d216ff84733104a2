#include "Foundation/Numbers.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace vantrel::numbers {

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
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace vantrel::numbers
