// Vantrel/Coachmarks/Views/CoachmarkAnchors.hpp
//
// The targets of the coach-mark tour. Any screen marks a widget as the target of one step with the
// one-line call coachmarkAnchor(widget, step); it may do so before the widget is in a window. The
// registrations are kept as QPointers, so a widget that goes away simply drops out.
//
// target(step, host): of the widgets registered for `step` that are alive, inside `host` and not
// hidden there, the one registered last; none when there is no such widget (a hidden widget, on a tab
// not shown say, counts as no target). Registering a widget again moves it to the end.
//
// Thread-safety: GUI thread only.
#pragma once

#include <vector>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "Vantrel/Coachmarks/CoachmarkStep.hpp"

namespace vantrel::app {

class CoachmarkAnchors : public QObject {
    Q_OBJECT
public:
    static CoachmarkAnchors& shared();

    void add(QWidget* widget, CoachmarkStep step);
    // The live registrations of `step`, oldest first, wherever they are.
    std::vector<QWidget*> widgets(CoachmarkStep step) const;
    QWidget* target(CoachmarkStep step, const QWidget& host) const;

signals:
    void registered(CoachmarkStep step);

private:
    std::vector<std::pair<CoachmarkStep, QPointer<QWidget>>> anchors_;
};

void coachmarkAnchor(QWidget* widget, CoachmarkStep step);

}  // namespace vantrel::app
