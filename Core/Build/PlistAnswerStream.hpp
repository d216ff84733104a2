// Core/Build/PlistAnswerStream.hpp
//
// Finds the XML property lists in a tool's output as it streams and hands their events to a sink: a
// "<plist" tag begins a document and "</plist>" ends it whole; dict and array are objects and arrays,
// key names the value that follows, string, integer, real, date and data are scalars (their text with
// the XML entities decoded, a number's trimmed), true and false Booleans. A closing tag that does not
// match the open container, a second "<plist" or a tag longer than kMaxTag cuts the document.
// Declarations, the doctype and comments are passed over. The pieces fed may be cut anywhere: the text
// read is their concatenation.
//
// Memory is bounded whatever the output: at most kMaxDepth open containers (a deeper document is cut),
// one tag and one text of at most AnswerEvents::kMaxText bytes.
//
// Thread-safety: one stream per output, fed from one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Build/AnswerEvents.hpp"

namespace vantrel {

class PlistAnswerStream {
public:
    static constexpr std::size_t kMaxDepth = 512;
    static constexpr std::size_t kMaxTag = 512;

    explicit PlistAnswerStream(AnswerEvents& sink) : sink_(&sink) {}

    void feed(std::string_view piece);
    // The output ended: an open document is cut.
    void finish();

private:
    enum class State : std::uint8_t { text, tag, comment };
    enum class Capture : std::uint8_t { none, key, scalar };

    void takeTag();
    void takeTagInDocument(std::string_view name, bool closing, bool empty);
    void cut();

    AnswerEvents* sink_;
    State state_ = State::text;
    bool inDocument_ = false;
    std::string tag_;
    std::string text_;
    Capture capture_ = Capture::none;
    std::string captureName_;  // the element whose text is read
    std::vector<char> open_;   // 'd' for a dict, 'a' for an array
    int commentDashes_ = 0;
};

}  // namespace vantrel
