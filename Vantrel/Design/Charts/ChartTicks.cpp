/*
 * Chooses round positions for axis marks and pairs them with texts. The value functions order or
 * extend their range, reject one that is not finite, take a step from niceStep and walk upwards in
 * counted steps; dayTicks instead walks calendar days. Their ascending result can go to labelled
 * for the texts and to tickDomain for the range the axis should show.
 */
#include "Vantrel/Design/Charts/ChartTicks.hpp"

#include <algorithm>
#include <cmath>

#include <QDateTime>

namespace vantrel::app::charts {

namespace {

// A tolerance in fractions of a step, for marks that rounding has pushed just past a limit.
constexpr double epsilon = 1e-9;
constexpr double daySeconds = 86400;
// Far more marks than any axis asks for; outside figures never make the loops run longer.
constexpr long long maxTicks = 1000;
// A step index beyond this could not be held as a whole number.
constexpr double maxStepIndex = 4e18;
// QDateTime holds milliseconds since the epoch in 64 bits; a month inside that, so every midnight a
// step of days reaches is a date it holds, in any zone.
constexpr double maxDateSeconds = 9223372036854775.0 - 32 * daySeconds;
constexpr int maxDayTicks = 400;

bool finiteRange(double from, double to) {
    // The span is tested as well because two finite ends can overflow it: from -1e308 to 1e308 is
    // infinite.
    return std::isfinite(from) && std::isfinite(to) && std::isfinite(to - from);
}

// Appends `value` unless the doubles cannot tell it from the mark before it (far from zero a small
// step no longer moves the value).
void appendAdvancing(std::vector<double>& ticks, double value) {
    if (ticks.empty() || value > ticks.back())
        ticks.push_back(value);
}

// k steps as one product (or quotient), so 3 steps of 0.2 read 0.6 and not 0.6000000000000001.
double multipleOf(double step, long long k) {
    // A step of 1 or more is whole, so its product needs no correction. For 0.2 the exponent is -1
    // and the scale 10, so k = 3 gives 3 * 2 / 10 = 0.6.
    const double exponent = std::floor(std::log10(step));
    if (exponent >= 0)
        return static_cast<double>(k) * step;
    const double scale = std::pow(10, -exponent);
    return static_cast<double>(k) * std::round(step * scale) / scale;
}

}  // namespace

// The raw step is split into a power of ten and a factor from 1 to 10, which is then rounded to 1,
// 2, 5 or 10. A span of 100 with 4 desired gives 25 = 2.5 * 10, so the step is 20. A count below 1
// is taken as 1, and NaN gives a step of 1.
double niceStep(double span, int desired) {
    span = std::fabs(span);
    if (!(span > 0) || !std::isfinite(span))
        return 1;
    const double raw = span / std::max(1, desired);
    const double magnitude = std::pow(10, std::floor(std::log10(raw)));
    const double normal = raw / magnitude;
    const double factor = normal < 1.5 ? 1 : normal < 3 ? 2 : normal < 7 ? 5 : 10;
    return factor * magnitude;
}

std::vector<double> niceTicks(double from, double to, int desired) {
    if (from > to)
        std::swap(from, to);
    if (!finiteRange(from, to))
        return {};
    if (from == to)
        return {from};
    const double step = niceStep(to - from, desired);
    // From 0.3 to 1.1 with 4 desired the step is 0.2 and the first index ceil(1.5) = 2, giving
    // 0.4, 0.6, 0.8 and 1.0.
    const double firstIndex = std::ceil(from / step - epsilon);
    // Checked before the cast, since converting a double that long long cannot hold is undefined;
    // the negated form also catches NaN.
    if (!(std::fabs(firstIndex) < maxStepIndex))
        return {};
    std::vector<double> ticks;
    const auto first = static_cast<long long>(firstIndex);
    for (long long k = first; k < first + maxTicks && multipleOf(step, k) <= to + step * epsilon; ++k)
        appendAdvancing(ticks, multipleOf(step, k));
    return ticks;
}

std::vector<double> integerTicks(double from, double to, int desired) {
    if (from > to)
        std::swap(from, to);
    if (!finiteRange(from, to))
        return {};
    if (from == to)
        return std::floor(from) == from ? std::vector<double>{from} : std::vector<double>{};
    // Without the lower bound a short range would end up dividing by zero: a span of 1 with 5
    // desired has a nice step of 0.2, which rounds to 0.
    const double step = std::max(1.0, std::round(niceStep(to - from, desired)));
    const double first = std::ceil(from / step) * step;
    std::vector<double> ticks;
    for (long long k = 0; k < maxTicks; ++k) {
        const double value = first + static_cast<double>(k) * step;
        if (!(value <= to))
            break;
        appendAdvancing(ticks, value);
    }
    return ticks;
}

std::vector<double> dayTicks(double fromSeconds, double toSeconds, int desired) {
    if (fromSeconds > toSeconds)
        std::swap(fromSeconds, toSeconds);
    if (!(fromSeconds >= -maxDateSeconds && toSeconds <= maxDateSeconds))  // NaN too
        return {};
    const double spanDays = (toSeconds - fromSeconds) / daySeconds;
    int step = 30;
    // Takes the smallest step that needs no more than `desired` intervals: for 20 days and 5
    // desired, 3 still gives 6.7 but 7 gives 2.9. A longer range keeps 30.
    for (const int candidate : {1, 2, 3, 7, 14, 30})
        if (spanDays / candidate <= std::max(1, desired)) {
            step = candidate;
            break;
        }
    const auto start = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(fromSeconds)));
    QDate day = start.date();
    if (start.time() != QTime(0, 0))
        day = day.addDays(1);
    std::vector<double> ticks;
    for (int k = 0; k < maxDayTicks; ++k, day = day.addDays(step)) {
        // Each midnight is asked of the calendar, not reached by adding 86400 seconds, because a
        // day with a clock change is shorter or longer.
        const double at = static_cast<double>(day.startOfDay().toSecsSinceEpoch());
        if (at > toSeconds)
            break;
        // Needed for a start half a second past midnight: rounded down it reads as midnight, which
        // lies before the range.
        if (at >= fromSeconds)
            ticks.push_back(at);
    }
    return ticks;
}

