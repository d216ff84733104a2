#include "Vantrel/Design/Charts/ChartTicks.hpp"

#include <algorithm>
#include <cmath>

#include <QDateTime>

namespace vantrel::app::charts {

namespace {

constexpr double epsilon = 1e-9;
constexpr double daySeconds = 86400;

// k steps as one product (or quotient), so 3 steps of 0.2 read 0.6 and not 0.6000000000000001.
double multipleOf(double step, long long k) {
    const double exponent = std::floor(std::log10(step));
    if (exponent >= 0)
        return static_cast<double>(k) * step;
    const double scale = std::pow(10, -exponent);
    return static_cast<double>(k) * std::round(step * scale) / scale;
}

}  // namespace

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
    if (!std::isfinite(from) || !std::isfinite(to))
        return {};
    if (from == to)
        return {from};
    const double step = niceStep(to - from, desired);
    std::vector<double> ticks;
    for (auto k = static_cast<long long>(std::ceil(from / step - epsilon));
         multipleOf(step, k) <= to + step * epsilon; ++k)
        ticks.push_back(multipleOf(step, k));
    return ticks;
}

std::vector<double> integerTicks(double from, double to, int desired) {
    if (from > to)
        std::swap(from, to);
    if (!std::isfinite(from) || !std::isfinite(to))
        return {};
    if (from == to)
        return std::floor(from) == from ? std::vector<double>{from} : std::vector<double>{};
    const double step = std::max(1.0, std::round(niceStep(to - from, desired)));
    std::vector<double> ticks;
    for (double value = std::ceil(from / step) * step; value <= to; value += step)
        ticks.push_back(value);
    return ticks;
}

std::vector<double> dayTicks(double fromSeconds, double toSeconds, int desired) {
    if (fromSeconds > toSeconds)
        std::swap(fromSeconds, toSeconds);
    if (!std::isfinite(fromSeconds) || !std::isfinite(toSeconds))
        return {};
    const double spanDays = (toSeconds - fromSeconds) / daySeconds;
    int step = 30;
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
    for (; ticks.size() < 400; day = day.addDays(step)) {
        const double at = static_cast<double>(day.startOfDay().toSecsSinceEpoch());
        if (at > toSeconds)
            break;
        if (at >= fromSeconds)
            ticks.push_back(at);
    }
    return ticks;
}

std::vector<double> moneyTicks(double low, double high, int desired) {
    const double from = std::min(0.0, low);
    const double to = std::max(from, high);
    if (from == to)
        return {0};
    const double step = niceStep(to - from, desired);
    std::vector<double> ticks;
    for (double value = std::floor(from / step + epsilon) * step; value < to + step - step * epsilon;
         value += step)
        ticks.push_back(std::fabs(value) < step * epsilon ? 0 : value);
    return ticks;
}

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
    return QString::number(static_cast<long long>(std::llround(value)));
}

}  // namespace vantrel::app::charts
