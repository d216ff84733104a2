/*
 * Maps three switches to fields of an app's build configurations and supplies their texts. load()
 * copies the stored fields into an array that the getters read, so the view does not go to the
 * store for each switch. set() updates that array, writes the field platform by platform, and
 * reloads the array if a write failed.
 */
#include "Vantrel/Settings/BuildAutomationSettings.hpp"

namespace vantrel::app {

QString BuildAutomationSettings::title(Switch which) {
    switch (which) {
        case Switch::declareEncryptionExempt:
            return QStringLiteral("Auto-declare encryption-exempt");
        case Switch::attachBuildToVersion:
            return QStringLiteral("Auto-attach build to App Store version");
        case Switch::incrementBuildNumber:
            return QStringLiteral("Auto-increment build number before archive");
    }
    // Reached only by a value outside the enum; without a default case the compiler can warn when
    // a new switch has no text.
    return {};
}

QString BuildAutomationSettings::help(Switch which) {
    switch (which) {
        case Switch::declareEncryptionExempt:
            return QStringLiteral(
                "After upload, Vantrel PATCHes the build's usesNonExemptEncryption: false flag so "
                "TestFlight doesn't show “Missing Compliance”.");
        case Switch::attachBuildToVersion:
            return QStringLiteral(
                "Once a build reaches VALID, Vantrel attaches it to the editable AppStoreVersion so "
                "Submit-for-Review works end-to-end without bouncing to ASC web UI.");
        case Switch::incrementBuildNumber:
            return QStringLiteral(
                "Before each Build & Upload, Vantrel runs agvtool next-version -all so the produced build "
                "has a CFBundleVersion strictly greater than the last upload — saves you from \"build number "
                "already used\" rejections from ASC.");
    }
    return {};
}

QString BuildAutomationSettings::noticeText() {
    return QStringLiteral(
        "With auto-fixes off, you'll need to set the export-compliance answer and attach the build to the "
        "version manually in App Store Connect web UI.");
}

BuildAutomationSettings::BuildAutomationSettings(BuildConfigStore store, std::string bundleId)
    : store_(std::move(store)), bundleId_(std::move(bundleId)) {}

// Returning a reference lets load() read and set() write through one mapping. The last case leaves
// the switch for the final return, since a reference needs a field to refer to on every path.
bool& BuildAutomationSettings::field(BuildConfig& config, Switch which) {
    switch (which) {
        case Switch::declareEncryptionExempt:
            return config.autoDeclareEncryptionExempt;
        case Switch::attachBuildToVersion:
            return config.autoAttachBuildToVersion;
        case Switch::incrementBuildNumber:
            break;
    }
    return config.autoIncrementBuildNumber;
}

void BuildAutomationSettings::load() {
    BuildConfig shown = store_.load(bundleId_);
    // The enum value is the array index, so the enumerators must stay 0 to 2 while the array holds
    // three.
    for (const Switch which : allSwitches)
        values_[static_cast<std::size_t>(which)] = field(shown, which);
}

void BuildAutomationSettings::set(Switch which, bool on) {
    values_[static_cast<std::size_t>(which)] = on;
    auto platforms = store_.storedPlatforms(bundleId_);
    if (platforms.empty())
        platforms.push_back(TargetPlatform::iOS);
    std::optional<QString> failure;
    // Each platform's configuration is loaded separately and only this field changed, so
    // differences between platforms survive. A failure does not end the loop: the remaining
    // platforms are still written, and the first message is the one kept.
    for (const TargetPlatform platform : platforms) {
        BuildConfig config = store_.load(bundleId_, platform);
        field(config, which) = on;
        if (auto error = store_.save(config, bundleId_, platform); error && !failure)
            failure = std::move(error);
    }
    error_ = failure;
    errorSwitch_ = failure ? std::optional(which) : std::nullopt;
    if (failure)
        load();
}

bool BuildAutomationSettings::showsNotice() const {
    // One switch off is enough: on, off, on returns true at the second value.
    for (const bool on : values_)
        if (!on)
            return true;
    return false;
}

}  // namespace vantrel::app
