#include "Core/Build/AltoolOutputScan.hpp"

#include <cstdint>

#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD, what an undecodable byte became

// The message of the first product error of one altool answer.
std::optional<std::string> productError(const JSON& document) {
    const JSONReader reader(document);
    if (!reader.isObject())
        return std::nullopt;
    const auto errors = reader.optional("product-errors");
    if (!errors)
        return std::nullopt;
    const auto list = errors->elements();
    if (list.empty())
        return std::nullopt;
    const auto& first = list.front();
    if (!first.isObject())
        return std::nullopt;
    if (const auto info = first.optional("user-info"); info && info->isObject()) {
        if (auto detail = info->getOptional<std::string>("detail"))
            return detail;
        if (auto title = info->getOptional<std::string>("title"))
            return title;
    }
    if (auto message = first.getOptional<std::string>("message"))
        return message;
    const auto code = first.getOptional<std::int64_t>("code").value_or(-1);
    return "altool reported an error (code " + std::to_string(code) + ")";
}

// The first product error of any whole JSON object in the text: text before the answer (a file name
// in braces, a progress line) must not hide it.
std::optional<std::string> firstProductError(std::string_view tail) {
    for (auto open = tail.find('{'); open != std::string_view::npos;) {
        const auto document = parseLeadingJSON(tail.substr(open));
        if (document) {
            try {
                if (auto error = productError(document->value))
                    return error;
            } catch (const JSONDecodeError&) {
            }
        }
        // A document's inner objects are not answers of their own.
        open = tail.find('{', open + (document ? document->length : 1));
    }
    return std::nullopt;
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

// The line after the time stamp and process tag of a log line ("2024-03-01 10:11:12.345
// altool[4242:99123] "); the line itself when it has none.
std::string_view afterLogPrefix(std::string_view line) {
    if (line.empty() || line.front() < '0' || line.front() > '9')
        return line;
    const auto close = line.find(']');
    if (close == std::string_view::npos || line.substr(0, close).find('[') == std::string_view::npos)
        return line;
    return line.substr(close + 1);
}

std::string_view trimmedEnd(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<std::string> AltoolOutputScan::refusalIn(std::string_view line) {
    static constexpr std::string_view markers[] = {"*** Error:", "ERROR ITMS-", "Error:"};
    const auto message = skipFiller(afterLogPrefix(skipFiller(line)));
    for (const auto marker : markers)
        if (message.starts_with(marker))
            return std::string(trimmedEnd(message));
    return std::nullopt;
}

void AltoolOutputScan::judge(std::string_view line, ProcessRunner::Stream stream) {
    auto& first = firstRefusal_[stream == ProcessRunner::Stream::standardOutput ? 0 : 1];
    if (!first)
        first = refusalIn(line);
    if (!saidUploadFailed_)
        saidUploadFailed_ = text::lowercased(line).find("upload failed") != std::string::npos;
}

std::optional<std::string> AltoolOutputScan::firstError(const std::string& stdoutTail,
                                                        const std::string& stderrTail) const {
    // altool answers on standard output, but some versions write the answer to standard error.
    if (auto error = firstProductError(stdoutTail))
        return error;
    if (auto error = firstProductError(stderrTail))
        return error;
    for (const auto& refusal : firstRefusal_)
        if (refusal)
            return refusal;
    if (!saidUploadFailed_)
        return std::nullopt;
    const auto combined = stdoutTail + "\n" + stderrTail;
    auto lines = text::lines(combined);
    if (lines.size() > 40)
        lines.erase(lines.begin(), lines.end() - 40);
    return "altool reported UPLOAD FAILED.\n" +
           combined.substr(static_cast<std::size_t>(lines.front().data() - combined.data()));
}

}  // namespace vantrel
