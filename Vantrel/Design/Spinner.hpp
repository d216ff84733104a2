// Vantrel/Design/Spinner.hpp
//
// A small indeterminate progress indicator: twelve painted spokes fading round a circle in a palette
// colour. Its turn is a looping animation that runs only while the spinner is shown; a test sets the
// phase and stops it.
//
// Thread-safety: main thread only.
#pragma once

#include <QWidget>

#include "Vantrel/Design/DesignTokens.hpp"

class QVariantAnimation;

namespace vantrel::app {

class Spinner : public QWidget {
    Q_OBJECT
public:
    Spinner(int size, DesignTokens::ColorRole role, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {size_, size_}; }
    bool isSpinning() const;
    // 0...1 of a turn; stops the animation.
    void setPhase(double phase);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int size_;
    DesignTokens::ColorRole role_;
    double phase_ = 0;
    bool frozen_ = false;
    QVariantAnimation* turn_;
};

}  // namespace vantrel::app
