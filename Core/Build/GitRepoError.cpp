/*
 * Builds the git reader's errors. The named factories are the way in, since the constructor is
 * private, and the message is composed once, at construction.
 */
#include "Core/Build/GitRepoError.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel {

// The body reads detail_, not the parameter, which has been moved from by then. Storing the
// finished text lets what() hand out a pointer that lives as long as the error.
GitRepoError::GitRepoError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {
    switch (kind_) {
        case Kind::notARepository:
            description_ =
                "No git repository found at or above " + detail_ + ". Run `git init` to enable auto-notes.";
            break;
        case Kind::commandFailed:
            // Only the last 500 graphemes are shown; detail() still holds the whole text.
            description_ = "git command failed: " + text::graphemeSuffix(detail_, 500);
            break;
        case Kind::invalidRange:
            description_ =
                "git can't resolve the range '" + detail_ + "' \u2014 the tag or commit may not exist.";
            break;
        case Kind::gitNotFound:
            description_ = "git is not installed (or `xcrun git` failed). Install Xcode command-line tools.";
            break;
    }
}

GitRepoError GitRepoError::notARepository(std::string path) {
    return GitRepoError(Kind::notARepository, std::move(path));
}

GitRepoError GitRepoError::commandFailed(std::string stderrText) {
    return GitRepoError(Kind::commandFailed, std::move(stderrText));
}

GitRepoError GitRepoError::invalidRange(std::string range) {
    return GitRepoError(Kind::invalidRange, std::move(range));
}

GitRepoError GitRepoError::gitNotFound() {
    return GitRepoError(Kind::gitNotFound, {});
}

}  // namespace vantrel
