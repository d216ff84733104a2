// Core/Build/ReleaseNotesError.hpp
//
// The release-notes generator's own error: an unreadable reply (its first 500 characters shown), a
// text over budget (for callers that refuse one), or no commit to write about.
//
// Thread-safety: immutable value.
#pragma once

#include <exception>
#include <string>

namespace vantrel {

class ReleaseNotesError : public std::exception {
public:
    enum class Kind { modelReturnedInvalidJSON, lengthBudgetExhausted, noUserRelevantCommits };

    static ReleaseNotesError modelReturnedInvalidJSON(std::string raw);
    static ReleaseNotesError lengthBudgetExhausted(std::string field);
    static ReleaseNotesError noUserRelevantCommits();

    Kind kind() const noexcept { return kind_; }
    // The raw reply or the field name; empty for noUserRelevantCommits.
    const std::string& detail() const noexcept { return detail_; }

    std::string errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    ReleaseNotesError(Kind kind, std::string detail);

    Kind kind_;
    std::string detail_;
    std::string description_;
};

}  // namespace vantrel
