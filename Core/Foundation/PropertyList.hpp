// Core/Foundation/PropertyList.hpp
//
// Writes the XML property-list form of a flat dictionary of strings and Booleans, keys in the order
// given; enough for the option files the build tools read. Strings must be valid UTF-8 (TextError).
// Reads one string out of a property list the build tools wrote (XML or binary, through libplist).
//
// Thread-safety: free functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vantrel::plist {

using Value = std::variant<std::string, bool>;
using Dictionary = std::vector<std::pair<std::string, Value>>;

std::string xmlPropertyList(const Dictionary& dictionary);

// The string reached from the top dictionary through `keys`, one dictionary level each; absent when
// the text is no property list or the path ends anywhere but at a string.
std::optional<std::string> stringAt(std::string_view document, const std::vector<std::string>& keys);

}  // namespace vantrel::plist
