// Vantrel/Metadata/MatrixGeometry.cpp
#include "Vantrel/Metadata/MatrixGeometry.hpp"

#include <algorithm>

#include "Vantrel/Metadata/CellPresentation.hpp"
#include "Vantrel/Metadata/FieldLabel.hpp"

namespace vantrel::app::MatrixGeometry {

bool isTallField(FieldType field) {
    return field == FieldType::description || field == FieldType::promotionalText ||
           field == FieldType::releaseNotes;
}

int rowHeight(FieldType field) {
    return isTallField(field) ? 180 : 104;
}

QString rowTitle(FieldType field) {
    // the grid's label column is narrow: the one long label is shortened
    return field == FieldType::promotionalText ? QStringLiteral("Promo text") : fieldLabel(field);
}

QString kindLine(FieldType field) {
    // Not the same split as isTallField: promotional text has a tall row but is called short text.
    const bool isLong = field == FieldType::description || field == FieldType::releaseNotes;
    return isLong ? QStringLiteral("Long text") : QStringLiteral("Short text");
}

QString limitLine(FieldType field) {
    return QStringLiteral("max ") +
           CellPresentation::formattedCount(static_cast<long long>(maxLength(field)));
}

// With 1100 offered, 900 is left for the cells: three locales get 300 each, two would get 450 and
// are held to 320, and five would get 180 and are raised to 200, so the columns together are then
// wider than the offer.
double columnWidth(double offeredWidth, int locales) {
    const double available = offeredWidth - leftColumnWidth;
    if (available <= 0)
        return minCellWidth;
    // Counting zero locales as one avoids a division by zero.
    const double share = available / std::max(locales, 1);
    if (share < minCellWidth)
        return minCellWidth;
    return std::min(share, maxCellWidth);
}

Face chooseFace(const MetadataSnapshot& snapshot, bool pulling) {
    if (snapshot.locales().empty())
        return pulling ? Face::loading : Face::empty;
    // Without a pull the grid shows even when all its cells are empty.
    if (!pulling)
        return Face::grid;
    // One cell with any other status is enough for the grid, so a repeated pull doesn't replace
    // content already shown with the skeleton.
    for (const auto& locale : snapshot.locales()) {
        for (FieldType field : kAllFieldTypes) {
            const auto status = snapshot.cell(locale, field).status;
            if (status != MetadataSnapshot::CellStatus::notPulled &&
                status != MetadataSnapshot::CellStatus::empty)
                return Face::grid;
        }
    }
    return Face::loading;
}

}  // namespace vantrel::app::MatrixGeometry
