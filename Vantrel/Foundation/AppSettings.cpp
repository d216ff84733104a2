/*
 * Reads and writes typed settings through one QSettings object. A typed read takes the stored
 * variant if its type fits, tries its text form if it is a string, and otherwise reports it as
 * absent, so a caller can tell a missing or malformed value from a real false or 0. A write
 * compares with the stored value first and signals after storing, so a slot that reads the key
 * sees the new value.
 */
#include "Vantrel/Foundation/AppSettings.hpp"

namespace vantrel::app {

AppSettings& AppSettings::shared() {
    static AppSettings* settings = new AppSettings;  // process-wide, as the platform's defaults are
    return *settings;
}

AppSettings::AppSettings()
    : settings_(std::make_unique<QSettings>(QStringLiteral("Pondrel"), QStringLiteral("Vantrel"))) {}

AppSettings::AppSettings(const QString& iniFile, QObject* parent)
    : QObject(parent), settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

bool AppSettings::contains(const QString& key) const {
    return settings_->contains(key);
}

QVariant AppSettings::value(const QString& key) const {
    return settings_->value(key);
}

std::optional<bool> AppSettings::boolValue(const QString& key) const {
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString();
        // Exact lower-case text only: "TRUE", "1" or the number 1 reads as absent.
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<qint64> AppSettings::intValue(const QString& key) const {
    const QVariant stored = value(key);
    switch (stored.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return stored.toLongLong();
        case QMetaType::QString: {
            bool ok = false;
            // The whole text must be an integer in range: "12" gives 12, while "12.5" and "12px"
            // leave ok false and read as absent. A stored double is absent too.
            const qint64 number = stored.toString().toLongLong(&ok);
            return ok ? std::optional<qint64>(number) : std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::optional<double> AppSettings::doubleValue(const QString& key) const {
    const QVariant stored = value(key);
    switch (stored.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        // Whole numbers count as well, so a setting stored as 2 reads as 2.0.
        case QMetaType::Int:
        case QMetaType::LongLong:
            return stored.toDouble();
        case QMetaType::QString: {
            bool ok = false;
            const double number = stored.toString().toDouble(&ok);  // QString parses in the C locale
            return ok ? std::optional<double>(number) : std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::optional<QString> AppSettings::stringValue(const QString& key) const {
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    return std::nullopt;
}

std::optional<QStringList> AppSettings::stringListValue(const QString& key) const {
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList();
    if (stored.typeId() == QMetaType::QString)  // a one-item list comes back as its item
        return QStringList{stored.toString()};
    return std::nullopt;
}

std::optional<QDateTime> AppSettings::dateValue(const QString& key) const {
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime();
    if (stored.typeId() == QMetaType::QString) {
        // Text is parsed as ISO 8601; anything else gives an invalid date and falls through to
        // absent.
        const QDateTime parsed = QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
        if (parsed.isValid())
            return parsed;
    }
    return std::nullopt;
}

void AppSettings::setValue(const QString& key, const QVariant& value) {
    // A key not stored yet skips the comparison, so its first write is stored and signalled
    // whatever the value.
    if (settings_->contains(key)) {
        const QVariant old = settings_->value(key);
        // A file keeps the stored text of a value: "false" equals false.
        const bool sameText = old.typeId() == QMetaType::QString &&
                              value.typeId() != QMetaType::QStringList && value.canConvert<QString>() &&
                              old.toString() == value.toString();
        // Writing 5 over the text "5" is no change. Lists stay out of the text comparison because
        // Qt converts a one-item list to its item: otherwise writing the list {"a"} over the text
        // "a" would count as equal and be dropped.
        if (old == value || sameText)
            return;
    }
    settings_->setValue(key, value);
    Q_EMIT changed(key);
}

void AppSettings::remove(const QString& key) {
    if (!settings_->contains(key))
        return;
    settings_->remove(key);
    Q_EMIT changed(key);
}

}  // namespace vantrel::app
