/*
 * Gives each stage its lower-case word, which BuildError capitalises to open its failure sentence.
 */
#include "Core/Build/BuildStage.hpp"

namespace vantrel {

std::string_view rawValue(BuildStage stage) {
    switch (stage) {
        case BuildStage::preflight:
            return "preflight";
        case BuildStage::archiving:
            return "archiving";
        case BuildStage::exporting:
            return "exporting";
        case BuildStage::uploading:
            return "uploading";
        case BuildStage::attaching:
            return "attaching";
    }
    // Reached just for a value outside the enumeration; the listed stages return above.
    return "preflight";
}

}  // namespace vantrel
