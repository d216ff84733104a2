// Vantrel/BuildUpload/BuildLogBuffer.hpp
//
// Where the build's tool output waits for the GUI: any thread pushes lines, the GUI takes them in
// batches (a few dozen times a second), so a flood of output costs one queued call per batch, not per
// line. Only the newest `capacity` lines are kept; older ones fall out first. Each line is classified
// when pushed: an error line holds "error:" in any case, or "** ARCHIVE FAILED **" or
// "** EXPORT FAILED **" as written. A row keeps at most kMaxRowBytes of its line, cut between
// characters and marked with the count of bytes left out, so an endless line from a tool costs the
// log capacity rows of about 2 KiB (8 MB at the default), not its length.
//
// Thread-safety: locked; push and take from any thread.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Build/BuildStage.hpp"

namespace vantrel::app {

struct BuildLogLine {
    BuildStage stage = BuildStage::preflight;
    std::string text;
    bool isError = false;
    friend bool operator==(const BuildLogLine&, const BuildLogLine&) = default;
};

class BuildLogBuffer {
public:
    static constexpr std::size_t kMaxRowBytes = 2048;

    explicit BuildLogBuffer(std::size_t capacity = 4000) : capacity_(capacity) {}

    static bool isErrorLine(std::string_view text);
    // The line as a row shows it: whole, or its first kMaxRowBytes at most and the mark of the cut.
    static std::string rowText(std::string_view text);

    void push(std::string_view text, BuildStage stage);
    // Everything pushed since the last take, oldest first.
    std::vector<BuildLogLine> take();
    void clear();

private:
    const std::size_t capacity_;
    std::mutex lock_;
    std::deque<BuildLogLine> lines_;
};

}  // namespace vantrel::app
