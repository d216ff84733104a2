// Vantrel/Metadata/FieldEditorTexts.hpp
//
// The field editor sheet's words and sizes per field: the field's label ("Promotional text"), the
// title ("Promotional text · 🇩🇪 de-DE", the flag given by the caller), the context line under it
// (the app's name, "source locale" or "translated from" the source, and the limit) and the smallest
// size the sheet opens at (880 × 540 for the long texts, 640 × 360 for the rest), and why a line
// break keeps a one-line field from being saved.
//
// Thread-safety: pure functions.
#pragma once

#include <string>

#include <QSize>
#include <QString>
#include <Qt>

#include "Core/Metadata/FieldType.hpp"
#include "Vantrel/Metadata/FieldLabel.hpp"

namespace vantrel::app::FieldEditorTexts {

using app::fieldLabel;
QString title(FieldType field, const QString& flag, const std::string& targetLocale);
QString contextLine(const QString& appName, const std::string& sourceLocale, const std::string& targetLocale,
                    FieldType field);
QSize minimumSize(FieldType field);
QString lineBreakRefused(FieldType field);

// The direction of the locale's script: right to left for Arabic and Hebrew, so mixed text reads in order.
Qt::LayoutDirection textDirection(const std::string& locale);

}  // namespace vantrel::app::FieldEditorTexts
