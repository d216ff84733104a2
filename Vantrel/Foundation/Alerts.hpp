// Vantrel/Foundation/Alerts.hpp
//
// The seam of alerts: a notice with one OK button, and a question with a cancel button and one action
// button (destructive or not). MessageBoxAlerts (Platform) shows them as window-modal message boxes
// of the main window; tests answer them with a fake.
//
// Thread-safety: GUI thread only; the calls wait for the user.
#pragma once

#include <QString>

namespace vantrel::app {

class Alerts {
public:
    enum class Role { normal, destructive };
    virtual ~Alerts() = default;
    virtual void notice(const QString& title, const QString& message) = 0;
    // True when the user chose the action.
    virtual bool confirm(const QString& title, const QString& message, const QString& actionTitle,
                         Role role) = 0;
    // The same question with its own title for the cancel button ("Keep Editing").
    virtual bool ask(const QString& title, const QString& message, const QString& actionTitle,
                     const QString& cancelTitle, Role role) {
        (void)cancelTitle;
        return confirm(title, message, actionTitle, role);
    }
};

}  // namespace vantrel::app
