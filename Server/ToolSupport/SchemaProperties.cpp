/*
 * Builds JSON Schema fragments as plain JSON values; the property builders' results go under their
 * names into the object that objectSchema wraps.
 */
#include "Server/ToolSupport/SchemaProperties.hpp"

namespace vantrel::mcp {

JSON property(const char* type, const char* description) {
    return JSON{{"type", type}, {"description", description}};
}

JSON stringArrayProperty(const char* description) {
    return JSON{{"type", "array"}, {"items", JSON{{"type", "string"}}}, {"description", description}};
}

JSON enumProperty(const std::vector<std::string>& values, const char* description) {
    return JSON{{"type", "string"}, {"enum", values}, {"description", description}};
}

// Takes the properties by value and moves them in, so a caller can pass a temporary without a
// copy.
JSON objectSchema(JSON properties, const std::vector<std::string>& required) {
    JSON schema = JSON{{"type", "object"}, {"properties", std::move(properties)}};
    if (!required.empty())
        schema["required"] = required;
    return schema;
}

}  // namespace vantrel::mcp
