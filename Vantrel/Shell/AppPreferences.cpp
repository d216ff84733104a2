/*
 * Maps Core's byte and text preferences onto QSettings, with a fresh settings object for each call
 * and no cached values. The type of the stored variant decides whether a read succeeds.
 */
#include "Vantrel/Shell/AppPreferences.hpp"

#include <QByteArray>
#include <QVariant>

namespace vantrel::app {

AppPreferences::AppPreferences(QString iniFile) : iniFile_(std::move(iniFile)) {}

// The caller owns the result, which lives no longer than the call using it.
std::unique_ptr<QSettings> AppPreferences::open() const {
    if (iniFile_)
        return std::make_unique<QSettings>(*iniFile_, QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Pondrel"), QStringLiteral("Vantrel"));
}

std::optional<std::string> AppPreferences::data(const std::string& key) const {
    const QVariant stored = open()->value(QString::fromStdString(key));
    // The type is checked before converting, because QVariant would readily turn text into bytes
    // and hide that the key holds the other form.
    if (stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return stored.toByteArray().toStdString();
}

std::optional<std::string> AppPreferences::string(const std::string& key) const {
    const QVariant stored = open()->value(QString::fromStdString(key));
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return stored.toString().toStdString();
}

void AppPreferences::setData(const std::string& key, std::string bytes) {
    const auto settings = open();
    // The copy goes by length, so zero bytes inside the data are kept.
    settings->setValue(QString::fromStdString(key), QByteArray::fromStdString(bytes));
    settings->sync();
}

void AppPreferences::setString(const std::string& key, std::string value) {
    const auto settings = open();
    settings->setValue(QString::fromStdString(key), QString::fromStdString(value));
    settings->sync();
}

}  // namespace vantrel::app
