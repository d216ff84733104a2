// Vantrel/Generator/MultiLocaleStatus.hpp
//
// Progress and outcome of a slide's render into every locale and of its export of all locales: idle
// before the first, running with a message and counts, completed with a message (and the folder an
// export wrote), partial when it ended with part of what was asked undone (its message says what, and
// an export keeps the folder it wrote into), or failed with a message. Equal by case and every value.
//
// Thread-safety: values.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantrel::app {

struct MultiLocaleStatus {
    enum class State { idle, running, completed, partial, failed };

    State state = State::idle;
    std::string message;
    int completed = 0;                                     // running
    int total = 0;                                         // running
    std::optional<std::filesystem::path> outputDirectory;  // completed, partial

    static MultiLocaleStatus idle() { return {}; }
    static MultiLocaleStatus running(std::string message, int completed, int total) {
        return {State::running, std::move(message), completed, total, std::nullopt};
    }
    static MultiLocaleStatus done(std::string message, std::optional<std::filesystem::path> outputDirectory) {
        return {State::completed, std::move(message), 0, 0, std::move(outputDirectory)};
    }
    static MultiLocaleStatus partial(std::string message,
                                     std::optional<std::filesystem::path> outputDirectory) {
        return {State::partial, std::move(message), 0, 0, std::move(outputDirectory)};
    }
    static MultiLocaleStatus failed(std::string message) {
        return {State::failed, std::move(message), 0, 0, {}};
    }

    bool isRunning() const { return state == State::running; }

    friend bool operator==(const MultiLocaleStatus&, const MultiLocaleStatus&) = default;
};

}  // namespace vantrel::app
