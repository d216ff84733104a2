// Core/Build/AltoolOutputScan.hpp
//
// Tells whether altool refused an upload, judging its output line by line as it streams (through the
// process runner's line handler), so a refusal followed by any amount of other output still counts.
// A refusal line holds "*** Error:", "ERROR ITMS-" or "Error:" at its start, where the start may be
// preceded by spaces and tabs, by the time stamp and process tag altool's log writes in front
// ("2024-03-01 10:11:12.345 altool[4242:99123] ") and by undecodable bytes (U+FFFD once decoded);
// the refusal's text runs from the marker to the line's end without trailing spaces, tabs and
// carriage returns. altool's JSON answer is its last output, so its product errors are read from the
// tails the runner keeps.
//
// firstError: the first product error of a whole JSON object in standard output's tail, else in
// standard error's; else the first refusal line seen on standard output, then on standard error;
// else, when any line said UPLOAD FAILED in any case, "altool reported UPLOAD FAILED." and the last
// 40 lines of both tails; else absent.
//
// Thread-safety: one scan per run, fed from the run's thread; no shared state.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Core/Foundation/ProcessRunner.hpp"

namespace vantrel {

class AltoolOutputScan {
public:
    void judge(std::string_view line, ProcessRunner::Stream stream);
    std::optional<std::string> firstError(const std::string& stdoutTail, const std::string& stderrTail) const;

    // The refusal one line states, as firstError names it; absent for any other line.
    static std::optional<std::string> refusalIn(std::string_view line);

private:
    std::array<std::optional<std::string>, 2> firstRefusal_;  // by stream
    bool saidUploadFailed_ = false;
};

}  // namespace vantrel
