// Vantrel/Coachmarks/Views/CoachmarkDimming.hpp
//
// The lower layer of the coach-mark overlay, over the whole host: black at 35 % everywhere but a clear
// rounded hole around the target (the target grown by 8 points, corner radius 10), the hole's ring
// (2.5 points in the accent colour, corner radius 12, with a soft glow of the accent), and the card's
// shadow. It takes no clicks: they reach the window beneath; only the card above it takes any.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include "Vantrel/Coachmarks/CoachmarkGeometry.hpp"

namespace vantrel::app {

class CoachmarkDimming : public QWidget {
    Q_OBJECT
public:
    explicit CoachmarkDimming(QWidget* parent = nullptr);

    // The target in this layer's coordinates and where its card goes.
    void showHole(const QRectF& target, const CoachmarkPlacement& card);
    QRectF hole() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF target_;
    CoachmarkPlacement card_;
};

}  // namespace vantrel::app
