/*
 * Reduces loosely written version text to three numbers, or to none. parse strips prefix and
 * suffix, splits at the dots and lets readPiece judge each part; refused parts are skipped, and
 * the count of numbers left decides the result.
 */
#include "Core/Build/SemverNormaliser.hpp"

#include <charconv>
#include <string>
#include <vector>

#include "Core/Foundation/Text.hpp"

namespace vantrel {
namespace {

std::optional<std::int64_t> readPiece(std::string_view piece) {
    if (!piece.empty() && piece.front() == '+')
        piece.remove_prefix(1);
    // Keeps a minus sign out, which from_chars alone would accept for a signed type.
    if (piece.empty() || piece.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc{} || end != piece.data() + piece.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<SemverTriple> SemverNormaliser::parse(std::string_view input) {
    std::string trimmed = text::trimmedWhiteSpace(input);
    // rest and its pieces are views into trimmed, which must stay alive and unchanged through the
    // loop.
    std::string_view rest = trimmed;
    if (!rest.empty() && (rest.front() == 'v' || rest.front() == 'V'))
        rest.remove_prefix(1);
    // Without a dash, find gives npos and substr keeps everything. "v2.10-rc.1" becomes "2.10"
    // here and ends as 2.10.0.
    rest = rest.substr(0, rest.find('-'));
    std::vector<std::int64_t> numbers;
    while (!rest.empty()) {
        const auto dot = rest.find('.');
        const auto piece = rest.substr(0, dot);
        rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
        if (piece.empty())
            continue;
        if (const auto number = readPiece(piece))
            numbers.push_back(*number);
    }
    switch (numbers.size()) {
        case 1:
            return SemverTriple{numbers[0], 0, 0};
        case 2:
            return SemverTriple{numbers[0], numbers[1], 0};
        case 3:
            return SemverTriple{numbers[0], numbers[1], numbers[2]};
        default:
            return std::nullopt;
    }
}

}  // namespace vantrel
