/*
 * Translates tabs to raw values and titles, and raw values back to tabs, by searching one shared
 * table.
 */
#include "Vantrel/Session/TabKind.hpp"

namespace vantrel::app {

namespace {

struct TabNames {
    TabKind tab;
    std::string_view raw;
    const char* title;
};

// Each tab needs a row here: namesOf() answers a tab without one with the first row, so it would
// read as "metadata".
constexpr TabNames names[] = {
    {TabKind::metadata, "metadata", "Metadata"},
    {TabKind::screenshots, "screenshots", "Screenshots"},
    {TabKind::aso, "aso", "ASO"},
    {TabKind::revenue, "revenue", "Revenue"},
    {TabKind::history, "history", "History"},
    {TabKind::settings, "settings", "Settings"},
};

const TabNames& namesOf(TabKind tab) {
    for (const auto& entry : names)
        if (entry.tab == tab)
            return entry;
    return names[0];
}

}  // namespace

std::string_view rawValue(TabKind tab) {
    return namesOf(tab).raw;
}

QString title(TabKind tab) {
    return QString::fromLatin1(namesOf(tab).title);
}

std::optional<TabKind> tabKindFromRawValue(std::string_view raw) {
    // The match is exact: "aso" gives TabKind::aso, while "ASO" or an empty text gives none.
    for (const auto& entry : names)
        if (entry.raw == raw)
            return entry.tab;
    return std::nullopt;
}

}  // namespace vantrel::app
