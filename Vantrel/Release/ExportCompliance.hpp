// Vantrel/Release/ExportCompliance.hpp
//
// Whether a submission declares a build's export compliance (usesNonExemptEncryption=false) by itself:
// the app's "Auto-declare encryption-exempt" switch of its Build & upload settings, read on the GUI
// thread before the work starts. The switch lives in the build configuration store, which this area
// cannot see, so the program hands the reader in; without one, and for an app without a configuration,
// the switch counts as on. With it off a submission sends no PATCH and reports notDeclaredLine.
//
// Thread-safety: the reader is called on the GUI thread; the text is a constant.
#pragma once

#include <functional>
#include <string>

#include "Core/Records/ASCPlatform.hpp"

namespace vantrel::app::ExportCompliance {

// The report line of a build left undeclared because the switch is off.
inline constexpr const char* notDeclaredLine =
    "ℹ Export compliance not declared: automatic declaration is off in this app's Build & upload settings "
    "— answer it on the build in App Store Connect.";

// The app's switch for its bundle id and platform.
using Switch = std::function<bool(const std::string& bundleId, ASCPlatform platform)>;

// The switch's answer, on when there is no reader.
bool declaresAutomatically(const Switch& reader, const std::string& bundleId, ASCPlatform platform);

}  // namespace vantrel::app::ExportCompliance
