/*
 * Classifies and shortens each line on the pushing thread, then queues it under a lock until
 * take() empties the queue in one go.
 */
#include "Vantrel/BuildUpload/BuildLogBuffer.hpp"

#include <iterator>

#include "Core/Foundation/Text.hpp"

namespace vantrel::app {

bool BuildLogBuffer::isErrorLine(std::string_view text) {
    return text::lowercased(text).find("error:") != std::string::npos ||
           text.find("** ARCHIVE FAILED **") != std::string_view::npos ||
           text.find("** EXPORT FAILED **") != std::string_view::npos;
}

std::string BuildLogBuffer::rowText(std::string_view text) {
    if (text.size() <= kMaxRowBytes)
        return std::string(text);
    // If a three-byte character fills bytes 2046 to 2048, the cut moves back to 2046, and a
    // 3000-byte line reports 954 more bytes.
    std::size_t cut = kMaxRowBytes;
    // Never inside a character: its continuation bytes go with it.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + " \u2026 (" + std::to_string(text.size() - cut) +
           " more bytes not shown)";
}

void BuildLogBuffer::push(std::string_view text, BuildStage stage) {
    // Built before locking, to keep the lock short. The whole text is classified, so an error past
    // the cut still counts.
    BuildLogLine line{stage, rowText(text), isErrorLine(text)};
    std::lock_guard guard(lock_);
    lines_.push_back(std::move(line));
    if (lines_.size() > capacity_)
        lines_.pop_front();
}

std::vector<BuildLogLine> BuildLogBuffer::take() {
    std::lock_guard guard(lock_);
    // Moving and clearing under one lock loses no line pushed meanwhile.
    std::vector<BuildLogLine> taken(std::make_move_iterator(lines_.begin()),
                                    std::make_move_iterator(lines_.end()));
    lines_.clear();
    return taken;
}

void BuildLogBuffer::clear() {
    std::lock_guard guard(lock_);
    lines_.clear();
}

}  // namespace vantrel::app
