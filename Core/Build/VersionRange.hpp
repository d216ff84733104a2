// Core/Build/VersionRange.hpp
//
// The commits a release covers, as git revisions, and how the start was chosen. An empty `from`
// means the whole history up to `to`.
//
// Thread-safety: plain value.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

struct VersionRange {
    enum class Source { priorVersionTag, mostRecentTag, headOnly };

    std::string from;
    std::string to = "HEAD";
    Source source = Source::headOnly;

    // "from..to" for git log; `to` alone when the range starts at the first commit.
    std::string rangeArgument() const { return from.empty() ? to : from + ".." + to; }

    friend bool operator==(const VersionRange&, const VersionRange&) = default;
};

std::string_view rawValue(VersionRange::Source source);

}  // namespace vantrel
