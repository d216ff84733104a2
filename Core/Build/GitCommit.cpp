#include "Build/GitCommit.hpp"

#include "Foundation/Text.hpp"

namespace vantrel {

std::string GitCommit::oneLine() const {
    return text::trimmedWhiteSpace(subject);
}

}  // namespace vantrel
