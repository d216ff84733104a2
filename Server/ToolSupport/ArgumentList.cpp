/*
 * Builds argument declarations by value and renders them as the JSON schema a tool publishes. The
 * factories fill in a ToolArgument, the modifiers hand back changed copies, and an ArgumentList
 * gathers the results, checking for repeated names as it is constructed. Rendering goes back and
 * forth between the two types: schema() asks each argument for its property(), and property() asks
 * an array's itemFields for their schema(), so nested objects come out to the depth they were
 * declared.
 */
#include "Server/ToolSupport/ArgumentList.hpp"

#include <set>
#include <stdexcept>

namespace vantrel::mcp {

namespace {

// The initializer is positional, so its order has to follow the member order of ToolArgument. The
// result starts optional, unrestricted and matched exactly.
ToolArgument typed(std::string name, const char* type, std::string description) {
    return ToolArgument{std::move(name), type, std::move(description), false, {}, nullptr, nullptr};
}

}  // namespace

ToolArgument ToolArgument::string(std::string name, std::string description) {
    return typed(std::move(name), "string", std::move(description));
}

ToolArgument ToolArgument::integer(std::string name, std::string description) {
    return typed(std::move(name), "integer", std::move(description));
}

ToolArgument ToolArgument::number(std::string name, std::string description) {
    return typed(std::move(name), "number", std::move(description));
}

ToolArgument ToolArgument::boolean(std::string name, std::string description) {
    return typed(std::move(name), "boolean", std::move(description));
}

// An empty type makes property() leave out "type", which in JSON Schema admits a value of any
// kind.
ToolArgument ToolArgument::any(std::string name, std::string description) {
    return typed(std::move(name), "", std::move(description));
}

ToolArgument ToolArgument::oneOf(std::string name, std::vector<std::string> choices,
                                 std::string description) {
    ToolArgument argument = string(std::move(name), std::move(description));
    argument.choices = std::move(choices);
    return argument;
}

ToolArgument ToolArgument::strings(std::string name, std::string description) {
    return typed(std::move(name), "array", std::move(description));
}

ToolArgument ToolArgument::stringsOf(std::string name, std::vector<std::string> choices,
                                     std::string description) {
    ToolArgument argument = strings(std::move(name), std::move(description));
    argument.choices = std::move(choices);
    return argument;
}

ToolArgument ToolArgument::objects(std::string name, ArgumentList fields, std::string description) {
    ToolArgument argument = strings(std::move(name), std::move(description));
    argument.itemFields = std::make_shared<const ArgumentList>(std::move(fields));
    return argument;
}

ToolArgument ToolArgument::required() const {
    ToolArgument argument = *this;
    argument.isRequired = true;
    return argument;
}

ToolArgument ToolArgument::spelledBy(std::optional<std::string> (*spelling)(std::string_view given)) const {
    ToolArgument argument = *this;
    argument.spelledChoice = spelling;
    return argument;
}

JSON ToolArgument::property() const {
    JSON out = JSON{{"description", description}};
    if (!type.empty())
        out["type"] = type;
    // Choices limit the strings inside an array, not the array itself, so their enum goes under
    // "items": choices "a" and "b" on an array give {"type": "array", "items": {"type": "string",
    // "enum": ["a", "b"]}}.
    JSON* restricted = &out;
    if (type == "array") {
        out["items"] = itemFields ? itemFields->schema() : JSON{{"type", "string"}};
        restricted = &out["items"];
    }
    if (!choices.empty())
        (*restricted)["enum"] = choices;
    return out;
}

ArgumentList::ArgumentList(std::initializer_list<ToolArgument> arguments)
    : ArgumentList(std::vector<ToolArgument>(arguments)) {}

ArgumentList::ArgumentList(std::vector<ToolArgument> arguments) : arguments_(std::move(arguments)) {
    // The views point into the strings of arguments_, not the moved-from parameter, and stay valid
    // because the vector is not changed while the set lives.
    std::set<std::string_view> names;
    for (const auto& argument : arguments_) {
        if (!names.insert(argument.name).second)
            throw std::logic_error("argument '" + argument.name + "' is declared twice");
    }
}

ArgumentList ArgumentList::with(const ArgumentList& more) const {
    std::vector<ToolArgument> all = arguments_;
    all.insert(all.end(), more.arguments_.begin(), more.arguments_.end());
    // The constructor checks the joined names, so a name found in both lists throws here. It
    // leaves the flag false, which is why the flag is set afterwards.
    ArgumentList joined(std::move(all));
    joined.refusesUndeclared_ = refusesUndeclared_ || more.refusesUndeclared_;
    return joined;
}

ArgumentList ArgumentList::refusingUndeclared() const {
    ArgumentList list = *this;
    list.refusesUndeclared_ = true;
    for (auto& argument : list.arguments_) {
        // Item lists are const and shared with the list this one was copied from, so a refusing
        // copy replaces the pointer. The recursion ends at arguments without itemFields.
        if (argument.itemFields)
            argument.itemFields =
                std::make_shared<const ArgumentList>(argument.itemFields->refusingUndeclared());
    }
    return list;
}

// The pointer leads into this list's own storage, so it must not outlive the list.
const ToolArgument* ArgumentList::find(std::string_view name) const {
    for (const auto& argument : arguments_) {
        if (argument.name == name)
            return &argument;
    }
    return nullptr;
}

JSON ArgumentList::schema() const {
    JSON properties = JSON::object();
    std::vector<std::string> required;
    for (const auto& argument : arguments_) {
        properties[argument.name] = argument.property();
        if (argument.isRequired)
            required.push_back(argument.name);
    }
    JSON schema = JSON{{"type", "object"}, {"properties", std::move(properties)}};
    if (!required.empty())
        schema["required"] = required;
    if (refusesUndeclared_)
        schema["additionalProperties"] = false;
    return schema;
}

}  // namespace vantrel::mcp
