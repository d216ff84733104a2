// Vantrel/Shell/AppPreferences.hpp
//
// Core's preferences kept in the application's settings: the same QSettings as AppSettings::shared()
// (or one file, for tests), under Core's keys unchanged. Data values are stored as byte arrays and
// string values as text; a value stored in the other form reads as absent. Every write is flushed to
// the file before it returns, so a value written in one run is there in the next.
//
// Thread-safety: any thread. Every call opens its own QSettings, which Qt keeps safe across threads
// over the same file; AppSettings sees a write on its next read.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QSettings>
#include <QString>

#include "Core/Foundation/Preferences.hpp"

namespace vantrel::app {

class AppPreferences final : public Preferences {
public:
    // The process's settings.
    AppPreferences() = default;
    // Settings kept in one file, for tests.
    explicit AppPreferences(QString iniFile);

    std::optional<std::string> data(const std::string& key) const override;
    std::optional<std::string> string(const std::string& key) const override;
    void setData(const std::string& key, std::string bytes) override;
    void setString(const std::string& key, std::string value) override;

private:
    std::unique_ptr<QSettings> open() const;
    std::optional<QString> iniFile_;
};

}  // namespace vantrel::app
