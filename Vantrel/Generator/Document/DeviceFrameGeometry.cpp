/*
 * Works out where the parts of a drawn phone, iPad or Mac window lie, from the size of its box
 * alone. Coordinates start at the box's top-left corner, and most measures are a share of the
 * width or height with a floor that keeps them visible in small boxes.
 */
#include "Vantrel/Generator/Document/DeviceFrameGeometry.hpp"

#include <algorithm>

namespace vantrel::app {

namespace {

// A 1000 by 2000 box inset by 25 gives 950 by 1950 at (25, 25). A side shorter than twice the
// inset becomes 0, never negative.
QRectF inset(QSizeF box, double by) {
    return {by, by, std::max(0.0, box.width() - 2 * by), std::max(0.0, box.height() - 2 * by)};
}

}  // namespace

PhoneGeometry phoneGeometry(QSizeF box, bool hasDynamicIsland) {
    const double w = box.width();
    PhoneGeometry geometry;
    geometry.bodyRadius = 0.13 * w;
    // The floor of 18 applies below a width of 720. At width 100 the body radius is 13, less than
    // the bezel, hence the clamp of the screen radius to 0.
    geometry.bezel = std::max(0.025 * w, 18.0);
    geometry.screenRadius = std::max(0.0, geometry.bodyRadius - geometry.bezel);
    geometry.screen = inset(box, geometry.bezel);
    if (hasDynamicIsland) {
        const double islandWidth = 0.3 * w;
        // Centred across, but its top stays at 30 whatever the width: a width of 1000 gives 300 by
        // 75 at (350, 30).
        geometry.island = QRectF((w - islandWidth) / 2, 30, islandWidth, 0.075 * w);
    }
    return geometry;
}

IPadGeometry iPadGeometry(QSizeF box, bool hasFrontCamera) {
    const double w = box.width();
    IPadGeometry geometry;
    geometry.bodyRadius = std::max(0.055 * w, 28.0);
    geometry.bezel = std::max(0.035 * w, 28.0);
    geometry.screenRadius = std::max(geometry.bodyRadius - 0.6 * geometry.bezel, 4.0);
    geometry.screen = inset(box, geometry.bezel);
    if (hasFrontCamera) {
        const double diameter = std::max(0.22 * geometry.bezel, 8.0);
        // Centred within the top bezel. At width 1000 the bezel is 35 and the diameter 8 (0.22 of
        // 35 is 7.7, below the floor), so the camera sits at (496, 13.5).
        geometry.camera = QRectF(w / 2 - diameter / 2, geometry.bezel / 2 - diameter / 2, diameter, diameter);
    }
    return geometry;
}

MacWindowGeometry macWindowGeometry(QSizeF box) {
    const double w = box.width();
    const double h = box.height();
    MacWindowGeometry geometry;
    geometry.cornerRadius = std::max(0.018 * w, 24.0);
    const double t = std::max(0.058 * h, 56.0);
    const double d = 0.32 * t;
    geometry.titleBarHeight = t;
    geometry.buttonDiameter = d;
    geometry.titleBar = QRectF(0, 0, w, t);
    // Buttons start 1.6 diameters apart, leaving 0.6 between them, and are centred in the bar's
    // height. With a height of 1000, t is 58 and d is 18.56, so they begin at about 24.4, 54.1 and
    // onwards in steps of 29.7.
    for (std::size_t i = 0; i < geometry.buttons.size(); ++i)
        geometry.buttons[i] = QRectF(0.42 * t + static_cast<double>(i) * 1.6 * d, (t - d) / 2, d, d);
    // A box shorter than the title bar's floor of 56 leaves content of height 0.
    geometry.content = QRectF(0, t, w, std::max(0.0, h - t));
    return geometry;
}

}  // namespace vantrel::app
