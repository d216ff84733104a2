// Vantrel/Metadata/FieldLabel.hpp
//
// The name a metadata field is shown by in sheets, cards and history ("Promotional text", "What's new").
//
// Thread-safety: pure function.
#pragma once

#include <QString>

#include "Core/Metadata/FieldType.hpp"

namespace vantrel::app {

QString fieldLabel(FieldType field);

}  // namespace vantrel::app
