// Vantrel/Appearance/AppearanceSettings.hpp
//
// The appearance preference as kept in the application's settings under "appearancePreference". A
// value that was never written reads as "system"; a stored value that is none of the three raw values
// is kept as it is (and means following the desktop). Every value stored through this object is
// announced, so the appearance controller can apply it at once.
//
// Thread-safety: main thread only.
#pragma once

#include <QObject>
#include <QString>

namespace vantrel::app {

class AppearanceSettings : public QObject {
    Q_OBJECT
public:
    static AppearanceSettings& instance();

    // The stored raw value; "system" when never written.
    QString rawValue() const;
    void store(const QString& rawValue);

signals:
    void changed(const QString& rawValue);

private:
    AppearanceSettings() = default;
};

}  // namespace vantrel::app
