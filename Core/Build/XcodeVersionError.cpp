#include "Core/Build/XcodeVersionError.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel {

XcodeVersionError::XcodeVersionError(Kind kind, std::string detail, std::optional<std::string> got)
    : kind_(kind), detail_(std::move(detail)), got_(std::move(got)) {
    switch (kind_) {
        case Kind::projectNotFound:
            description_ = "Xcode project not found at " + detail_ + ".";
            break;
        case Kind::agvtoolNotApplicable:
            description_ =
                "Apple Generic Versioning isn't configured for this project: " + detail_ +
                ". In Xcode \u2192 Targets \u2192 Build Settings, set the Versioning System to \"Apple "
                "Generic\" so Vantrel can manage version + build number for you.";
            break;
        case Kind::agvtoolFailed:
            description_ = "agvtool failed: " + text::graphemeSuffix(detail_, 500);
            break;
        case Kind::readVerificationFailed:
            description_ = "After update, project still reports " + got_.value_or("nothing") +
                           " instead of " + detail_ +
                           ". The project file may have multiple targets with mismatched settings.";
            break;
    }
}

XcodeVersionError XcodeVersionError::projectNotFound(std::string path) {
    return XcodeVersionError(Kind::projectNotFound, std::move(path), std::nullopt);
}

XcodeVersionError XcodeVersionError::agvtoolNotApplicable(std::string reason) {
    return XcodeVersionError(Kind::agvtoolNotApplicable, std::move(reason), std::nullopt);
}

XcodeVersionError XcodeVersionError::agvtoolFailed(std::string stderrText) {
    return XcodeVersionError(Kind::agvtoolFailed, std::move(stderrText), std::nullopt);
}

XcodeVersionError XcodeVersionError::readVerificationFailed(std::string expected,
                                                            std::optional<std::string> got) {
    return XcodeVersionError(Kind::readVerificationFailed, std::move(expected), std::move(got));
}

}  // namespace vantrel
