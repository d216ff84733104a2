/*
 * Derives a commit's trimmed subject, leaving the stored one unchanged.
 */
#include "Core/Build/GitCommit.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel {

std::string GitCommit::oneLine() const {
    return text::trimmedWhiteSpace(subject);
}

}  // namespace vantrel
