/*
 * Builds the report error in its three kinds and wraps the two operations that raise it, unpacking
 * and adding. gunzipReport turns Foundation's GzipError into it, and checkedReportSum raises it
 * for a sum that does not fit, so callers have one type to catch for both.
 */
#include "Core/Revenue/ReportParserError.hpp"

#include "Core/Foundation/Gzip.hpp"
#include "Core/Foundation/Numbers.hpp"

namespace vantrel {

ReportParserError::ReportParserError(Kind kind, std::int32_t status, std::string text,
                                     std::string description)
    : kind_(kind), status_(status), stderr_(std::move(text)), description_(std::move(description)) {}

// `stderrText` is copied, not moved, because the description is built from it in the same call.
ReportParserError::ReportParserError(std::int32_t status, std::string stderrText)
    : ReportParserError(Kind::gunzipFailed, status, stderrText, gunzipFailedDescription(status, stderrText)) {
}

ReportParserError ReportParserError::tooLarge(std::string detail) {
    // Built before `detail` is moved away.
    std::string description = "report too large: " + detail;
    return {Kind::tooLarge, 0, std::move(detail), std::move(description)};
}

ReportParserError ReportParserError::sumOutOfRange() {
    return {Kind::sumOutOfRange,
            0,
            {},
            "The report's sums leave the 64-bit integer range; the report cannot be totalled."};
}

std::string gunzipReport(std::string_view compressed) {
    try {
        return gunzip(compressed);
    } catch (const GzipError& error) {
        // Sorted out first, as a file over the limit is no decompressor failure and carries status
        // 0.
        if (error.kind() == GzipError::Kind::tooLarge)
            throw ReportParserError::tooLarge(error.what());
        throw ReportParserError(error.status(), error.what());
    }
}

std::int64_t checkedReportSum(std::int64_t a, std::int64_t b) {
    const auto sum = numbers::checkedSum(a, b);
    if (!sum)
        throw ReportParserError::sumOutOfRange();
    return *sum;
}

}  // namespace vantrel
