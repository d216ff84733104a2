// Vantrel/Platform/MessageBoxAlerts.hpp
//
// Alerts as window-modal message boxes of a window; the texts are plain text. The action of a
// question is its default button unless it is destructive, when Cancel is.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include "Vantrel/Foundation/Alerts.hpp"

namespace vantrel::app {

class MessageBoxAlerts final : public Alerts {
public:
    explicit MessageBoxAlerts(QWidget* window) : window_(window) {}
    void setWindow(QWidget* window) { window_ = window; }
    void notice(const QString& title, const QString& message) override;
    bool confirm(const QString& title, const QString& message, const QString& actionTitle,
                 Role role) override;
    bool ask(const QString& title, const QString& message, const QString& actionTitle,
             const QString& cancelTitle, Role role) override;

private:
    QPointer<QWidget> window_;
};

}  // namespace vantrel::app
