// Core/Records/RecordSupport.hpp
//
// Helpers shared by the record families. Memberwise equality of the answer records, in which text compares by
// canonical equivalence (a composed and a decomposed "é" are the same text), an absent value equals only an
// absent value, and lists compare element by element in order.
//
// Thread-safety: free functions without shared state.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "Core/Foundation/Text.hpp"

namespace vantrel::records {

// Replaces every "_" with a space, then gives every word (a run of characters between the ASCII
// `delimiters`) an upper-case first character and lower-case rest; the delimiters stay as they are.
std::string capitalizedWords(std::string_view state, std::string_view delimiters);

inline bool sameValue(const std::string& a, const std::string& b) {
    return text::canonicallyEqual(a, b);
}
template <class T>
bool sameValue(const T& a, const T& b);
template <class T>
bool sameValue(const std::optional<T>& a, const std::optional<T>& b);
template <class T>
bool sameValue(const std::vector<T>& a, const std::vector<T>& b);

template <class T>
bool sameValue(const T& a, const T& b) {
    return a == b;
}

template <class T>
bool sameValue(const std::optional<T>& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || sameValue(*a, *b);
}

template <class T>
bool sameValue(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameValue(a[i], b[i]))
            return false;
    }
    return true;
}

// Compares two tuples of references (from a record's fields()) member by member.
template <class... Members>
bool sameFields(const std::tuple<const Members&...>& a, const std::tuple<const Members&...>& b) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (sameValue(std::get<I>(a), std::get<I>(b)) && ...);
    }
    (std::index_sequence_for<Members...>{});
}

}  // namespace vantrel::records
