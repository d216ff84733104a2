// Core/Build/ReleaseNotesDraft.hpp
//
// The two texts written for a release, with their lengths in user-perceived characters.
//
// Thread-safety: plain value.
#pragma once

#include <cstddef>
#include <string>

#include "Core/Foundation/Text.hpp"

namespace vantrel {

struct ReleaseNotesDraft {
    std::string whatsNew;
    std::string promotionalText;

    std::size_t whatsNewCharCount() const { return text::graphemeCount(whatsNew); }
    std::size_t promotionalTextCharCount() const { return text::graphemeCount(promotionalText); }

    friend bool operator==(const ReleaseNotesDraft&, const ReleaseNotesDraft&) = default;
};

}  // namespace vantrel
