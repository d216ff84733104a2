// Core/Build/JSONAnswerStream.hpp
//
// Finds the JSON objects in a tool's output as it streams, whatever text surrounds them, and hands
// their events to a sink. A "{" outside a document begins one; a character the JSON grammar does not
// allow where it stands cuts the document (the sink hears endDocument(false)) and is read again as
// outside text, so prose with a brace before the answer cannot hide it. The pieces fed may be cut
// anywhere: the text read is their concatenation (the line feeds a tool puts between tokens are white
// space JSON does without).
//
// Memory is bounded whatever the output: at most kMaxDepth open containers (a deeper document is cut)
// and one text of at most AnswerEvents::kMaxText bytes.
//
// Thread-safety: one stream per output, fed from one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Build/AnswerEvents.hpp"

namespace vantrel {

class JSONAnswerStream {
public:
    static constexpr std::size_t kMaxDepth = 512;

    explicit JSONAnswerStream(AnswerEvents& sink) : sink_(&sink) {}

    void feed(std::string_view piece);
    // The output ended: an open document is cut.
    void finish();

private:
    enum class State : std::uint8_t {
        outside,
        keyOrEnd,    // after "{"
        key,         // after "," in an object
        colon,       // after a key
        valueOrEnd,  // after "["
        value,       // after ":" or "," in an array
        afterValue,
        string,
        escape,
        unicode,
        number,
        literal,
    };

    // Whether `c` was taken; when not, it is read again in the new state.
    bool step(char c);
    bool startValue(char c);
    bool open(char bracket);
    void close();
    void endValue();
    bool cut();
    void append(char c);
    void appendCodePoint(char32_t codePoint);
    void takeUnicodeEscape();
    void flushSurrogate();
    std::string_view finishedText();

    AnswerEvents* sink_;
    State state_ = State::outside;
    std::vector<char> open_;  // "{" and "[" of the open containers
    std::string text_;        // the string, number or literal being read
    bool stringIsKey_ = false;
    std::uint32_t escaped_ = 0;
    int escapeDigits_ = 0;
    char32_t highSurrogate_ = 0;
};

}  // namespace vantrel
