// tests/support/StandInProgram.hpp
//
// What the stand-in service programs share: reading their world from a JSON file, and answering one
// JSON command per line of standard input with one reply line on standard output until the input
// ends (a command that throws answers {"error": <its text>}). Header-only.
//
// Errors: readWorld throws when the file cannot be read or is not JSON.
//
// Thread-safety: the main thread of a program.
#pragma once

#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/JSON.hpp"

namespace vantrel::testing {

inline JSON readWorld(const char* path) {
    const auto text = files::readFileIfExists(path);
    if (!text)
        throw std::runtime_error(std::string("cannot read ") + path);
    return JSON::parse(*text);
}

inline void answerCommands(const std::function<JSON(const JSON&)>& run) {
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty())
            continue;
        JSON reply;
        try {
            reply = run(JSON::parse(line));
        } catch (const std::exception& error) {
            reply = JSON{{"error", error.what()}};
        }
        std::cout << reply.dump() << std::endl;
    }
}

}  // namespace vantrel::testing
