// Vantrel/Generator/Views/SliderRow.hpp
//
// A labelled slider over a binding with its readout on the right: 10,000 steps over the range, the
// readout truncated ("%lld" and the suffix, or the value × 100 and "%" for a 0…1 row). A stored value
// outside the range shows at the range's end and is written only when the user moves the slider; a
// refresh never moves a slider the user holds.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QString>
#include <QWidget>

#include "Vantrel/Generator/Editing/InspectorValues.hpp"
#include "Vantrel/Generator/Editing/ValueBinding.hpp"

class QLabel;
class QSlider;

namespace vantrel::app {

class SliderRow : public QWidget {
    Q_OBJECT
public:
    enum class Readout { suffixed, percent };

    SliderRow(const QString& label, ValueBinding<double> binding, InspectorValues::Range range,
              const QString& suffix, Readout readout = Readout::suffixed, QWidget* parent = nullptr);
    void refresh();
    QSlider* slider() const { return slider_; }
    QString readoutText() const;

private:
    void showReadout(double value);

    ValueBinding<double> binding_;
    InspectorValues::Range range_;
    QString suffix_;
    Readout readout_;
    QLabel* readoutLabel_;
    QSlider* slider_;
};

}  // namespace vantrel::app
