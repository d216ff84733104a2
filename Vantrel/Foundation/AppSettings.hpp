// Vantrel/Foundation/AppSettings.hpp
//
// The application's user defaults: QSettings of organisation "Pondrel", application "Vantrel", under
// the keys the parts of the application name. QSettings files keep no types (false comes back as the
// text "false", a one-item list as a plain string), so the typed reads accept a value's stored form as
// well as its own type; a value of any other form reads as absent. Every write and removal that
// changes a value signals changed(key); an equal write signals nothing.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace vantrel::app {

class AppSettings : public QObject {
    Q_OBJECT
public:
    // The process's settings.
    static AppSettings& shared();
    // Settings kept in one file, for tests.
    explicit AppSettings(const QString& iniFile, QObject* parent = nullptr);

    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    std::optional<bool> boolValue(const QString& key) const;
    bool boolValue(const QString& key, bool fallback) const { return boolValue(key).value_or(fallback); }
    std::optional<qint64> intValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QStringList> stringListValue(const QString& key) const;
    std::optional<QDateTime> dateValue(const QString& key) const;

    // The file the settings are kept in.
    QString fileName() const { return settings_->fileName(); }

    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

signals:
    void changed(const QString& key);

private:
    AppSettings();
    std::unique_ptr<QSettings> settings_;
};

}  // namespace vantrel::app
