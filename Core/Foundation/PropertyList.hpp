// Core/Foundation/PropertyList.hpp
//
// Writes the XML property-list form of a flat dictionary of strings and Booleans, keys in the order
// given; enough for the option files the build tools read. Strings must be valid UTF-8 (TextError).
//
// Thread-safety: free function.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vantrel::plist {

using Value = std::variant<std::string, bool>;
using Dictionary = std::vector<std::pair<std::string, Value>>;

std::string xmlPropertyList(const Dictionary& dictionary);

}  // namespace vantrel::plist
