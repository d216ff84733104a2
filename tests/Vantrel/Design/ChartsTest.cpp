// The chart kit: scales, marks, the monotone curve, and the two painting widgets, rendered to the
// gallery in both schemes.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QVBoxLayout>

#include "Vantrel/Design/Charts/ChartScale.hpp"
#include "Vantrel/Design/Charts/ChartTicks.hpp"
#include "Vantrel/Design/Charts/LineChart.hpp"
#include "Vantrel/Design/Charts/MonotoneCurve.hpp"
#include "Vantrel/Design/Charts/Sparkline.hpp"
#include "tests/Vantrel/Support.hpp"

namespace vantrel::app::charts {
namespace {

// Sums the four points with the cubic Bernstein weights. The weights add up to 1, and at t = 0 or
// t = 1 all but one of them are zero, so the samples at the ends land on a and d themselves.
QPointF bezier(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d, double t) {
    const double u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

// Every sampled point of every segment lies between the segment's two ends (in y).
void expectWithinNeighbours(const std::vector<QPointF>& points) {
    const QPainterPath path = monotoneCurve(points);
    // One move-to element, then three elements for each cubic: its two control points and its end.
    // Four points give 1 + 3 * 3 = 10. The indexing below relies on this, hence the assert.
    // `points` must hold at least one entry, because size() - 1 is unsigned.
    ASSERT_EQ(path.elementCount(), 1 + 3 * static_cast<int>(points.size() - 1));
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        // Skips the move-to at element 0. Segment 2, for example, starts at element 7, with
        // control points at 7 and 8 and its end at 9.
        const int at = 1 + 3 * static_cast<int>(i);
        const QPointF c1 = path.elementAt(at), c2 = path.elementAt(at + 1), end = path.elementAt(at + 2);
        const double low = std::min(points[i].y(), points[i + 1].y());
        const double high = std::max(points[i].y(), points[i + 1].y());
        // Takes 21 samples, both ends included. The 1e-9 of slack absorbs rounding in the weights,
        // which could otherwise fail a flat segment where low equals high.
        for (int step = 0; step <= 20; ++step) {
            const QPointF sample = bezier(points[i], c1, c2, end, step / 20.0);
            EXPECT_GE(sample.y(), low - 1e-9) << "segment " << i;
            EXPECT_LE(sample.y(), high + 1e-9) << "segment " << i;
        }
    }
}

TEST(ChartsTest, TheCurveNeverOvershootsItsNeighbours) {
    // Covers a flat start, alternating peaks and a steep climb from 2.5 to 40. The next set has
    // uneven x gaps of 10, 1 and 19, and the last is a plain straight descent.
    expectWithinNeighbours({{0, 1}, {1, 1}, {2, 9}, {3, 2}, {4, 2.5}, {5, 40}, {6, 1}});
    expectWithinNeighbours({{0, 0}, {10, 100}, {11, 101}, {30, 0}});
    expectWithinNeighbours({{0, 5}, {1, 4}, {2, 3}, {3, 2}});
    // A flat run stays flat: ranks of 1 never draw above #1.
    const auto tangents = monotoneTangents({{0, 1}, {1, 1}, {2, 1}});
    EXPECT_EQ(tangents, (std::vector<double>{0, 0, 0}));
    // A lone point leaves just a move-to. QPainterPath::isEmpty() is true for that as well, so the
    // element count is what tells this case from the empty one below.
    EXPECT_EQ(monotoneCurve({{3, 4}}).elementCount(), 1);
    EXPECT_TRUE(monotoneCurve({}).isEmpty());
    // The area reaches from the curve down to the baseline at y = 20. Its highest point is y = 2,
    // so the height is 20 - 2 = 18, and a curve bulging above its end point would enlarge the
    // rectangle.
    const QPainterPath area = monotoneArea({{0, 10}, {5, 2}}, 20);
    EXPECT_EQ(area.boundingRect(), QRectF(0, 2, 5, 18));
}

TEST(ChartsTest, ScalesMapEitherWayRoundAndASingleValueToTheMiddle) {
    // The first pair is the domain and the second the pixels it maps to, so 12 goes to 180 and 1
    // goes to 0. Inverting 90, half of the way, gives 12 - 11 / 2 = 6.5.
    const LinearScale rank{12, 1, 180, 0};  // #1 at the top
    EXPECT_DOUBLE_EQ(rank.map(1), 0);
    EXPECT_DOUBLE_EQ(rank.map(12), 180);
    EXPECT_DOUBLE_EQ(rank.invert(90), 6.5);
    // The domain has no width, so dividing by it would give no usable position. The value goes
    // halfway between 180 and 0 instead.
    EXPECT_DOUBLE_EQ((LinearScale{1, 1, 180, 0}.map(1)), 90);
}

TEST(ChartsTest, MarksTakeNiceStepsAndIntegerMarksAreWhole) {
    EXPECT_EQ(niceTicks(0, 10, 5), (std::vector<double>{0, 2, 4, 6, 8, 10}));
    // Marks stay inside the range, so the first multiple of 0.2 is 0.4, not 0.2. The comparison is
    // exact: 0.4 + 0.2 in doubles is 0.6000000000000001, so marks made by adding up steps would
    // not equal these literals.
    EXPECT_EQ(niceTicks(0.3, 1.2, 4), (std::vector<double>{0.4, 0.6, 0.8, 1.0, 1.2}));
    EXPECT_EQ(integerTicks(1, 3, 5), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(integerTicks(1, 1, 5), (std::vector<double>{1}));
    EXPECT_EQ(integerTicks(1, 87, 5), (std::vector<double>{20, 40, 60, 80}));
    // Eight marks over a span of 2 would call for a fractional step, which integer marks must not
    // take.
    for (const double value : integerTicks(0.5, 2.5, 8))
        EXPECT_EQ(std::floor(value), value);
    // Money marks go outward where the others stay inside: 120 to 930 gains both 0 and 1000, and
    // -40 to 90 below gains -50 and 100.
    EXPECT_EQ(moneyTicks(120, 930, 4), (std::vector<double>{0, 200, 400, 600, 800, 1000}));
    EXPECT_EQ(moneyTicks(-40, 90, 4), (std::vector<double>{-50, 0, 50, 100}));
    // The marks reach past the data at both ends, so they set the domain.
    EXPECT_EQ(tickDomain({0, 200, 1000}, 120, 930), (std::pair<double, double>{0, 1000}));
}

// Holds the tick function as a plain pointer, so one table can run all three functions that share
// this signature. `name` becomes part of the test's name, so it must be unique and made of letters
// and digits.
struct TickRangeCase {
    const char* name;
    std::vector<double> (*ticks)(double, double, int);
    double from;
    double to;
    std::vector<double> expected;
};

class ChartTickRangeTest : public ::testing::TestWithParam<TickRangeCase> {};

// Ranges from stored figures: far from zero a step no longer moves a double, and an infinite or
// undefined range once looped until memory ran out.
TEST_P(ChartTickRangeTest, MarksAreBoundedAndANonFiniteRangeHasNone) {
    const auto& c = GetParam();
    EXPECT_EQ(c.ticks(c.from, c.to, 4), c.expected);
}

// Comparisons with NaN come out false, apart from !=, so a range check has to reject it explicitly
// rather than rely on from > to.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The span cases have finite ends, but 1e308 - (-1e308) exceeds the largest double, about 1.8e308,
// and becomes infinite. Equal money ends still get an axis from zero: 7 to 7 is marked in steps of
// 2 up to 8.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ChartTickRangeTest,
    ::testing::Values(
        // Steps of 50 round onto the 128-apart doubles near 1e18; each double appears once.
        TickRangeCase{"IntegerFarFromZero", integerTicks, 1e18, 1e18 + 256, {1e18, 1e18 + 128, 1e18 + 256}},
        TickRangeCase{"IntegerEqualFar", integerTicks, 1e18, 1e18, {1e18}},
        TickRangeCase{"IntegerEqualWhole", integerTicks, 3, 3, {3}},
        TickRangeCase{"IntegerEqualFraction", integerTicks, 2.5, 2.5, {}},
        TickRangeCase{"IntegerInfinite", integerTicks, 1, inf, {}},
        TickRangeCase{"IntegerNaN", integerTicks, nan, 12, {}},
        TickRangeCase{"IntegerSpanOverflows", integerTicks, -1e308, 1e308, {}},
        TickRangeCase{"MoneyFarFromZero", moneyTicks, 1e18, 1e18 + 256, {0, 2e17, 4e17, 6e17, 8e17, 1e18}},
        TickRangeCase{"MoneyEqualZero", moneyTicks, 0, 0, {0}},
        TickRangeCase{"MoneyEqualPositive", moneyTicks, 7, 7, {0, 2, 4, 6, 8}},
        TickRangeCase{"MoneyInfinite", moneyTicks, 0, inf, {}},
        TickRangeCase{"MoneyNegativeInfinite", moneyTicks, -inf, 10, {}},
        TickRangeCase{"MoneyNaN", moneyTicks, 5, nan, {}},
        TickRangeCase{"MoneySpanOverflows", moneyTicks, -1e308, 1e308, {}},
        TickRangeCase{"DayInfinite", dayTicks, 0, inf, {}}, TickRangeCase{"DayNaN", dayTicks, nan, 0, {}},
        // finite, but no whole number of seconds a date can hold
        TickRangeCase{"DayFarFuture", dayTicks, 1e300, 1e300, {}},
        TickRangeCase{"DayFarPast", dayTicks, -1e300, 0, {}},
        TickRangeCase{"DayReachingPastTheLastDate", dayTicks, 0, 1e20, {}},
        // whole seconds, past the last date: each day read as invalid
        TickRangeCase{"DayPastTheLastDate", dayTicks, 9.3e15, 9.4e15, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartsTest, DayMarksSitOnLocalMidnightsAWholeNumberOfDaysApart) {
    // Starts in the afternoon, so midnight of 1 March is already outside the range and the first
    // mark must be 2 March. With 29 days and about five marks the step is a week: 2, 9, 16, 23 and
    // 30 March.
    const QDateTime start(QDate(2026, 3, 1), QTime(15, 30));
    const double from = static_cast<double>(start.toSecsSinceEpoch());
    const double to = from + 29 * 86400.0;
    const auto ticks = dayTicks(from, to, 5);
    ASSERT_GE(ticks.size(), 4u);
    ASSERT_LE(ticks.size(), 6u);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const auto at = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(ticks[i]));
        EXPECT_EQ(at.time(), QTime(0, 0));
        EXPECT_GE(ticks[i], from);
        EXPECT_LE(ticks[i], to);
        if (i > 0) {
            // Counts calendar dates, not seconds, because a week with a daylight saving change is
            // not 7 * 86400 seconds long.
            EXPECT_EQ(
                QDateTime::fromSecsSinceEpoch(static_cast<qint64>(ticks[i - 1])).date().daysTo(at.date()), 7);
        }
    }
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(ticks.front())).date(), QDate(2026, 3, 2));
}

