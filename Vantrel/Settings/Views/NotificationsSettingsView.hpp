// Vantrel/Settings/Views/NotificationsSettingsView.hpp
//
// The notifications pane: whether the review-state monitor checks by itself and how often, a check
// at once with the monitor's status and last error, and whether the tray item shows. Each control
// writes its setting as it changes ("ReviewMonitor.enabled", "ReviewMonitor.intervalMinutes",
// "MenuBar.enabled"; absent values read as on, 30 and on). Without a monitor the status reads
// "Not checked yet" and "Check now" is disabled. While the pane is shown, the status's "Last checked …
// ago" is read anew each minute.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

#include <QDateTime>
#include <QWidget>

#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"
#include "Vantrel/Release/ReviewStateMonitoring.hpp"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace vantrel::app {

class TokenLabel;

class NotificationsSettingsView : public QWidget {
    Q_OBJECT
public:
    using Now = std::function<QDateTime()>;

    // `now` none: the system clock; `scheduler` none: the application's timers.
    NotificationsSettingsView(AppSettings& settings, ReviewStateMonitoring* monitor,
                              QWidget* parent = nullptr, Now now = {}, Scheduler* scheduler = nullptr);

    QCheckBox* watchToggle() const { return watch_; }
    QComboBox* intervalPicker() const { return interval_; }
    QPushButton* checkButton() const { return check_; }
    QCheckBox* menuBarToggle() const { return menuBar_; }
    QString statusText() const;
    QWidget* errorRow() const { return errorRow_; }

private:
    void showSettings();
    void showMonitor();
    void showStatus();

    AppSettings& settings_;
    ReviewStateMonitoring* monitor_;
    QCheckBox* watch_;
    QComboBox* interval_;
    QPushButton* check_;
    TokenLabel* status_;
    QWidget* errorRow_;
    TokenLabel* errorText_;
    QCheckBox* menuBar_;
    Now now_;
};

}  // namespace vantrel::app
