// Vantrel/Settings/BuildAutomationSettings.hpp
//
// The three switches of an app's build automation in its Settings tab: declare the uploaded build free
// of non-exempt encryption, attach the valid build to the editable version, raise the build number
// before archiving. They are fields of the app's stored build configurations (keyed by bundle id):
// shown from the first stored platform (iOS before macOS, iOS when none is stored), and a change is
// written to every stored platform, or creates the iOS configuration when none is stored. Every other
// field keeps its stored value.
//
// A save whose mirror write failed keeps its message for the switch that was changed, and the
// switches show what is stored again.
//
// Thread-safety: GUI thread only (BuildConfigStore).
#pragma once

#include <array>
#include <optional>
#include <string>

#include <QString>

#include "Vantrel/BuildUpload/BuildConfigStore.hpp"

namespace vantrel::app {

class BuildAutomationSettings {
public:
    enum class Switch { declareEncryptionExempt, attachBuildToVersion, incrementBuildNumber };
    static constexpr std::array<Switch, 3> allSwitches = {
        Switch::declareEncryptionExempt, Switch::attachBuildToVersion, Switch::incrementBuildNumber};

    static QString title(Switch which);
    static QString help(Switch which);
    static QString noticeText();

    BuildAutomationSettings(BuildConfigStore store, std::string bundleId);

    // Reads the switches from the store; all on until then.
    void load();
    bool isOn(Switch which) const { return values_[static_cast<std::size_t>(which)]; }
    void set(Switch which, bool on);
    // While any switch is off.
    bool showsNotice() const;

    // The last failed save's message and its switch; absent after a success.
    const std::optional<QString>& error() const { return error_; }
    std::optional<Switch> errorSwitch() const { return errorSwitch_; }

private:
    static bool& field(BuildConfig& config, Switch which);

    BuildConfigStore store_;
    std::string bundleId_;
    std::array<bool, 3> values_{true, true, true};
    std::optional<QString> error_;
    std::optional<Switch> errorSwitch_;
};

}  // namespace vantrel::app
