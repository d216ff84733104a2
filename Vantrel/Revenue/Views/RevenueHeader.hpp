// Vantrel/Revenue/Views/RevenueHeader.hpp
//
// The top band of the revenue tab: "Revenue" over what has been pulled, then the events toggle, the
// window's segments, the currency menu (when there is a choice) and Refresh; under them the banner of
// a running or failed pull. Every control writes the controller; the band follows its signals. While
// it is shown, the status line's "last pulled …" is read anew each minute.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include "Vantrel/Foundation/Scheduler.hpp"

class QButtonGroup;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace vantrel::app {

class AppSettings;
class FXRatesModel;
class RevenueController;
class TokenLabel;

class RevenueHeader : public QWidget {
    Q_OBJECT
public:
    // `scheduler` none: the application's timers.
    RevenueHeader(RevenueController& controller, FXRatesModel& rates, AppSettings* settings,
                  QWidget* parent = nullptr, Scheduler* scheduler = nullptr);

    void refresh();

    TokenLabel* statusLine() const { return statusLine_; }
    QPushButton* eventsToggle() const { return eventsToggle_; }
    QPushButton* rangeButton(int index) const;
    QToolButton* currencyMenu() const { return currencyButton_; }
    QPushButton* refreshButton() const { return refreshButton_; }
    QWidget* banner() const { return banner_; }

private:
    void showStatusLine();
    void rebuildCurrencyMenu();
    void rebuildBanner();

    RevenueController& controller_;
    FXRatesModel& rates_;
    AppSettings* settings_;
    TokenLabel* statusLine_;
    QPushButton* eventsToggle_;
    QButtonGroup* ranges_;
    QToolButton* currencyButton_;
    QMenu* currencyMenu_;
    QPushButton* refreshButton_;
    QWidget* banner_ = nullptr;
};

}  // namespace vantrel::app
