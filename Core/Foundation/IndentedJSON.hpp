// Core/Foundation/IndentedJSON.hpp
//
// prettyJSON's layout (sorted keys, one member or element a line) with an indent per level and a
// member separator of the caller's, for rewriting a file in the form it was found in: `"key": value`
// takes ": ". Defined with the other writers in JSON.cpp. Throws JSONEncodeError as they do.
//
// Thread-safety: values only; no shared state.
#pragma once

#include <string>
#include <string_view>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {

std::string indentedJSON(const JSON& value, std::string_view indent, std::string_view colon,
                         bool escapeSlashes = true);

}  // namespace vantrel