TEST(ChartsTest, LabelCallbacksNameEachMarkAndRanksLabelWholeValuesOnly) {
    // A rank of 1.5 keeps its mark but gets an empty label, whereas wholeLabel below rounds 2.4 to
    // "2".
    EXPECT_EQ(labelled({1, 1.5, 3}, rankLabel), (std::vector<Tick>{{1, "#1"}, {1.5, ""}, {3, "#3"}}));
    EXPECT_EQ(labelled({2.4}, wholeLabel), (std::vector<Tick>{{2.4, "2"}}));
    EXPECT_EQ(labelled({5}, [](double v) { return QStringLiteral("$%1").arg(v); }).front().label, "$5");
}

// The hover checks depend on these x values: the point at x = 3 is also index 3.
LineChart::Series rankSeries() {
    LineChart::Series series;
    series.points = {{0, 12}, {1, 9}, {2, 9}, {3, 4}, {4, 6}};
    series.color = &DesignTokens::Palette::success;
    return series;
}

TEST(ChartsTest, TheRankChartPutsNumberOneOnTopAndHoverFindsTheNearestPoint) {
    LineChart chart;
    chart.resize(400, 180);
    chart.setSeries({rankSeries()});
    // The domain is given as 12 to 1, in that order, which turns the axis over so that rank 1 lies
    // on the top edge of the plot.
    chart.setYAxis({labelled(integerTicks(1, 12, 5), rankLabel), std::pair<double, double>{12, 1}, true});
    chart.setXAxis({labelled({0, 2, 4}, wholeLabel), std::nullopt, true});
    const QRectF plot = chart.plotRect();
    EXPECT_DOUBLE_EQ(chart.yScale().map(1), plot.top());
    EXPECT_DOUBLE_EQ(chart.yScale().map(12), plot.bottom());

    chart.setHoverText([](std::size_t, std::size_t point) { return QStringLiteral("point %1").arg(point); });
    // 2.9 lies between points 2 and 3 but closer to 3, so picking the point to the left would fail
    // here.
    chart.hoverAt(QPointF(chart.xScale().map(2.9), plot.center().y()));
    ASSERT_TRUE(chart.hovered().has_value());
    EXPECT_EQ(chart.hovered()->point, 3u);
    EXPECT_EQ(chart.hoverText(), "point 3");
    // 40 pixels below the widget's bottom edge: leaving the chart must clear the hover, not keep
    // the last point.
    chart.hoverAt(QPointF(plot.center().x(), chart.height() + 40));
    EXPECT_FALSE(chart.hovered().has_value());
}

