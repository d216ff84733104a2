/*
 * Builds a row of mutually exclusive buttons, one per appearance preference, and keeps it in step
 * with the stored setting. A click only writes the preference's raw value to the settings; their
 * changed signal leads to showStored, which checks the matching button, so a change made elsewhere
 * shows here by the same path.
 */
#include "Vantrel/Settings/Views/AppearanceSettingsView.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Settings/Views/SettingsForm.hpp"

namespace vantrel::app {

AppearanceSettingsView::AppearanceSettingsView(AppearanceSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("appearanceSettings"));
    // The 20-pixel margins on the left and right take up the extra 40, leaving at most 520 for the
    // content.
    setMaximumWidth(520 + 40);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* section = new SettingsSection(
        QStringLiteral("Appearance"),
        QStringLiteral(
            "System follows your desktop. The sun/moon button in every app view sets an explicit Light or "
            "Dark; pick System here to follow your desktop again."),
        this);
    auto* picker = new QWidget;
    picker->setAccessibleName(QStringLiteral("Appearance"));
    auto* pickerLayout = new QHBoxLayout(picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(0);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const auto preference : allAppearancePreferences) {
        auto* button = new QToolButton(picker);
        button->setCheckable(true);
        button->setText(displayName(preference));
        button->setIcon(symbolIcon(systemImage(preference)));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(button);
        pickerLayout->addWidget(button);
        // The enum value is the index, here and in segment(), so the three slots rely on
        // preferences numbered 0 to 2.
        segments_[static_cast<std::size_t>(preference)] = button;
        // setChecked does not emit clicked, so showing a stored value never writes it back.
        connect(button, &QToolButton::clicked, this,
                [this, preference] { settings_.store(rawValue(preference)); });
    }
    section->addRow(picker);
    layout->addWidget(section);
    layout->addStretch(1);
    connect(&settings_, &AppearanceSettings::changed, this, &AppearanceSettingsView::showStored);
    showStored();
}

void AppearanceSettingsView::showStored() {
    // The exclusive group unchecks the previous segment, so checking one is enough.
    segment(selectedAppearance(settings_.rawValue()))->setChecked(true);
}

}  // namespace vantrel::app
