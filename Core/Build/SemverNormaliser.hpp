// Core/Build/SemverNormaliser.hpp
//
// Reads a version number out of a tag name or version text: an optional leading "v", a pre-release
// suffix after "-" ignored, one to three numeric parts ("V2" is 2.0.0, "1.x.3" is 1.3.0); anything
// else, or more than three parts, is no version.
//
// Thread-safety: pure function.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

namespace vantrel {

using SemverTriple = std::tuple<std::int64_t, std::int64_t, std::int64_t>;

struct SemverNormaliser {
    static std::optional<SemverTriple> parse(std::string_view text);
};

}  // namespace vantrel
