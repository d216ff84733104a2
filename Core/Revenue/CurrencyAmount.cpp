#include "Core/Revenue/CurrencyAmount.hpp"

#include <unicode/ucurr.h>

#include <array>
#include <cmath>
#include <limits>

#include "Core/Foundation/Numbers.hpp"

namespace vantrel {

namespace {

// A plain decimal text: significand × 10^-fractionDigits.
struct Decimal {
    std::int64_t significand = 0;
    int fractionDigits = 0;
};

// An optional sign, then ASCII digits with at most one full stop among or around them ("1.40", "-.5",
// "3."), the significand within the signed 64-bit range once the fraction's trailing zeros are
// dropped. Anything else (an exponent, a hexadecimal form, too many digits) is absent.
std::optional<Decimal> plainDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    Decimal decimal;
    for (const auto digits : {whole, fraction}) {
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return std::nullopt;
            const int digit = c - '0';
            if (__builtin_mul_overflow(decimal.significand, 10, &decimal.significand) ||
                __builtin_add_overflow(decimal.significand, negative ? -digit : digit, &decimal.significand))
                return std::nullopt;
        }
    }
    decimal.fractionDigits = static_cast<int>(fraction.size());
    return decimal;
}

constexpr int kMaxPower = 18;  // 10^18 is the largest power of ten in the signed 64-bit range

std::int64_t powerOfTen(int exponent) {
    std::int64_t power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// value ÷ divisor, rounded half away from zero.
std::int64_t roundedQuotient(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    const std::int64_t remainder = value % divisor;
    const std::int64_t magnitude = remainder < 0 ? -remainder : remainder;
    if (magnitude >= divisor - magnitude)
        return quotient + (value < 0 ? -1 : 1);
    return quotient;
}

std::optional<std::int64_t> exactProduct(const Decimal& amount, std::int64_t count, int minorDigits) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(amount.significand, count, &product))
        return std::nullopt;
    const int shift = minorDigits - amount.fractionDigits;
    if (shift >= 0) {  // at most the currency's digits, which minorDigitsOf keeps within 10^18
        std::int64_t scaled = 0;
        if (__builtin_mul_overflow(product, powerOfTen(shift), &scaled))
            return std::nullopt;
        return scaled;
    }
    // Finer than the currency's digits: beyond 10^18 every product rounds to nothing.
    if (-shift > kMaxPower)
        return 0;
    return roundedQuotient(product, powerOfTen(-shift));
}

// The product through doubles, for the forms strtod reads that are no plain decimal.
std::optional<std::int64_t> approximateProduct(double amount, std::int64_t count, int minorDigits) {
    const double scaled = amount * static_cast<double>(count) * std::pow(10.0, minorDigits);
    const double limit = std::ldexp(1.0, 63);
    if (!std::isfinite(scaled) || !(std::fabs(scaled) < limit))
        return std::nullopt;
    return static_cast<std::int64_t>(std::llround(scaled));
}

}  // namespace

int CurrencyAmount::minorDigitsOf(std::string_view currencyCode) {
    if (currencyCode.size() != 3)
        return 2;
    std::array<UChar, 4> code{};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto c = static_cast<unsigned char>(currencyCode[i]);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return 2;
        code[i] = static_cast<UChar>(c);
    }
    UErrorCode status = U_ZERO_ERROR;
    const int32_t digits = ucurr_getDefaultFractionDigits(code.data(), &status);
    if (U_FAILURE(status) || digits < 0 || digits > kMaxPower)
        return 2;
    return digits;
}

std::optional<std::int64_t> CurrencyAmount::product(std::string_view amount, std::int64_t count,
                                                    int minorDigits) {
    if (const auto decimal = plainDecimal(amount)) {
        if (auto exact = exactProduct(*decimal, count, minorDigits))
            return exact;
    }
    if (const auto number = numbers::parseCNumber(amount))
        return approximateProduct(*number, count, minorDigits);
    return std::nullopt;
}

double CurrencyAmount::value() const {
    // Both operands are exact below 2^53, so the quotient is the double nearest the decimal amount.
    return static_cast<double>(minorUnits) / std::pow(10.0, minorDigits);
}

}  // namespace vantrel
