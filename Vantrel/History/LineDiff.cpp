#include "Vantrel/History/LineDiff.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <unordered_set>

#include "Core/Foundation/Text.hpp"

namespace vantrel::app {

namespace {

using Lines = std::span<const std::string>;

// Where step d's saved diagonals -d-1..d+1 start in a trace: the steps before it saved 2j + 3 each.
std::size_t traceStart(long d) {
    return static_cast<std::size_t>(d * d + 2 * d);
}

// The forward search of the paper. Returns the number of edit steps of the shortest script, or nothing
// when it passed the step bound. Given a trace, appends to it the furthest-x array's diagonals -d-1..d+1
// as they stood before each step d.
std::optional<long> forwardSearch(Lines a, Lines b, std::vector<long>* trace) {
    const long n = static_cast<long>(a.size());
    const long m = static_cast<long>(b.size());
    const long limit = std::min<long>(n + m, static_cast<long>(LineDiff::maxEditSteps));
    const long offset = limit + 1;
    std::vector<long> v(static_cast<std::size_t>(2 * offset + 1), 0);
    for (long d = 0; d <= limit; ++d) {
        if (trace != nullptr)
            trace->insert(trace->end(), v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
        for (long k = -d; k <= d; k += 2) {
            long x;
            if (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
                x = v[offset + k + 1];
            else
                x = v[offset + k - 1] + 1;
            long y = x - k;
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x >= n && y >= m)
                return d;
        }
    }
    return std::nullopt;
}

// True when no line of `a` equals a line of `b`: then the shortest script removes and inserts them all.
bool shareNoLine(Lines a, Lines b) {
    std::unordered_set<std::string_view> seen(a.begin(), a.end());
    return std::none_of(b.begin(), b.end(), [&](const std::string& line) { return seen.contains(line); });
}

std::size_t commonHead(Lines a, Lines b) {
    const auto ends = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(ends.first - a.begin());
}

}  // namespace

std::vector<std::string> LineDiff::splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

LineDiff LineDiff::compute(std::string_view previous, std::string_view current) {
    LineDiff diff;
    diff.oldLines = splitLines(previous);
    diff.newLines = splitLines(current);
    diff.removed.assign(diff.oldLines.size(), false);
    diff.inserted.assign(diff.newLines.size(), false);
    const auto markAll = [&] {
        diff.removed.assign(diff.oldLines.size(), true);
        diff.inserted.assign(diff.newLines.size(), true);
        diff.bounded = true;
        return diff;
    };
    if (diff.oldLines.size() + diff.newLines.size() > maxLines)
        return markAll();

    std::vector<std::string> a, b;
    a.reserve(diff.oldLines.size());
    b.reserve(diff.newLines.size());
    for (const auto& line : diff.oldLines)
        a.push_back(text::nfc(line));
    for (const auto& line : diff.newLines)
        b.push_back(text::nfc(line));

    // The search takes a common head on its first step; leaving it out changes nothing but the work.
    const std::size_t head = commonHead(a, b);
    const Lines restA = Lines(a).subspan(head);
    const Lines restB = Lines(b).subspan(head);
    if (shareNoLine(restA, restB)) {
        if (restA.size() + restB.size() > maxEditSteps)
            return markAll();
        std::fill(diff.removed.begin() + static_cast<long>(head), diff.removed.end(), true);
        std::fill(diff.inserted.begin() + static_cast<long>(head), diff.inserted.end(), true);
        return diff;
    }
    // A trace is kept only for a search known to end inside the bound.
    const auto steps = forwardSearch(restA, restB, nullptr);
    if (!steps)
        return markAll();
    std::vector<long> trace;
    trace.reserve(traceStart(*steps + 1));
    forwardSearch(restA, restB, &trace);

    // Backtrack: step d went from diagonal prevK to k; the saved diagonals of step d are indexed by
    // k + d + 1 from its start.
    long x = static_cast<long>(restA.size());
    long y = static_cast<long>(restB.size());
    for (long d = *steps; d > 0; --d) {
        const auto at = [&](long k) { return trace[traceStart(d) + static_cast<std::size_t>(k + d + 1)]; };
        const long k = x - y;
        const bool insertion = k == -d || (k != d && at(k - 1) < at(k + 1));
        const long prevK = insertion ? k + 1 : k - 1;
        const long prevX = at(prevK);
        const long prevY = prevX - prevK;
        // The end is reached inside the grid, so its path never leaves it; guard all the same.
        if (prevX < 0 || prevY < 0 || (insertion && prevY >= static_cast<long>(restB.size())) ||
            (!insertion && prevX >= static_cast<long>(restA.size())))
            return markAll();
        if (insertion)
            diff.inserted[head + static_cast<std::size_t>(prevY)] = true;
        else
            diff.removed[head + static_cast<std::size_t>(prevX)] = true;
        x = prevX;
        y = prevY;
    }
    return diff;
}

std::string LineDiff::countText(std::size_t count) {
    return std::to_string(count) + " chars";
}

std::string LineDiff::changeText(std::size_t previousCount, std::size_t currentCount) {
    if (previousCount == currentCount)
        return {};
    if (currentCount > previousCount)
        return "+" + std::to_string(currentCount - previousCount);
    return "-" + std::to_string(previousCount - currentCount);
}

}  // namespace vantrel::app
