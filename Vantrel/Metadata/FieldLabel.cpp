/*
 * Maps each metadata field to the English label shown for it, through one switch that names every
 * case it knows.
 */
#include "Vantrel/Metadata/FieldLabel.hpp"

namespace vantrel::app {

QString fieldLabel(FieldType field) {
    switch (field) {
        case FieldType::name:
            return QStringLiteral("Name");
        case FieldType::subtitle:
            return QStringLiteral("Subtitle");
        case FieldType::description:
            return QStringLiteral("Description");
        case FieldType::promotionalText:
            return QStringLiteral("Promotional text");
        case FieldType::releaseNotes:
            return QStringLiteral("What's new");
        case FieldType::keywords:
            return QStringLiteral("Keywords");
    }
    // Reached only by a value that matches no case above, which gets a null QString.
    return {};
}

}  // namespace vantrel::app
