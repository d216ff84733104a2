/*
 * Turns a pipeline failure into an exception value. The factories choose the kind and fill the
 * fields it does not use with a fixed stage and zeros. The private constructor then builds the
 * text once, so what() can return a pointer into the object itself without allocating.
 */
#include "Core/Build/BuildError.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel {

BuildError::BuildError(Kind kind, std::string detail, BuildStage stage, std::int32_t exitCode,
                       std::int32_t signal)
    : kind_(kind), detail_(std::move(detail)), stage_(stage), exitCode_(exitCode), signal_(signal) {
    switch (kind_) {
        case Kind::toolMissing:
            // The parameter was moved into the member by the initialiser list, so the body must
            // read detail_, not detail.
            description_ = detail_;
            break;
        case Kind::invalidScheme:
            description_ = "The scheme \"" + detail_ +
                           "\" cannot name the archive and export files: it must be one plain file name "
                           "(no \"/\", not \".\" or \"..\").";
            break;
        case Kind::commandFailed: {
            auto stageName = std::string(rawValue(stage_));
            // ASCII arithmetic: 'u' - 'a' + 'A' is 'U', so "uploading" becomes "Uploading". This
            // needs rawValue to give a non-empty word starting with a lower-case letter.
            stageName[0] = static_cast<char>(stageName[0] - 'a' + 'A');
            // Shortens just the shown text; detail_ keeps the whole tail for tail() and
            // comparison.
            description_ =
                failureSentence(stageName, exitCode_, signal_) + "\n" + text::graphemeSuffix(detail_, 2000);
            break;
        }
    }
}

BuildError BuildError::toolMissing(std::string message) {
    return BuildError(Kind::toolMissing, std::move(message), BuildStage::preflight, 0, 0);
}

BuildError BuildError::invalidScheme(std::string scheme) {
    return BuildError(Kind::invalidScheme, std::move(scheme), BuildStage::archiving, 0, 0);
}

BuildError BuildError::commandFailed(BuildStage stage, std::int32_t exitCode, std::string tail) {
    return BuildError(Kind::commandFailed, std::move(tail), stage, exitCode, 0);
}

BuildError BuildError::commandFailed(BuildStage stage, const ProcessRunner::Result& result,
                                     std::string tail) {
    return BuildError(Kind::commandFailed, std::move(tail), stage, result.exitCode, result.terminationSignal);
}

}  // namespace vantrel
