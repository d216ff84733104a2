// Vantrel/Generator/Views/SliderRow.cpp
#include "Vantrel/Generator/Views/SliderRow.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Generator/Views/GeneratorViewParts.hpp"

namespace vantrel::app {

SliderRow::SliderRow(const QString& label, ValueBinding<double> binding, InspectorValues::Range range,
                     const QString& suffix, Readout readout, QWidget* parent)
    : QWidget(parent), binding_(std::move(binding)), range_(range), suffix_(suffix), readout_(readout) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* header = new QHBoxLayout;
    header->addWidget(GeneratorViewParts::sectionLabel(label, 0, this));
    header->addStretch(1);
    readoutLabel_ = GeneratorViewParts::secondaryLabel({}, 10.5, this);
    readoutLabel_->setFont(designFont(10.5, QFont::Normal, FontDesign::monospaced));
    header->addWidget(readoutLabel_);
    column->addLayout(header);
    slider_ = new QSlider(Qt::Horizontal, this);
    // The slider knows only whole steps from 0; sliderValue and sliderPosition translate between a
    // step and a value in range_.
    slider_->setRange(0, InspectorValues::sliderSteps);
    column->addWidget(slider_);
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        const double value = InspectorValues::sliderValue(position, range_);
        binding_.set(value);
        // Shows what the binding holds after the write, not the value just sent, so the readout
        // stays right if the setter adjusts it.
        showReadout(binding_.get());
    });
    refresh();
}

// The readout follows the stored value even while the user holds the slider; only the handle is
// left alone then.
void SliderRow::refresh() {
    const double value = binding_.get();
    showReadout(value);
    if (slider_->isSliderDown())
        return;
    // Without the block, setValue would send valueChanged and the handler would store the step's
    // value. A stored 150 in a range of 0 to 100 would become 100 merely by being shown.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(InspectorValues::sliderPosition(value, range_));
}

QString SliderRow::readoutText() const {
    return readoutLabel_->text();
}

// The suffix applies to the suffixed form only; a percent row ignores it.
void SliderRow::showReadout(double value) {
    const auto text = readout_ == Readout::percent ? InspectorValues::percentReadout(value)
                                                   : InspectorValues::readout(value, suffix_.toStdString());
    readoutLabel_->setText(QString::fromStdString(text));
}

}  // namespace vantrel::app
