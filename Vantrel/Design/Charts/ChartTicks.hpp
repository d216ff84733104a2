// Vantrel/Design/Charts/ChartTicks.hpp
//
// Where an axis puts its marks and what they read. Values get "nice" steps (1, 2 or 5 times a power of
// ten) about `desired` times across the domain; integer marks never fall between whole numbers;
// day marks sit on local midnights a whole number of days apart; money marks start from zero (or
// below it, for losses) and the domain widens to the outer marks. A label callback turns each value
// into its text; an empty text leaves the mark unlabelled.
//
// Marks are computed as first + k × step, at most a thousand of them; a range that is not finite (or
// whose span is not) gives no marks, and far from zero a value the doubles cannot tell from the mark
// before it is left out.
//
// Times are seconds since the epoch; days are the local time zone's. A time range reaching beyond the
// dates QDateTime holds gives no marks.
//
// Thread-safety: pure functions.
#pragma once

#include <functional>
#include <vector>

#include <QString>

namespace vantrel::app::charts {

struct Tick {
    double value = 0;
    QString label;
    friend bool operator==(const Tick&, const Tick&) = default;
};

using TickLabel = std::function<QString(double value)>;

// 1, 2 or 5 times a power of ten, near span / desired; 1 for an empty span.
double niceStep(double span, int desired);
// Multiples of the nice step within [from, to] (either order), ascending.
std::vector<double> niceTicks(double from, double to, int desired);
// Whole numbers only, at least 1 apart; a one-value domain gives that value when it is whole.
std::vector<double> integerTicks(double from, double to, int desired);
// Local midnights within [from, to], 1, 2, 3, 7, 14 or 30 days apart, about `desired` of them.
std::vector<double> dayTicks(double fromSeconds, double toSeconds, int desired);
// Nice marks over [min(0, low), high], starting at zero or the first mark below it.
std::vector<double> moneyTicks(double low, double high, int desired);
// The domain the marks cover: the first and the last of `ticks`, else [from, to].
std::pair<double, double> tickDomain(const std::vector<double>& ticks, double from, double to);

std::vector<Tick> labelled(const std::vector<double>& values, const TickLabel& label);

// "#n" for a whole n, else empty (rank axes label whole ranks only).
QString rankLabel(double value);
// The value rounded to a whole number, without grouping.
QString wholeLabel(double value);

}  // namespace vantrel::app::charts
