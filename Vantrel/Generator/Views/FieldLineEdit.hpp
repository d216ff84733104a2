// Vantrel/Generator/Views/FieldLineEdit.hpp
//
// A line edit that keeps Return and Enter to itself: they finish the field's edit and go no further,
// so the dialog around it does not also press its default button (which would write a PNG).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QLineEdit>

namespace vantrel::app {

class FieldLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vantrel::app
