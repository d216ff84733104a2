// Server/ToolSupport/ArgumentList.hpp
//
// The arguments a tool declares, once: each with its name, JSON type, one-line description, whether it
// is required and, where the schema has them, the values it may take. The tool's input schema is made
// from the list, and its arguments are read through it (ToolArguments), so the two cannot drift apart.
// An array argument holds strings, or objects whose fields are a list of their own.
//
// The list of a tool that changes App Store Connect or local files refuses undeclared arguments, in
// the fields of its array items too: its schema says "additionalProperties": false, and ToolArguments
// throws, before the tool acts, on a member it does not declare, a declared one of another JSON type
// and a text outside its choices. Other lists leave extra members unread.
//
// Errors: a list that names one argument twice throws std::logic_error, a programming error.
//
// Thread-safety: immutable values; tools keep theirs in function-local statics.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Foundation/JSON.hpp"

namespace vantrel::mcp {

class ArgumentList;

struct ToolArgument {
    std::string name;
    std::string type;  // the JSON type; empty for a value of any type
    std::string description;
    bool isRequired = false;
    std::vector<std::string> choices;                // the values a string, or an array's strings, may take
    std::shared_ptr<const ArgumentList> itemFields;  // an array of objects: the fields of each
    // Maps a given text to the choice it spells, or to absent; null: choices are matched exactly.
    std::optional<std::string> (*spelledChoice)(std::string_view given) = nullptr;

    static ToolArgument string(std::string name, std::string description);
    static ToolArgument integer(std::string name, std::string description);
    static ToolArgument number(std::string name, std::string description);
    static ToolArgument boolean(std::string name, std::string description);
    static ToolArgument any(std::string name, std::string description);
    static ToolArgument oneOf(std::string name, std::vector<std::string> choices, std::string description);
    static ToolArgument strings(std::string name, std::string description);
    static ToolArgument stringsOf(std::string name, std::vector<std::string> choices,
                                  std::string description);
    static ToolArgument objects(std::string name, ArgumentList fields, std::string description);

    // The same argument, required.
    ToolArgument required() const;
    // The same argument, its choices matched through `spelling`.
    ToolArgument spelledBy(std::optional<std::string> (*spelling)(std::string_view given)) const;

    // Its property in the input schema.
    JSON property() const;
};

class ArgumentList {
public:
    ArgumentList() = default;  // a tool without arguments
    ArgumentList(std::initializer_list<ToolArgument> arguments);
    explicit ArgumentList(std::vector<ToolArgument> arguments);

    // This list followed by `more`; it refuses undeclared arguments when either does.
    ArgumentList with(const ArgumentList& more) const;
    // The same list, refusing undeclared arguments, and so do the lists of its array items.
    ArgumentList refusingUndeclared() const;
    bool refusesUndeclared() const noexcept { return refusesUndeclared_; }

    const std::vector<ToolArgument>& arguments() const noexcept { return arguments_; }
    const ToolArgument* find(std::string_view name) const;

    // The object schema: every argument's property, "required" naming the required ones in list
    // order (left out when there are none), and "additionalProperties": false when it refuses
    // undeclared arguments.
    JSON schema() const;

private:
    std::vector<ToolArgument> arguments_;
    bool refusesUndeclared_ = false;
};

}  // namespace vantrel::mcp
