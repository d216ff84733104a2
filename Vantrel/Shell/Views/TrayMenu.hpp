// Vantrel/Shell/Views/TrayMenu.hpp
//
// What the tray item shows, apart from its widgets: the entries of its menu top to bottom, each app's
// one-line status (a coloured mark by the state's tone, the name, the version and the state label),
// and the label (the symbol, with the attention count when there is one).
//
// A name longer than `nameLength` characters is shortened with "…", so one long name does not widen
// the whole menu. When the app lines would not fit in `screenLines` lines, they move into one "Apps"
// submenu, so the check, "Open Vantrel" and "Quit Vantrel" stay on screen.
//
// The review check is an optional surface: without a monitor, the check item is disabled and no
// "Last checked " item shows. relativeTime words a past moment the way that item shows it ("now",
// "5 minutes ago", "yesterday", "last week", "3 months ago"); a moment ahead of now reads as "now".
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QString>

#include "Core/Stores/ManagedModels.hpp"
#include "Vantrel/Foundation/WorkspaceIndex.hpp"

namespace vantrel::app::TrayMenu {

struct Entry {
    enum class Kind { section, app, inert, separator, check, open, quit, submenu };
    Kind kind;
    QString title;
    std::string appID;  // app entries
    bool enabled = true;
    std::vector<Entry> entries = {};  // a submenu's
    friend bool operator==(const Entry&, const Entry&) = default;
};

struct CheckState {
    bool available = false;
    bool checking = false;
    std::optional<QString> lastChecked;  // already formatted relative to now ("5 minutes ago")
};

struct Label {
    QString symbol;  // "shippingbox" or "shippingbox.fill"
    QString count;   // empty below 1
};

inline constexpr std::size_t nameLength = 40;

// `apps` in display-name order; `screenLines` is how many menu lines the screen holds.
std::vector<Entry> entries(const std::vector<ManagedApp>& apps, const WorkspaceIndex& index,
                           const CheckState& check, std::size_t screenLines = SIZE_MAX);
QString appLine(const ManagedApp& app, const WorkspaceIndex::Summary& summary);
Label label(int attentionCount);
QString relativeTime(const QDateTime& at, const QDateTime& now);

}  // namespace vantrel::app::TrayMenu
