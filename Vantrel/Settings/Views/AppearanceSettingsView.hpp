// Vantrel/Settings/Views/AppearanceSettingsView.hpp
//
// The appearance pane: one segmented choice of System, Light and Dark over the stored preference
// "appearancePreference". A stored value that names none of them shows System and stays stored until
// a segment is chosen; choosing one stores it at once and the application redraws in it.
//
// Thread-safety: GUI thread only.
#pragma once

#include <array>

#include <QWidget>

#include "Vantrel/Appearance/AppearancePreference.hpp"
#include "Vantrel/Appearance/AppearanceSettings.hpp"

class QToolButton;

namespace vantrel::app {

class AppearanceSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceSettingsView(AppearanceSettings& settings, QWidget* parent = nullptr);

    QToolButton* segment(AppearancePreference preference) const {
        return segments_[static_cast<std::size_t>(preference)];
    }

private:
    void showStored();

    AppearanceSettings& settings_;
    std::array<QToolButton*, 3> segments_{};
};

}  // namespace vantrel::app
