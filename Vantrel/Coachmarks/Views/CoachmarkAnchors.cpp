/*
 * Keeps one shared, ordered list of step and widget pairs, which target searches for the widget to
 * point at; add ends with a signal so that a listener already waiting on that step can look again.
 */
#include "Vantrel/Coachmarks/Views/CoachmarkAnchors.hpp"

#include <algorithm>

namespace vantrel::app {

CoachmarkAnchors& CoachmarkAnchors::shared() {
    static CoachmarkAnchors anchors;
    return anchors;
}

void CoachmarkAnchors::add(QWidget* widget, CoachmarkStep step) {
    // Dead entries are swept only here; an equal pair goes too, so the new one lands last.
    std::erase_if(anchors_, [widget, step](const auto& anchor) {
        return !anchor.second || (anchor.first == step && anchor.second == widget);
    });
    anchors_.emplace_back(step, widget);
    Q_EMIT registered(step);
}

std::vector<QWidget*> CoachmarkAnchors::widgets(CoachmarkStep step) const {
    std::vector<QWidget*> found;
    for (const auto& [anchorStep, widget] : anchors_) {
        if (anchorStep == step && widget)
            found.push_back(widget);
    }
    return found;
}

QWidget* CoachmarkAnchors::target(CoachmarkStep step, const QWidget& host) const {
    const auto found = widgets(step);
    // Searched from the back, so the latest fitting registration wins.
    const auto shown = std::find_if(found.rbegin(), found.rend(), [&host](QWidget* widget) {
        return host.isAncestorOf(widget) && widget->isVisibleTo(&host);
    });
    return shown == found.rend() ? nullptr : *shown;
}

void coachmarkAnchor(QWidget* widget, CoachmarkStep step) {
    CoachmarkAnchors::shared().add(widget, step);
}

}  // namespace vantrel::app
