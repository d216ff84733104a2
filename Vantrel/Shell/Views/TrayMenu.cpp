/*
 * Turns app summaries, the check's state and plain numbers into the texts and entries the tray
 * shows, without touching a widget. Grouping, section titles, version text and the state behind
 * each mark come from SidebarModel, so the tray follows the sidebar's rules. TrayIcon passes the
 * results on to Qt.
 */
#include "Vantrel/Shell/Views/TrayMenu.hpp"

#include "Vantrel/Design/StateTone.hpp"
#include "Vantrel/Shell/SidebarModel.hpp"

namespace vantrel::app::TrayMenu {

namespace {

// Maps the state's tone to a coloured circle: green for live, orange for waiting, red for
// rejected, blue for review. A summary without a state counts as neutral.
QString mark(const WorkspaceIndex::Summary& summary) {
    const auto state = SidebarModel::toneState(summary);
    switch (state ? stateTone(*state) : StateTone::neutral) {
        case StateTone::live:
            return QStringLiteral("\U0001F7E2");
        case StateTone::waiting:
            return QStringLiteral("\U0001F7E0");
        case StateTone::rejected:
            return QStringLiteral("\U0001F534");
        case StateTone::review:
            return QStringLiteral("\U0001F535");
        case StateTone::neutral:
            break;
    }
    // The white circle also has a plain text form; the trailing variation selector asks for the
    // emoji form, to match the other marks.
    return QStringLiteral("\u26AA\uFE0F");
}

}  // namespace

QString appLine(const ManagedApp& app, const WorkspaceIndex::Summary& summary) {
    // Builds, after the mark, a line such as "Notes  v2.1 · In Review". Without a headline it ends
    // in "Not pulled"; without a version the "v" part and its dot are left out.
    QString line =
        mark(summary) + QLatin1Char(' ') + QString::fromStdString(app.displayName) + QStringLiteral("  ");
    if (!summary.headline)
        return line + QStringLiteral("Not pulled");
    const auto& headline = *summary.headline;
    if (const auto version = SidebarModel::versionText(summary))
        line += QStringLiteral("v") + *version + QStringLiteral(" \u00B7 ");
    // The friendly label wins; the state class's general label is used only when there is none.
    return line + QString::fromStdString(
                      headline.friendlyStateLabel().value_or(std::string(displayLabel(headline.stateClass))));
}

std::vector<Entry> entries(const std::vector<ManagedApp>& apps, const WorkspaceIndex& index,
                           const CheckState& check) {
    using Kind = Entry::Kind;
    std::vector<Entry> result;
    if (apps.empty()) {
        result.push_back({Kind::inert, QStringLiteral("No apps yet"), {}, false});
        result.push_back({Kind::open, QStringLiteral("Open Vantrel"), {}, true});
    }
    for (const auto& group : SidebarModel::groups(apps, index)) {
        result.push_back({Kind::section, SidebarModel::sectionTitle(group.bucket), {}, false});
        for (const auto& app : group.apps)
            result.push_back({Kind::app, appLine(app, index.summary(app)), app.id, true});
    }
    result.push_back({Kind::separator, {}, {}, false});
    // Disabled while a check runs, so the menu cannot start a second one on top of it.
    result.push_back({Kind::check,
                      check.checking ? QStringLiteral("Checking App Store Connect…")
                                     : QStringLiteral("Check review status now"),
                      {},
                      check.available && !check.checking});
    // Stays listed during a new check, showing the time of the previous one.
    if (check.available && check.lastChecked)
        result.push_back({Kind::inert, QStringLiteral("Last checked ") + *check.lastChecked, {}, false});
    result.push_back({Kind::separator, {}, {}, false});
    result.push_back({Kind::open, QStringLiteral("Open Vantrel"), {}, true});
    result.push_back({Kind::quit, QStringLiteral("Quit Vantrel"), {}, true});
    return result;
}

Label label(int attentionCount) {
    // Zero and negative counts both give the plain symbol and an empty count, which TrayIcon takes
    // as no badge.
    if (attentionCount < 1)
        return {QStringLiteral("shippingbox"), {}};
    return {QStringLiteral("shippingbox.fill"), QString::number(attentionCount)};
}

QString relativeTime(const QDateTime& at, const QDateTime& now) {
    const qint64 seconds = at.secsTo(now);
    // Words a count as "1 minute ago" or "5 minutes ago"; where `last` is given, a count of one
    // becomes that phrase instead.
    const auto ago = [](qint64 count, const char* unit, const char* last) {
        if (count == 1 && last)
            return QString::fromLatin1(last);
        return QStringLiteral("%1 %2%3 ago").arg(count).arg(QLatin1String(unit)).arg(count == 1 ? "" : "s");
    };
    // secsTo is negative for a moment ahead of now, so that lands here too.
    if (seconds < 1)
        return QStringLiteral("now");
    if (seconds < 60)
        return ago(seconds, "second", nullptr);
    if (seconds < 3600)
        return ago(seconds / 60, "minute", nullptr);
    if (seconds < 86'400)
        return ago(seconds / 3600, "hour", nullptr);
    // Days are full spans of 24 hours, not calendar days: 23 hours ago stays in hours even if
    // midnight has passed, and 47 hours still reads "yesterday".
    const qint64 days = seconds / 86'400;
    if (days < 7)
        return ago(days, "day", "yesterday");
    // Each division rounds down: 13 days give 1, "last week", and 29 days give "4 weeks ago".
    if (days < 30)
        return ago(days / 7, "week", "last week");
    // Months count as 30 days and years as 365, so 59 days read "last month" and 364 days "12
    // months ago".
    if (days < 365)
        return ago(days / 30, "month", "last month");
    return ago(days / 365, "year", "last year");
}

}  // namespace vantrel::app::TrayMenu
