// Vantrel/Generator/Views/NumberField.cpp
#include "Vantrel/Generator/Views/NumberField.hpp"

#include <QLocale>

#include "Vantrel/Generator/Editing/InspectorValues.hpp"

namespace vantrel::app {

// The binding is stored before the first show, and Return and leaving the field both reach
// commit() through editingFinished.
NumberField::NumberField(ValueBinding<double> binding, QWidget* parent)
    : FieldLineEdit(parent), binding_(std::move(binding)) {
    show(binding_.get());
    connect(this, &QLineEdit::editingFinished, this, &NumberField::commit);
}

void NumberField::refresh() {
    if (!hasFocus())
        show(binding_.get());
}

void NumberField::commit() {
    if (const auto value = InspectorValues::parseNumber(text(), QLocale()))
        binding_.set(*value);
    // Reads the binding back instead of echoing the parsed number, so the field ends on what is
    // stored, in the locale's form.
    show(binding_.get());
}

// Skips an equal text because setText would move the cursor and clear the undo history.
void NumberField::show(double value) {
    const auto shown = InspectorValues::wholeNumberText(value, QLocale());
    if (text() != shown)
        setText(shown);
}

}  // namespace vantrel::app
