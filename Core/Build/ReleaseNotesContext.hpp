// Core/Build/ReleaseNotesContext.hpp
//
// What release notes are written from: the app's name and tone, terms kept as written, the previous
// version's texts, and the classified commits in display order (only included ones are used).
//
// Thread-safety: plain value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Core/Build/ClassifiedCommit.hpp"

namespace vantrel {

struct ReleaseNotesContext {
    std::string appName;
    std::string brandVoice;
    std::vector<std::string> protectedTerms;
    std::optional<std::string> previousWhatsNew;
    std::optional<std::string> previousPromotionalText;
    std::vector<ClassifiedCommit> commits;
};

}  // namespace vantrel
