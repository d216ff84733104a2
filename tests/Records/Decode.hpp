// tests/Records/Decode.hpp
//
// Decodes a JSON text as T through the strict reader, as the request core does, and names the path of
// a decoding failure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Core/Foundation/JSON.hpp"

namespace vantrel::testing {

template <class T>
T decode(std::string_view text) {
    const JSON json = parseJSON(text);
    return JSONReader(json).as<T>();
}

// The path of the member that fails T's decoding, or absent when the text decodes.
template <class T>
std::optional<std::string> failingPath(std::string_view text) {
    try {
        (void)decode<T>(text);
    } catch (const JSONDecodeError& error) {
        return error.path();
    }
    return std::nullopt;
}

}  // namespace vantrel::testing
