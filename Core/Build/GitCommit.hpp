// Core/Build/GitCommit.hpp
//
// One commit as read from git's log: full and short hash, author date, subject and body.
//
// Thread-safety: plain value.
#pragma once

#include <string>

#include "Core/Foundation/Time.hpp"

namespace vantrel {

struct GitCommit {
    std::string sha;
    std::string shortSha;
    TimePoint authorDate;
    std::string subject;
    std::string body;

    const std::string& id() const { return sha; }
    // The subject without white space at either end.
    std::string oneLine() const;

    friend bool operator==(const GitCommit&, const GitCommit&) = default;
};

}  // namespace vantrel
