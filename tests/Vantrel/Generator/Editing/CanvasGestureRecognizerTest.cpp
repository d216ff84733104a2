// Taps and drags on the canvas: which layer a press picks, the drag threshold in screen pixels, and
// the order of the drag's calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vantrel/Generator/Editing/CanvasGestureRecognizer.hpp"
#include "Vantrel/Generator/Editing/CanvasHitTest.hpp"

namespace vantrel::app {
namespace {

// Layers are visible, unlocked and unturned unless the caller says otherwise. The rectangle is the
// unturned box in canvas units.
CanvasLayer box(const char* name, QRectF rect, bool locked = false, bool visible = true,
                double rotation = 0) {
    CanvasLayer layer;
    layer.id = QUuid::createUuid();
    layer.name = name;
    layer.kind = ImageSpec{};
    layer.x = rect.x();
    layer.y = rect.y();
    layer.width = rect.width();
    layer.height = rect.height();
    layer.locked = locked;
    layer.visible = visible;
    layer.rotation = rotation;
    return layer;
}

// Writes down each callback as text so a test can compare a whole gesture in order. The callbacks
// capture this, so a Recorded must stay where it was built: in a copy they would still write to
// the first object's list. Layer ids are not recorded, only that a call came.
struct Recorded {
    std::vector<std::string> calls;
    CanvasGestureRecognizer recognizer{{
        [this](const LayerId&) { calls.push_back("select"); },
        [this](const LayerId&, QSizeF t) { calls.push_back("begin " + text(t)); },
        [this](QSizeF t) { calls.push_back("change " + text(t)); },
        [this] { calls.push_back("end"); },
    }};

    // Fractions are cut off, so the tests use whole translations.
    static std::string text(QSizeF translation) {
        return std::to_string(static_cast<int>(translation.width())) + "," +
               std::to_string(static_cast<int>(translation.height()));
    }
};

TEST(CanvasHitTestTest, TheTopmostVisibleBoxWinsLockedOrNot) {
    // Later entries lie in front. "hidden" covers "bottom" completely, so (50, 50) reaching
    // "bottom" shows that invisible layers are skipped, and (150, 150) shows that a lock does not
    // stop a hit.
    const CanvasState state{
        CanvasKind::iPhone69,
        SolidBackground{"#000000"},
        {box("bottom", {0, 0, 400, 400}), box("hidden", {0, 0, 400, 400}, false, false),
         box("locked", {100, 100, 100, 100}, true), box("turned", {300, 0, 200, 100}, false, true, 90)}};
    struct Case {
        QPointF point;
        const char* layer;
    };
    for (const Case& c : {Case{{50, 50}, "bottom"}, Case{{150, 150}, "locked"}, Case{{450, 90}, "turned"},
                          Case{{450, 150}, nullptr}, Case{{700, 700}, nullptr}}) {
        // Points into state, and is null when no visible box holds the point.
        const CanvasLayer* hit = layerAt(state, c.point);
        // The turned layer keeps its unturned 200 x 100 box: (450, 150) lies in the drawing, not the box.
        if (c.layer)
            EXPECT_EQ(hit ? hit->name : "none", c.layer);
        else
            EXPECT_EQ(hit, nullptr) << c.point.x() << "," << c.point.y();
    }
}

TEST(CanvasGestureRecognizerTest, ALockedLayerSwallowsTheGestureAndAHiddenOneLetsItThrough) {
    const CanvasState state{CanvasKind::iPhone69,
                            SolidBackground{"#000000"},
                            {box("beneath", {0, 0, 400, 400}), box("locked", {100, 100, 100, 100}, true),
                             box("hidden", {300, 300, 100, 100}, false, false)}};
    Recorded locked;
    locked.recognizer.press(state, {150, 150}, 1);
    // Moves 30 and 40 canvas units, 50 screen pixels at scale 1 and far past the threshold, so the
    // silence comes from the lock. The layer beneath is not picked in its place.
    locked.recognizer.move({180, 190});
    locked.recognizer.release();
    EXPECT_TRUE(locked.calls.empty());

    Recorded hidden;
    hidden.recognizer.press(state, {350, 350}, 1);
    hidden.recognizer.release();
    // The point lies inside both "hidden" and "beneath", so the select can only have come from
    // "beneath".
    EXPECT_EQ(hidden.calls, std::vector<std::string>{"select"});
}

TEST(CanvasGestureRecognizerTest, SixScreenPixelsMakeADragOfBeginChangePairsAndOneEnd) {
    const CanvasState state{
        CanvasKind::iPhone69, SolidBackground{"#000000"}, {box("layer", {0, 0, 1000, 1000})}};

    Recorded tap;  // 5 screen pixels at a quarter scale are 20 canvas units
    tap.recognizer.press(state, {100, 100}, 0.25);
    tap.recognizer.move({120, 100});
    tap.recognizer.release();
    EXPECT_EQ(tap.calls, std::vector<std::string>{"select"});

    Recorded drag;
    drag.recognizer.press(state, {100, 100}, 0.25);
    // 24 canvas units at a quarter scale are exactly 6 screen pixels, so reaching the threshold is
    // enough to start the drag.
    drag.recognizer.move({124, 100});
    // Back to about 3.5 screen pixels from the press, which is under the threshold, but a drag
    // that has begun goes on.
    drag.recognizer.move({110, 90});
    drag.recognizer.release();
    // Translations count from the press, not from the last move. Begin is sent again before each
    // change, so whoever receives it must keep the first start and ignore the repeats. A drag
    // sends no select of its own.
    EXPECT_EQ(drag.calls, (std::vector<std::string>{"begin 24,0", "change 24,0", "begin 10,-10",
                                                    "change 10,-10", "end"}));
}

}  // namespace
}  // namespace vantrel::app
