// Vantrel/BuildUpload/ComplianceSwitch.hpp
//
// The reader of an app's export-compliance switch that the submissions are handed: the stored build
// configuration's autoDeclareEncryptionExempt for the bundle id and platform. A platform without a
// build configuration (tvOS, visionOS) and an app without a stored one read as on, the default.
//
// Thread-safety: GUI thread only (AppSettings); `settings` must outlive the reader.
#pragma once

#include "Vantrel/Release/ExportCompliance.hpp"

namespace vantrel::app {

class AppSettings;

ExportCompliance::Switch complianceSwitch(AppSettings& settings);

}  // namespace vantrel::app
