#include "Core/Build/AltoolOutputScan.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD, what an undecodable byte became
// Markers no other text of altool holds: a refusal wherever they stand.
constexpr std::string_view kAnywhereMarkers[] = {"*** Error:", "ERROR ITMS-"};
constexpr std::string_view kLeadingMarker = "Error:";
// Enough of a cut piece's end to hold any marker, and the words of a failed upload.
constexpr std::size_t kCarryBytes = 64;

bool isSetAside(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\r') || c == 0x7F;
}

// The end of the escape sequence that starts at `at` (an ESC): CSI sequences to their final byte,
// OSC and the other string sequences to BEL or ST, others after their intermediates and final byte.
std::size_t escapeEnd(std::string_view line, std::size_t at) {
    std::size_t next = at + 1;
    if (next >= line.size())
        return next;
    const char kind = line[next++];
    if (kind == '[') {
        while (next < line.size() && !(line[next] >= 0x40 && line[next] <= 0x7E))
            ++next;
        return std::min(next + 1, line.size());
    }
    if (kind == ']' || kind == 'P' || kind == 'X' || kind == '^' || kind == '_') {
        while (next < line.size()) {
            if (line[next] == '\a')
                return next + 1;
            if (line[next] == '\x1b' && next + 1 < line.size() && line[next + 1] == '\\')
                return next + 2;
            ++next;
        }
        return next;
    }
    if (kind >= 0x20 && kind <= 0x2F) {
        while (next < line.size() && line[next] >= 0x20 && line[next] <= 0x2F)
            ++next;
        return std::min(next + 1, line.size());
    }
    return next;
}

// The line without escape sequences and control characters other than tabs and carriage returns.
std::string setAside(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t at = 0; at < line.size();) {
        const auto c = static_cast<unsigned char>(line[at]);
        if (c == 0x1B) {
            at = escapeEnd(line, at);
        } else {
            if (!isSetAside(c))
                out += static_cast<char>(c);
            ++at;
        }
    }
    return out;
}

bool needsSettingAside(std::string_view line) {
    for (const char c : line)
        if (c == '\x1b' || isSetAside(static_cast<unsigned char>(c)))
            return true;
    return false;
}

// Drops leading spaces, tabs and undecodable bytes.
std::string_view skipFiller(std::string_view text) {
    while (!text.empty()) {
        if (text.front() == ' ' || text.front() == '\t')
            text.remove_prefix(1);
        else if (text.starts_with(kReplacement))
            text.remove_prefix(kReplacement.size());
        else
            break;
    }
    return text;
}

// The segment after the time stamp and process tag of a log line ("2024-03-01 10:11:12.345
// altool[4242:99123] "); the segment itself when it has none.
std::string_view afterLogPrefix(std::string_view line) {
    if (line.empty() || line.front() < '0' || line.front() > '9')
        return line;
    const auto close = line.find(']');
    if (close == std::string_view::npos || line.substr(0, close).find('[') == std::string_view::npos)
        return line;
    return line.substr(close + 1);
}

std::string trimmedEnd(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return std::string(text);
}

std::optional<std::string> anywhereRefusal(std::string_view segment) {
    auto first = std::string_view::npos;
    for (const auto marker : kAnywhereMarkers)
        first = std::min(first, segment.find(marker));
    if (first == std::string_view::npos)
        return std::nullopt;
    return trimmedEnd(segment.substr(first));
}

std::optional<std::string> leadingRefusal(std::string_view segment) {
    const auto message = skipFiller(afterLogPrefix(skipFiller(segment)));
    if (!message.starts_with(kLeadingMarker))
        return std::nullopt;
    return trimmedEnd(message);
}

std::optional<std::string> segmentRefusal(std::string_view segment) {
    if (auto refusal = anywhereRefusal(segment))
        return refusal;
    return leadingRefusal(segment);
}

bool saysUploadFailed(std::string_view text) {
    return text::lowercased(text).find("upload failed") != std::string::npos;
}

