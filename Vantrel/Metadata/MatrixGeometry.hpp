// Vantrel/Metadata/MatrixGeometry.hpp
//
// The shape of the metadata matrix: one row per field (title, kind line, limit line and height), one
// column per locale, all columns one width shared out of the width offered, and which face the matrix
// shows (the grid, the loading skeleton or the empty state) for a snapshot and whether a pull runs.
//
// Thread-safety: constants and pure functions.
#pragma once

#include <QString>

#include "Core/Metadata/FieldType.hpp"
#include "Core/Metadata/MetadataSnapshot.hpp"

namespace vantrel::app::MatrixGeometry {

inline constexpr double leftColumnWidth = 200;
inline constexpr double minCellWidth = 200;
inline constexpr double maxCellWidth = 320;
inline constexpr double rowSpacing = 12;
inline constexpr double skeletonCellWidth = 260;
inline constexpr int skeletonColumns = 3;

// Description, promotional text and release notes: the 180-point rows.
bool isTallField(FieldType field);
int rowHeight(FieldType field);
QString rowTitle(FieldType field);
QString kindLine(FieldType field);   // "Short text" or "Long text"
QString limitLine(FieldType field);  // "max 4,000"

// The one width of every locale column for `offeredWidth` and `locales` columns.
double columnWidth(double offeredWidth, int locales);

enum class Face { grid, loading, empty };
// Empty when the snapshot has no locales and no pull runs; loading while a pull runs into a snapshot
// with no locales or with no cell holding text yet; the grid otherwise.
Face chooseFace(const MetadataSnapshot& snapshot, bool pulling);

}  // namespace vantrel::app::MatrixGeometry
