/*
 * Shows alerts as message boxes that hold the caller in a nested event loop until they are
 * answered. notice() and ask() each build a box on the stack and share prepare() for modality and
 * texts; confirm() is ask() with a fixed cancel title.
 */
#include "Vantrel/Platform/MessageBoxAlerts.hpp"

#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

namespace vantrel::app {

namespace {

void prepare(QMessageBox& box, const QString& title, const QString& message) {
    box.setWindowModality(Qt::WindowModal);
    box.setTextFormat(Qt::PlainText);
    box.setText(title);
    // The box guesses the informative text's format; an error's text from outside is never markup.
    box.setInformativeText(message.isEmpty() ? message : Qt::convertFromPlainText(message));
}

}  // namespace

void MessageBoxAlerts::notice(const QString& title, const QString& message) {
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::Ok, window_);
    prepare(box, title, message);
    box.exec();
}

bool MessageBoxAlerts::confirm(const QString& title, const QString& message, const QString& actionTitle,
                               Role role) {
    return ask(title, message, actionTitle, QStringLiteral("Cancel"), role);
}

bool MessageBoxAlerts::ask(const QString& title, const QString& message, const QString& actionTitle,
                           const QString& cancelTitle, Role role) {
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, window_);
    prepare(box, title, message);
    QPushButton* cancel = box.addButton(cancelTitle, QMessageBox::RejectRole);
    QPushButton* action = box.addButton(
        actionTitle, role == Role::destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    box.setDefaultButton(role == Role::destructive ? cancel : action);
    // Escape and closing the box count as cancel, so ask() returns true only when the action
    // button was used.
    box.setEscapeButton(cancel);
    box.exec();
    // For buttons added by title exec() returns an opaque value, so the answer is read by
    // comparing the clicked button.
    return box.clickedButton() == action;
}

}  // namespace vantrel::app
