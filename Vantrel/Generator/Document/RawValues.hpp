// Vantrel/Generator/Document/RawValues.hpp
//
// The raw values of one enumeration of the design model, in the order its lists show the cases: the
// case by its stored text and back, and the reading of a stored text, where any other text is a
// corrupted document (JSONDecodeError naming the member's path).
//
// Thread-safety: constant tables.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Core/Foundation/JSON.hpp"

namespace vantrel::app {

template <class Enum, std::size_t Count>
struct RawValues {
    std::array<std::pair<Enum, std::string_view>, Count> entries;

    std::string_view raw(Enum value) const {
        for (const auto& [candidate, text] : entries)
            if (candidate == value)
                return text;
        return {};
    }

    std::optional<Enum> parse(std::string_view text) const {
        for (const auto& [candidate, raw] : entries)
            if (raw == text)
                return candidate;
        return std::nullopt;
    }

    std::array<Enum, Count> all() const {
        std::array<Enum, Count> values{};
        for (std::size_t i = 0; i < Count; ++i)
            values[i] = entries[i].first;
        return values;
    }

    Enum read(const JSONReader& reader) const {
        const std::string text = reader.string();
        if (auto value = parse(text))
            return *value;
        reader.fail("data corrupted: \"" + text + "\" is not a known value");
    }
};

}  // namespace vantrel::app
