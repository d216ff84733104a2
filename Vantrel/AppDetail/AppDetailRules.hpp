// Vantrel/AppDetail/AppDetailRules.hpp
//
// The app screen's rules that are pure functions of the metadata controller's state: the editable
// context that Release, the build sheet and the TestFlight sheet work on, Release's label and tooltip,
// whether "Translate Missing" has something to do, the last pull's chip, the platform symbol, the
// question before a pull replaces local edits, and the status line of the Metadata tab. The state pill
// is in Metadata/ContextPill, which the version-bump sheet shows too.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "Core/Metadata/MetadataSnapshot.hpp"
#include "Core/Metadata/MetadataStore.hpp"
#include "Core/Stores/PlatformContext.hpp"
#include "Vantrel/Foundation/OperationStatus.hpp"

namespace vantrel::app::AppDetailRules {

// The first editable context on the selected context's platform; else the first editable one.
std::optional<PlatformContext> editableContext(const std::vector<PlatformContext>& available,
                                               const std::optional<PlatformContext>& selected);

// "Release", or "Release v2.4.0" when the editable context has a version.
QString releaseLabel(const std::optional<PlatformContext>& editable);

QString releaseHelpText(const std::optional<PlatformContext>& editable,
                        const std::vector<PlatformContext>& available,
                        const std::optional<PlatformContext>& selected);

// Some locale other than the source lacks one of description, promotional text, release notes or
// keywords (not pulled or empty). Name and subtitle are not looked at.
bool targetLocaleLacksTranslation(const MetadataSnapshot& snapshot, const std::string& sourceLocale);

// "3 locales · 1 field": the locales the folder holds now and their fields with text, so a locale
// added after the pull counts at once.
QString lastPullChipText(const MetadataSnapshot& snapshot);

// The platform's symbol name ("iphone", "macbook", "appletv", "visionpro").
QString platformSymbol(ASCPlatform platform);

// "Replace 2 unpushed local edits?": short enough for a window's title; the message says with what.
QString pullReplacesEditsQuestion(std::size_t count);

// Busy: its message with the percentage when known; completed: its message; failed: "Failed: " and
// the description; idle: nothing.
QString statusLine(const OperationStatus& status);

}  // namespace vantrel::app::AppDetailRules
