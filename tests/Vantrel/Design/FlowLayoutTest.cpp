/*
 * Checks wrapping at two levels: the free functions that measure and place plain sizes, then the
 * FlowLayout that applies such rules to widgets. Measuring and placing must break rows at the same
 * points, or a parent would reserve the wrong height. In the calls here the horizontal gap comes
 * before the vertical one.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "Vantrel/Design/FlowLayout.hpp"

namespace vantrel::app {
namespace {

struct FitCase {
    const char* name;
    // Absent means unlimited, so nothing wraps.
    std::optional<double> width;
    std::vector<QSizeF> sizes;
    QSizeF expected;
};

class FlowSizeTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FlowSizeTest, MeasuresRowsAsThePlacementWillWrapThem) {
    const auto& c = GetParam();
    EXPECT_EQ(flowSizeThatFits(c.width, std::nullopt, c.sizes, 6, 4), c.expected) << c.name;
}

// A child joins a row if it ends at or before the edge: 60 + 6 + 50 = 116 fits 116 but not 100. A
// given width is returned unchanged even when a child is wider, and a height of -5 adds only the
// gap, 10 + 4 + 0 = 14.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlowSizeTest,
    ::testing::Values(
        FitCase{"wraps", 100.0, {{60, 20}, {50, 30}}, {100, 20 + 4 + 30}},
        FitCase{"ends exactly at the edge", 116.0, {{60, 20}, {50, 30}}, {116, 30}},
        FitCase{
            "no width: one row", std::nullopt, {{60, 20}, {50, 30}, {70, 10}}, {60 + 6 + 50 + 6 + 70, 30}},
        FitCase{"wider than the row", 50.0, {{80, 20}, {10, 10}}, {50, 20 + 4 + 10}},
        FitCase{"first child never moves", 50.0, {{80, 20}}, {50, 20}},
        FitCase{"negative height counts as zero on a new row", 50.0, {{40, 10}, {40, -5}}, {50, 14}},
        FitCase{"empty", 100.0, {}, {100, 0}}));

TEST(FlowPlacementTest, PlacesLeftToRightAndWrapsAtTheRightEdge) {
    const std::vector<QSizeF> sizes{{60, 20}, {50, 30}, {30, 10}, {200, 12}};
    const auto places = flowPlacements(QRectF(10, 5, 100, 300), sizes, 6, 4);
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[0], QPointF(10, 5));
    EXPECT_EQ(places[1], QPointF(10, 5 + 20 + 4));   // 60 + 6 + 50 > 100
    EXPECT_EQ(places[2], QPointF(10 + 50 + 6, 29));  // joins the second row, top-aligned
    EXPECT_EQ(places[3], QPointF(10, 29 + 30 + 4));  // wider than the bounds: its own row, not shrunk
}

TEST(FlowPlacementTest, AgreesWithTheMeasureInTheSameWidth) {
    const std::vector<QSizeF> sizes{{30, 10}, {40, 12}, {25, 8}, {50, 14}, {10, 9}, {45, 11}};
    // 75 and 76 straddle a break, since 30 + 6 + 40 = 76. At 76 the rows add up to 57 high, at 75
    // to 59.
    for (const double width : {60.0, 75.0, 76.0, 100.0, 150.0}) {
        const auto places = flowPlacements(QRectF(0, 0, width, 1000), sizes, 6, 4);
        double bottom = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            bottom = std::max(bottom, places[i].y() + sizes[i].height());
        }
        EXPECT_EQ(flowSizeThatFits(width, std::nullopt, sizes, 6, 4).height(), bottom) << width;
    }
}

class Fixed : public QWidget {
public:
    explicit Fixed(QSize size) : size_(size) {}
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

TEST(FlowLayoutTest, LaysOutWidgetsAtTheirSizeHints) {
    QWidget holder;
    auto* flow = new FlowLayout(6, 6, &holder);
    auto* first = new Fixed({60, 20});
    auto* second = new Fixed({50, 24});
    auto* hidden = new Fixed({10, 10});
    flow->addWidget(first);
    flow->addWidget(hidden);
    flow->addWidget(second);
    // The holder is never shown, so no child is visible; only the explicit hide sets this one
    // apart. Counted, it would make the single row 132 wide instead of 116.
    hidden->hide();
    EXPECT_TRUE(flow->hasHeightForWidth());
    EXPECT_EQ(flow->heightForWidth(100), 20 + 6 + 24);
    EXPECT_EQ(flow->heightForWidth(116), 24);
    EXPECT_EQ(flow->sizeHint(), QSize(116, 24));
    // The minimum height depends on the width last given through setGeometry, so the order of the
    // calls below matters.
    EXPECT_EQ(flow->minimumSize(), QSize(0, 24));  // the rows of the hint's width
    flow->setGeometry(QRect(0, 0, 100, 50));
    EXPECT_EQ(first->geometry(), QRect(0, 0, 60, 20));
    EXPECT_EQ(second->geometry(), QRect(0, 26, 50, 24));
    // Every row of the width given shows: both rows at 100, one at 116.
    EXPECT_EQ(flow->minimumSize(), QSize(0, 50));
    flow->setGeometry(QRect(0, 0, 116, 50));
    EXPECT_EQ(flow->minimumSize(), QSize(0, 24));
}

}  // namespace
}  // namespace vantrel::app

namespace vantrel::app {
namespace {

TEST(FlowLayoutTest, HintWrapsBeyondThePreferredWidth) {
    QWidget holder;
    auto* flow = new FlowLayout(6, 6, &holder);
    for (int i = 0; i < 12; ++i) {
        flow->addWidget(new Fixed({100, 20}));
    }
    // Four 100-wide items and three gaps fit 420; twelve make three rows.
    EXPECT_EQ(flow->sizeHint(), QSize(FlowLayout::preferredWidth, 3 * 20 + 2 * 6));
    auto* wide = new Fixed({500, 20});
    flow->addWidget(wide);
    EXPECT_EQ(flow->sizeHint().width(), 500);  // never narrower than its widest item
}

}  // namespace
}  // namespace vantrel::app
