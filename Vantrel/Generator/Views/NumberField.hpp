// Vantrel/Generator/Views/NumberField.hpp
//
// A whole-number field over a binding: shows the value grouped in the user's locale, reads the text
// back when the edit finishes (Return or leaving the field) and writes a parsed number; text that does
// not parse shows the stored value again. While the field has the focus a refresh leaves it alone.
//
// Thread-safety: GUI thread only.
#pragma once

#include "Vantrel/Generator/Editing/ValueBinding.hpp"
#include "Vantrel/Generator/Views/FieldLineEdit.hpp"

namespace vantrel::app {

class NumberField : public FieldLineEdit {
    Q_OBJECT
public:
    NumberField(ValueBinding<double> binding, QWidget* parent = nullptr);
    void refresh();

private:
    void commit();
    void show(double value);

    ValueBinding<double> binding_;
};

}  // namespace vantrel::app