std::vector<double> moneyTicks(double low, double high, int desired) {
    if (!std::isfinite(low) || !std::isfinite(high))
        return {};
    const double from = std::min(0.0, low);
    const double to = std::max(from, high);
    if (!finiteRange(from, to))
        return {};
    if (from == to)
        return {0};
    const double step = niceStep(to - from, desired);
    // Rounds down so that a loss lies above the lowest mark. For -30 to 90 with 4 desired the step
    // is 50 and the marks are -50, 0, 50 and 100.
    const double first = std::floor(from / step + epsilon) * step;
    std::vector<double> ticks;
    for (long long k = 0; k < maxTicks; ++k) {
        const double value = first + static_cast<double>(k) * step;
        // Lets the marks run on to the first one at or above `to`; the tolerance prevents a
        // further one when `to` is itself a mark.
        if (!std::isfinite(value) || !(value < to + step - step * epsilon))
            break;
        // A rounding remainder around zero becomes exactly 0, so its label cannot show a tiny or
        // negative figure.
        appendAdvancing(ticks, std::fabs(value) < step * epsilon ? 0 : value);
    }
    return ticks;
}

// Expects ascending ticks, as it takes the first and last for the extremes. It only widens: with
// marks from 0 to 80 and data up to 95 the upper end is 95. Fewer than two marks leave the range
// alone.
std::pair<double, double> tickDomain(const std::vector<double>& ticks, double from, double to) {
    if (ticks.size() < 2)
        return {from, to};
    return {std::min(ticks.front(), from), std::max(ticks.back(), to)};
}

std::vector<Tick> labelled(const std::vector<double>& values, const TickLabel& label) {
    std::vector<Tick> ticks;
    ticks.reserve(values.size());
    for (const double value : values)
        ticks.push_back({value, label ? label(value) : QString()});
    return ticks;
}

QString rankLabel(double value) {
    if (std::floor(value) != value)
        return {};
    return QStringLiteral("#%1").arg(static_cast<long long>(value));
}

QString wholeLabel(double value) {
    // Halves go away from zero: 2.5 reads 3 and -2.5 reads -3.
    return QString::number(static_cast<long long>(std::llround(value)));
}

}  // namespace vantrel::app::charts