TEST(ChartsTest, GalleryRendersTheChartsInBothSchemes) {
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* rank = new LineChart(&holder);
    rank->setFixedHeight(180);
    rank->setSeries({rankSeries()});
    rank->setYAxis({labelled(integerTicks(1, 12, 5), rankLabel), std::pair<double, double>{12, 1}, true});
    rank->setXAxis({labelled({0, 1, 2, 3, 4}, [](double v) { return QStringLiteral("Mar %1").arg(5 + v); }),
                    std::nullopt, true});
    rank->setHoverText([](std::size_t, std::size_t) { return QStringLiteral("Mar 8\n#4"); });
    layout->addWidget(rank);

    auto* money = new LineChart(&holder);
    money->setFixedHeight(180);
    LineChart::Series revenue;
    revenue.points = {{0, 120}, {1, 340}, {2, 280}, {3, 610}, {4, 930}, {5, 720}};
    revenue.area = true;
    revenue.marks = false;
    money->setSeries({revenue});
    // Gives marks from 0 to 1000. The axis takes its domain from them through tickDomain, so the
    // revenue line and the goal at 500 both fall inside the plot.
    const auto ticks = moneyTicks(120, 930, 4);
    money->setYAxis({labelled(ticks, [](double v) { return QStringLiteral("$%1").arg(v); }),
                     tickDomain(ticks, 0, 930), true});
    money->setXAxis({labelled({0, 5}, wholeLabel), std::nullopt, false});
    money->setRules({{500, QStringLiteral("Goal"), &DesignTokens::Palette::warning, true}});
    layout->addWidget(money);

    auto* spark = new Sparkline(&holder);
    spark->setPoints({{0, 3}, {1, 5}, {2, 4}, {3, 8}, {4, 7}});
    spark->setFixedSize(120, 32);
    layout->addWidget(spark);
    holder.resize(520, 460);
    // Shown before hovering, because the layout sizes its children only once it is activated, and
    // the hover position is computed from the chart's plot area.
    holder.show();
    rank->hoverAt(QPointF(rank->xScale().map(3), rank->plotRect().center().y()));
    EXPECT_EQ(spark->drawnPoints().size(), 5u);
    testing::saveSchemeRenders(holder, QStringLiteral("charts"), QSize(520, 460));
}

}  // namespace
}  // namespace vantrel::app::charts
