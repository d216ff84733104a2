// Vantrel/Generator/Document/CanvasLayer.hpp
//
// One layer of a design: its identity (never changed after creation), its name in the layers list, its
// content, the top-left corner and size of its unrotated box in canvas pixels, its rotation (degrees,
// clockwise on screen, about the box centre), its opacity (0…1), and whether it is drawn, whether it
// can be picked and dragged on the canvas, and whether the editor keeps its proportions.
//
// Coding form: "id" (the UUID in its 36-character form), "name", "kind" (CanvasLayerKind's object) and
// "x", "y", "width", "height" are required; "rotation" (0), "opacity" (1), "visible" (true), "locked"
// and "aspectLocked" (false) default when absent or null. Writing writes every key.
//
// Equality compares all twelve fields, the id included.
//
// Errors: from_json throws JSONDecodeError. Thread-safety: values.
#pragma once

#include <string>

#include <QRectF>
#include <QUuid>

#include "Core/Foundation/JSON.hpp"
#include "Vantrel/Generator/Document/CanvasLayerKind.hpp"

namespace vantrel::app {

using LayerId = QUuid;

struct CanvasLayer {
    LayerId id;
    std::string name;
    CanvasLayerKind kind;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double rotation = 0;
    double opacity = 1;
    bool visible = true;
    bool locked = false;
    bool aspectLocked = false;

    QRectF box() const { return {x, y, width, height}; }

    friend bool operator==(const CanvasLayer&, const CanvasLayer&) = default;
};

JSON toJSON(const CanvasLayer& layer);
void from_json(const JSONReader& reader, CanvasLayer& layer);

}  // namespace vantrel::app
