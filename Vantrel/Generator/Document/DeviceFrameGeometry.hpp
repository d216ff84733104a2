// Vantrel/Generator/Document/DeviceFrameGeometry.hpp
//
// Where the pieces of a drawn device lie in its layer's box (w × h, origin at the box's top-left
// corner, canvas units): the phone's body radius 0.13·w, bezel max(0.025·w, 18), screen radius R − b
// and its island (0.3·w × 0.075·w, 30 below the top); the iPad's radius max(0.055·w, 28), bezel
// max(0.035·w, 28), screen radius max(R − 0.6·b, 4) and camera (diameter max(0.22·b, 8), centred b/2
// below the top); the Mac window's radius max(0.018·w, 24), title bar max(0.058·h, 56) with three
// buttons of 0.32·t, 0.6·d apart, the first 0.42·t from the left edge, and the content below it.
//
// A phone narrower than about 138 would get a negative screen radius: it is 0. A screen or a window's
// content never gets a negative size; a window lower than its title bar has no content, and its bar is
// cut at the box.
//
// Every body casts a shadow of blur radius 80, 60 below it.
//
// Thread-safety: pure functions over values.
#pragma once

#include <array>
#include <optional>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace vantrel::app {

struct DeviceShadow {
    static constexpr double blurRadius = 80;
    static constexpr double offsetY = 60;
};

struct PhoneGeometry {
    double bodyRadius = 0;
    double bezel = 0;
    double screenRadius = 0;
    QRectF screen;
    std::optional<QRectF> island;  // a capsule
};

struct IPadGeometry {
    double bodyRadius = 0;
    double bezel = 0;
    double screenRadius = 0;
    QRectF screen;
    std::optional<QRectF> camera;  // the circle's bounds
};

struct MacWindowGeometry {
    double cornerRadius = 0;
    double titleBarHeight = 0;
    double buttonDiameter = 0;
    QRectF titleBar;
    std::array<QRectF, 3> buttons;  // close, minimise, zoom
    QRectF content;
};

PhoneGeometry phoneGeometry(QSizeF box, bool hasDynamicIsland);
IPadGeometry iPadGeometry(QSizeF box, bool hasFrontCamera);
MacWindowGeometry macWindowGeometry(QSizeF box);

}  // namespace vantrel::app
