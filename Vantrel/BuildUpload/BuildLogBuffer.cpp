#include "Vantrel/BuildUpload/BuildLogBuffer.hpp"

#include <iterator>

#include "Core/Foundation/Text.hpp"

namespace vantrel::app {

bool BuildLogBuffer::isErrorLine(std::string_view text) {
    return text::lowercased(text).find("error:") != std::string::npos ||
           text.find("** ARCHIVE FAILED **") != std::string_view::npos ||
           text.find("** EXPORT FAILED **") != std::string_view::npos;
}

void BuildLogBuffer::push(std::string_view text, BuildStage stage) {
    BuildLogLine line{stage, std::string(text), isErrorLine(text)};
    std::lock_guard guard(lock_);
    lines_.push_back(std::move(line));
    if (lines_.size() > capacity_)
        lines_.pop_front();
}

std::vector<BuildLogLine> BuildLogBuffer::take() {
    std::lock_guard guard(lock_);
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
