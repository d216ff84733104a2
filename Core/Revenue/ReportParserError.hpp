// Core/Revenue/ReportParserError.hpp
//
// The one error of reading a report file, sales or analytics: the decompressor failed (gunzip's
// exit status and message, "gunzip failed (status 1): ..."), the file unpacks to more than a report
// may ("report too large: ..."), or its unit totals leave the signed 64-bit range.
//
// Thread-safety: immutable value.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace vantrel {

class ReportParserError : public std::exception {
public:
    enum class Kind { gunzipFailed, tooLarge, sumOutOfRange };

    // gunzipFailed with the decompressor's status and message.
    ReportParserError(std::int32_t status, std::string stderrText);
    static ReportParserError tooLarge(std::string detail);
    static ReportParserError sumOutOfRange();

    Kind kind() const noexcept { return kind_; }
    std::int32_t status() const noexcept { return status_; }
    // The decompressor's message, or the detail of a report too large.
    const std::string& stderrText() const noexcept { return stderr_; }
    std::string description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }
    friend bool operator==(const ReportParserError& a, const ReportParserError& b) {
        return a.kind_ == b.kind_ && a.status_ == b.status_ && a.stderr_ == b.stderr_;
    }

private:
    ReportParserError(Kind kind, std::int32_t status, std::string text, std::string description);

    Kind kind_;
    std::int32_t status_;
    std::string stderr_;
    std::string description_;
};

// Foundation's gunzip under its default limits, its failures as ReportParserError.
std::string gunzipReport(std::string_view compressed);

// a + b, or ReportParserError sumOutOfRange when the sum leaves the signed 64-bit range.
std::int64_t checkedReportSum(std::int64_t a, std::int64_t b);

}  // namespace vantrel
