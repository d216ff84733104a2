// Core/Build/BuildOutcome.hpp
//
// A summary of one build run that callers fill; the pipeline neither takes nor returns it.
//
// Thread-safety: plain value.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantrel {

struct BuildOutcome {
    std::optional<std::filesystem::path> archiveURL;
    std::optional<std::filesystem::path> ipaURL;
    bool success = false;
    std::optional<std::string> errorMessage;
    double durationSeconds = 0;
    friend bool operator==(const BuildOutcome&, const BuildOutcome&) = default;
};

}  // namespace vantrel