// Calls `each` with every carriage-return segment of the line, in order.
template <class Each>
void forEachSegment(std::string_view line, Each&& each) {
    while (true) {
        const auto cr = line.find('\r');
        each(line.substr(0, cr));
        if (cr == std::string_view::npos)
            return;
        line.remove_prefix(cr + 1);
    }
}

// The runner cuts a line longer than its limit into pieces of about that size; a shorter one ended
// with a line feed.
bool mayBeCut(std::string_view piece) {
    return piece.size() + 3 >= ProcessRunner::kMaxLineBytes;
}

std::string carriedEnd(std::string_view line) {
    const auto cr = line.rfind('\r');
    auto segment = cr == std::string_view::npos ? line : line.substr(cr + 1);
    if (segment.size() > kCarryBytes) {
        segment.remove_prefix(segment.size() - kCarryBytes);
        while (!segment.empty() && (static_cast<unsigned char>(segment.front()) & 0xC0) == 0x80)
            segment.remove_prefix(1);
    }
    return std::string(segment);
}

}  // namespace

std::optional<std::string> AltoolOutputScan::refusalIn(std::string_view line) {
    const auto clean = setAside(line);
    std::optional<std::string> refusal;
    forEachSegment(clean, [&](std::string_view segment) {
        if (!refusal)
            refusal = segmentRefusal(segment);
    });
    return refusal;
}

void AltoolOutputScan::judgeSegment(StreamScan& scan, std::string_view segment, bool afterCut) {
    if (!afterCut) {
        if (!scan.firstRefusal)
            scan.firstRefusal = segmentRefusal(segment);
        saidUploadFailed_ = saidUploadFailed_ || saysUploadFailed(segment);
        return;
    }
    // The segment goes on from the piece before: a marker may straddle the cut, and the cut may as
    // well have fallen at the segment's start.
    const auto joined = scan.carry + std::string(segment);
    if (!scan.firstRefusal)
        scan.firstRefusal = anywhereRefusal(joined);
    if (!scan.firstRefusal)
        scan.firstRefusal = leadingRefusal(segment);
    saidUploadFailed_ = saidUploadFailed_ || saysUploadFailed(joined);
}

void AltoolOutputScan::judge(std::string_view line, ProcessRunner::Stream stream) {
    auto& scan = streams_[stream == ProcessRunner::Stream::standardOutput ? 0 : 1];
    const bool cut = mayBeCut(line);
    std::string cleaned;
    if (needsSettingAside(line)) {
        cleaned = setAside(line);
        line = cleaned;
    }
    scan.json.feed(line);
    scan.plist.feed(line);
    bool first = true;
    forEachSegment(line, [&](std::string_view segment) {
        judgeSegment(scan, segment, first && !scan.carry.empty());
        first = false;
    });
    scan.carry = cut ? carriedEnd(line) : std::string();
}

std::optional<std::string> AltoolOutputScan::firstError(const std::string& stdoutTail,
                                                        const std::string& stderrTail) const {
    // altool answers on standard output, but some versions write the answer to standard error.
    for (const auto& scan : streams_)
        for (const auto* answer : {&scan.jsonAnswer, &scan.plistAnswer})
            if (auto error = answer->productError())
                return error;
    for (const auto& scan : streams_)
        if (scan.firstRefusal)
            return scan.firstRefusal;
    bool answered = false;
    for (const auto& scan : streams_)
        answered = answered || scan.jsonAnswer.answered() || scan.plistAnswer.answered();
    if (!saidUploadFailed_ || answered)
        return std::nullopt;
    const auto combined = stdoutTail + "\n" + stderrTail;
    auto lines = text::lines(combined);
    if (lines.size() > 40)
        lines.erase(lines.begin(), lines.end() - 40);
    return "altool reported UPLOAD FAILED.\n" +
           combined.substr(static_cast<std::size_t>(lines.front().data() - combined.data()));
}

}  // namespace vantrel
