// Core/Build/AltoolOutputScan.hpp
//
// Tells whether altool refused an upload, judging its output as it streams (through the process
// runner's line handler), so a refusal followed by any amount of other output still counts, in
// whatever shape altool writes it.
//
// Each line is read with its escape sequences (colours, cursor moves) and other control characters
// (NUL among them) set aside, and each of its carriage-return segments is judged on its own: a
// progress line redrawn in place is many segments. A segment refuses when it holds "*** Error:" or
// "ERROR ITMS-" anywhere (after an unfinished progress write, a log prefix, anything), or when it
// starts with "Error:", where the start may be preceded by spaces and tabs, by the time stamp and
// process tag altool's log writes in front ("2024-03-01 10:11:12.345 altool[4242:99123] ") and by
// undecodable bytes (U+FFFD once decoded). The refusal's text runs from the marker to the segment's end
// without trailing spaces and tabs. A piece the runner cut from an over-long line is judged together
// with the end of the piece before it.
//
// altool's structured answer, a JSON object or an XML property list of any length, is read on each
// stream as it streams (AltoolAnswer), in bounded memory.
//
// firstError: the first product error of standard output's answer, else of standard error's; else the
// first refusal seen on standard output, then on standard error; else, when a segment said UPLOAD
// FAILED in any case and neither stream carried a whole answer, "altool reported UPLOAD FAILED." and
// the last 40 lines of both tails; else absent. altool's own answer decides over those words: a success
// message beside a retried chunk's "upload failed" is a success.
//
// Thread-safety: one scan per run, fed from the run's thread; no shared state.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Core/Build/AltoolAnswer.hpp"
#include "Core/Build/JSONAnswerStream.hpp"
#include "Core/Build/PlistAnswerStream.hpp"
#include "Core/Foundation/ProcessRunner.hpp"

namespace vantrel {

class AltoolOutputScan {
public:
    AltoolOutputScan() = default;
    AltoolOutputScan(const AltoolOutputScan&) = delete;
    AltoolOutputScan& operator=(const AltoolOutputScan&) = delete;

    void judge(std::string_view line, ProcessRunner::Stream stream);
    std::optional<std::string> firstError(const std::string& stdoutTail, const std::string& stderrTail) const;

    // The first refusal one line states, as firstError names it; absent when it states none.
    static std::optional<std::string> refusalIn(std::string_view line);

private:
    struct StreamScan {
        AltoolAnswer jsonAnswer;
        AltoolAnswer plistAnswer;
        JSONAnswerStream json{jsonAnswer};
        PlistAnswerStream plist{plistAnswer};
        std::optional<std::string> firstRefusal;
        std::string carry;  // the end of a piece the runner may have cut from its line
    };

    void judgeSegment(StreamScan& scan, std::string_view segment, bool afterCut);

    std::array<StreamScan, 2> streams_;  // by stream
    bool saidUploadFailed_ = false;
};

}  // namespace vantrel
