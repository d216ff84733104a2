#include "Core/Build/VersionRange.hpp"

namespace vantrel {

std::string_view rawValue(VersionRange::Source source) {
    switch (source) {
        case VersionRange::Source::priorVersionTag:
            return "priorVersionTag";
        case VersionRange::Source::mostRecentTag:
            return "mostRecentTag";
        case VersionRange::Source::headOnly:
            return "headOnly";
    }
    return "headOnly";
}

}  // namespace vantrel
