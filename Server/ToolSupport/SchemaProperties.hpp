// Server/ToolSupport/SchemaProperties.hpp
//
// The pieces the tools' input schemas are built from, so every descriptor writes them the same way:
// a typed property with its one-line description, a list of strings, a string out of a fixed set, and
// the object schema itself ("required" left out when nothing is required).
//
// Thread-safety: free functions without state.
#pragma once

#include <string>
#include <vector>

#include "Core/Foundation/JSON.hpp"

namespace vantrel::mcp {

JSON property(const char* type, const char* description);
JSON stringArrayProperty(const char* description);
JSON enumProperty(const std::vector<std::string>& values, const char* description);
JSON objectSchema(JSON properties, const std::vector<std::string>& required);

}  // namespace vantrel::mcp
