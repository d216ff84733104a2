// Vantrel/Metadata/CellPresentation.hpp
//
// What one cell of the metadata matrix says, decided from its snapshot cell, its pending change and
// whether its locale is the source: the status line, the counter and the near-limit bar, the
// background and the tooltips. Colours are named as tones (token roles with an opacity), so the rules
// hold without a palette; the delegate turns them into the scheme's colours.
//
// An unreadable working file is a status of its own here: its reason in the danger tone, never a
// preview or an empty field.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>

#include <QString>

#include "Core/Metadata/MetadataSnapshot.hpp"
#include "Core/Metadata/PendingChange.hpp"

namespace vantrel::app::CellPresentation {

// The token roles a cell is painted with.
enum class Role {
    none,
    chip,
    border,
    textDim,
    textFaint,
    warning,
    warningSoft,
    danger,
    dangerSoft,
    info,
    infoSoft
};

struct Tone {
    Role role = Role::none;
    double opacity = 1;
    friend bool operator==(const Tone&, const Tone&) = default;
};

// Plain digits below 1000, else grouped in threes with ",": 4000 gives "4,000".
QString formattedCount(long long count);

// 0 without a limit, else count / limit capped at 1.
double fillRatio(const MetadataSnapshot::Cell& cell);
bool isNearLimit(const MetadataSnapshot::Cell& cell);

enum class LineStyle { italicTertiary, warningMedium, primary, danger };
struct StatusLine {
    QString text;
    LineStyle style = LineStyle::primary;
    friend bool operator==(const StatusLine&, const StatusLine&) = default;
};
StatusLine statusLine(const MetadataSnapshot::Cell& cell, bool isSource);
// Preview lines: 6 from a row of 130 points up, else 2.
int previewLines(int rowHeight);

enum class Footer { dash, none, counter };
Footer footer(const MetadataSnapshot::Cell& cell);

struct Counter {
    QString text;
    Role color = Role::textFaint;
    bool semibold = false;
    friend bool operator==(const Counter&, const Counter&) = default;
};
Counter counter(const MetadataSnapshot::Cell& cell);

// Shown over the limit or near it; `ratio` is the fill's share of the track.
struct Bar {
    double ratio = 0;
    Role fill = Role::warning;
    friend bool operator==(const Bar&, const Bar&) = default;
};
std::optional<Bar> bar(const MetadataSnapshot::Cell& cell);

Tone background(const MetadataSnapshot::Cell& cell, bool hasPendingChange, bool isSource, bool isHovered);

// The pencil shows on hover over a cell that holds a file.
bool showsEditHint(const MetadataSnapshot::Cell& cell, bool isHovered);

// The EDITED badge's tooltip; empty without a change.
QString pendingHelpText(const std::optional<PendingChange>& change);
// The whole cell's tooltip.
QString helpText(const MetadataSnapshot::Cell& cell, const std::optional<PendingChange>& change);

}  // namespace vantrel::app::CellPresentation
