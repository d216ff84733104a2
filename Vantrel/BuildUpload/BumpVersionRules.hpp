// Vantrel/BuildUpload/BumpVersionRules.hpp
//
// The bump version sheet's rules, pure functions of what it reads from the version bump: the
// check of the typed version, the platform's unreleased version, the header's context line, the texts
// of a version row and of the footer's progress, and the outcome's notice.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "Core/Stores/PlatformContext.hpp"
#include "Vantrel/Foundation/OperationStatus.hpp"
#include "Vantrel/Session/VersionBumpInterface.hpp"

namespace vantrel::app::BumpVersionRules {

// The typed text without white space and line breaks at either end: what is sent.
std::string trimmedVersion(const std::string& typed);

// Empty when the trimmed text may be sent; otherwise "Enter a version.", "Use semver format (e.g.
// 2.4.3)." (one to three runs of ASCII digits joined by single dots) or "This is the same as the live
// version — bump higher.", the first that applies.
QString validationMessage(const std::string& typed, const std::optional<PlatformContext>& live);

// The first editable context on the selected context's platform; none without a selection.
std::optional<PlatformContext> unreleasedContext(const std::optional<PlatformContext>& selected,
                                                 const std::vector<PlatformContext>& available);

// "<app> · <platform> · creates a new App Store version"; none without a selection.
std::optional<QString> contextLine(const std::string& appName,
                                   const std::optional<PlatformContext>& selected);

// "v2.4.3", or "nothing on the App Store yet" without a context.
QString versionText(const std::optional<PlatformContext>& context);

// While pushing: "<done>/<total> · <message>"; otherwise empty (the spinner stands alone).
QString progressText(const OperationStatus& status);

// The outcome's notice: the message, or "Bump failed. " and the message.
QString outcomeText(const VersionBumpInterface::BumpVersionOutcome& outcome);

}  // namespace vantrel::app::BumpVersionRules
