#include "Vantrel/History/LineDiff.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel::app {

namespace {

// The forward search of the paper. Returns false when it passed the step bound. `trace` receives the
// furthest-x array as it stood before each step d (indexed by k + offset).
bool forwardSearch(const std::vector<std::string>& a, const std::vector<std::string>& b,
                   std::vector<std::vector<long>>& trace) {
    const long n = static_cast<long>(a.size());
    const long m = static_cast<long>(b.size());
    const long limit = std::min<long>(n + m, static_cast<long>(LineDiff::maxEditSteps));
    const long offset = limit + 1;
    std::vector<long> v(static_cast<std::size_t>(2 * offset + 1), 0);
    for (long d = 0; d <= limit; ++d) {
        // Only the diagonals -d..d matter to the backtrack; save just those.
        trace.emplace_back(v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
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
                return true;
        }
    }
    return false;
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

    std::vector<std::vector<long>> trace;
    if (!forwardSearch(a, b, trace))
        return markAll();

    // Backtrack: step d went from diagonal prevK to k; the saved array of step d is indexed by
    // k + d + 1.
    long x = static_cast<long>(a.size());
    long y = static_cast<long>(b.size());
    for (long d = static_cast<long>(trace.size()) - 1; d > 0; --d) {
        const auto& v = trace[static_cast<std::size_t>(d)];
        const auto at = [&](long k) { return v[static_cast<std::size_t>(k + d + 1)]; };
        const long k = x - y;
        const bool insertion = k == -d || (k != d && at(k - 1) < at(k + 1));
        const long prevK = insertion ? k + 1 : k - 1;
        const long prevX = at(prevK);
        const long prevY = prevX - prevK;
        // The end is reached inside the grid, so its path never leaves it; guard all the same.
        if (prevX < 0 || prevY < 0 || (insertion && prevY >= static_cast<long>(b.size())) ||
            (!insertion && prevX >= static_cast<long>(a.size())))
            return markAll();
        if (insertion)
            diff.inserted[static_cast<std::size_t>(prevY)] = true;
        else
            diff.removed[static_cast<std::size_t>(prevX)] = true;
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
