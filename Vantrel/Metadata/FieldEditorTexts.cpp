// Vantrel/Metadata/FieldEditorTexts.cpp
#include "Vantrel/Metadata/FieldEditorTexts.hpp"

#include <QLocale>

namespace vantrel::app::FieldEditorTexts {

QString title(FieldType field, const QString& flag, const std::string& targetLocale) {
    return fieldLabel(field) + QStringLiteral(" · ") + flag + QLatin1Char(' ') +
           QString::fromStdString(targetLocale);
}

// Three pieces in a row: app name, where the text comes from, and the limit. With en-US as both
// source and target the middle reads "source locale"; with de-DE as target it reads "translated
// from en-US".
QString contextLine(const QString& appName, const std::string& sourceLocale, const std::string& targetLocale,
                    FieldType field) {
    const QString middle = sourceLocale == targetLocale
                               ? QStringLiteral(" · source locale · limit ")
                               : QStringLiteral(" · translated from ") +
                                     QString::fromStdString(sourceLocale) + QStringLiteral(" · limit ");
    return appName + middle + QString::number(maxLength(field)) + QStringLiteral(" characters");
}

QSize minimumSize(FieldType field) {
    // Promotional text counts as short here and gets the small sheet.
    const bool isLong = field == FieldType::description || field == FieldType::releaseNotes;
    return isLong ? QSize(880, 540) : QSize(640, 360);
}

// The label is lower-cased because it stands in mid-sentence, as in "the promotional text".
QString lineBreakRefused(FieldType field) {
    return QStringLiteral("App Store Connect takes the ") + fieldLabel(field).toLower() +
           QStringLiteral(" on one line: remove the line break to save.");
}

Qt::LayoutDirection textDirection(const std::string& locale) {
    // QLocale falls back to the C locale for a code it can't parse, which gives left to right.
    return QLocale(QString::fromStdString(locale)).textDirection();
}

}  // namespace vantrel::app::FieldEditorTexts
