// Vantrel/Design/ActivityIndicator.hpp
//
// The spinning progress indicator of unknown length: an arc in the palette's dim text colour that
// turns while the indicator is visible. Small is 16 points square, regular 32.
//
// Thread-safety: main thread only.
#pragma once

#include <QBasicTimer>
#include <QWidget>

namespace vantrel::app {

class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicator(int side = 16, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int side_;
    int angle_ = 0;
    QBasicTimer timer_;
};

}  // namespace vantrel::app
