// Vantrel/Canvas/DeviceFramePainter.hpp
//
// Draws the devices of the two frame layers in their box (w × h, canvas units, origin at the box's
// top-left corner), after DeviceFrameGeometry: a phone or an iPad (body with a white edge at 0.1 and
// its shadow, the screen inset by the bezel on a grey backing, the island or the camera) and a Mac
// window (body with a black edge at 0.1 and its shadow; title bar, three buttons and content, clipped to
// the window's corners). The screen shows the screenshot the caller read for the spec, covering it,
// centred and cut, or the screenshot placeholder, with its hint where the caller asks for it.
//
// Thread-safety: any thread.
#pragma once

#include <optional>

#include <QImage>
#include <QPainter>
#include <QSizeF>

#include "Vantrel/Canvas/ScaledImages.hpp"
#include "Vantrel/Generator/Document/DeviceFrameSpec.hpp"

namespace vantrel::app {

struct DeviceFramePainter {
    struct Screen {
        std::optional<QImage> screenshot;  // none: the placeholder
        bool withHint = false;             // the placeholder's "Drop a screenshot"
        ScaledImages* copies = nullptr;    // the screenshot's copies at the shown size, if any
    };

    static void paintPhone(QPainter& painter, const PhoneFrameSpec& spec, QSizeF box, const Screen& screen);
    static void paintIPad(QPainter& painter, const IPadFrameSpec& spec, QSizeF box, const Screen& screen);
    static void paintMacWindow(QPainter& painter, const PhoneFrameSpec& spec, QSizeF box,
                               const Screen& screen);
};

}  // namespace vantrel::app
