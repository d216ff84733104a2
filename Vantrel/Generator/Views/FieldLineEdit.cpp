// Vantrel/Generator/Views/FieldLineEdit.cpp
#include "Vantrel/Generator/Views/FieldLineEdit.hpp"

#include <QKeyEvent>

namespace vantrel::app {

void FieldLineEdit::keyPressEvent(QKeyEvent* event) {
    QLineEdit::keyPressEvent(event);
    // QLineEdit finishes the edit but leaves the key ignored, so accepting it must come after the
    // base call.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

}  // namespace vantrel::app
