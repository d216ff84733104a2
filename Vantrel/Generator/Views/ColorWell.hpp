// Vantrel/Generator/Views/ColorWell.hpp
//
// A swatch button over a colour binding: it shows the stored colour and opens the colour dialog
// without opacity; OK writes the colour ("#RRGGBB" through the binding), cancel writes nothing. The
// dialog is a function so tests can answer it.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QToolButton>

#include "Vantrel/Generator/Document/HexColor.hpp"
#include "Vantrel/Generator/Editing/ValueBinding.hpp"

namespace vantrel::app {

class ColorWell : public QToolButton {
    Q_OBJECT
public:
    using Chooser = std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)>;

    explicit ColorWell(ValueBinding<HexColor> binding, QWidget* parent = nullptr);
    void refresh();
    // The dialog every well opens; tests replace it.
    static Chooser& chooser();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose();

    ValueBinding<HexColor> binding_;
    QColor shown_;
};

}  // namespace vantrel::app
