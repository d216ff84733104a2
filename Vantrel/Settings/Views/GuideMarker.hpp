// Vantrel/Settings/Views/GuideMarker.hpp
//
// A numbered circle of the key guide: the number, bold, at 0.58 of the diameter in the text-on-accent
// colour, on a circle of the accent colour. Assistive technology reads "Step " and the number.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

namespace vantrel::app {

class GuideMarker : public QWidget {
    Q_OBJECT
public:
    GuideMarker(int number, int size, QWidget* parent = nullptr);

    int number() const { return number_; }
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number_;
    int size_;
};

// Paints a marker into `box` (used by the drawn sketch of the guide).
void paintGuideMarker(QPainter& painter, const QRectF& box, int number, const QWidget& widget);

}  // namespace vantrel::app
