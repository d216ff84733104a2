/*
 * Maps each settings tab to its stored name, label and symbol, and collects a tab left pending in
 * the settings. rawValue is the single source of the names: settingsTabFrom searches it in
 * reverse, and takePendingTab relies on that search to judge a stored string.
 */
#include "Vantrel/Settings/SettingsTab.hpp"

namespace vantrel::app {

QString rawValue(SettingsTabID tab) {
    switch (tab) {
        case SettingsTabID::ai:
            return QStringLiteral("ai");
        case SettingsTabID::notifications:
            return QStringLiteral("notifications");
        case SettingsTabID::appearance:
            return QStringLiteral("appearance");
        case SettingsTabID::asc:
            // asc leaves the switch for the return below, so every path returns a value; without a
            // default, compilers can report a forgotten tab.
            break;
    }
    return QStringLiteral("asc");
}

std::optional<SettingsTabID> settingsTabFrom(const QString& raw) {
    // An empty or unknown string matches no tab and ends in nullopt.
    for (const auto tab : settingsTabs) {
        if (raw == rawValue(tab))
            return tab;
    }
    return std::nullopt;
}

QString tabLabel(SettingsTabID tab) {
    switch (tab) {
        case SettingsTabID::ai:
            return QStringLiteral("AI Integration");
        case SettingsTabID::notifications:
            return QStringLiteral("Notifications");
        case SettingsTabID::appearance:
            return QStringLiteral("Appearance");
        case SettingsTabID::asc:
            break;
    }
    return QStringLiteral("App Store Connect");
}

QString tabSymbol(SettingsTabID tab) {
    switch (tab) {
        case SettingsTabID::ai:
            return QStringLiteral("sparkles");
        case SettingsTabID::notifications:
            return QStringLiteral("bell.badge");
        case SettingsTabID::appearance:
            return QStringLiteral("paintpalette");
        case SettingsTabID::asc:
            break;
    }
    return QStringLiteral("key");
}

std::optional<SettingsTabID> takePendingTab(AppSettings& settings) {
    const QString key = QString::fromLatin1(SettingsKeys::pendingSettingsTab);
    const auto stored = settings.stringValue(key);
    if (!stored)
        return std::nullopt;
    const auto tab = settingsTabFrom(*stored);
    // Removed only once recognised, so the request takes effect a single time.
    if (tab)
        settings.remove(key);
    return tab;
}

}  // namespace vantrel::app
