/*
 * Reads JSON objects out of streamed text one character at a time, as a state machine that keeps
 * its place between pieces. feed drives step, which moves state_ and reports to the sink; open_
 * remembers the enclosing containers, and so what may follow a comma or close a level. text_ is
 * shared by keys, strings, numbers and literals, so it is handed to the sink before it is cleared
 * for the next one. finish must follow the last piece, or a document still open never gets its
 * endDocument.
 */
#include "Core/Build/JSONAnswerStream.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Gives -1 for a character that is not a hex digit, which step takes as the end of the document.
int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// Outside a document the search jumps straight to the next brace. When step returns false the
// position stays, and the same character meets the new state. This cannot loop forever: step
// refuses a character only after leaving the state that refused it, and the outside state takes
// whatever it gets.
void JSONAnswerStream::feed(std::string_view piece) {
    std::size_t at = 0;
    while (at < piece.size()) {
        if (state_ == State::outside) {
            at = piece.find('{', at);
            if (at == std::string_view::npos)
                return;
        }
        if (step(piece[at]))
            ++at;
    }
}

void JSONAnswerStream::finish() {
    if (state_ != State::outside)
        cut();
}

bool JSONAnswerStream::step(char c) {
    switch (state_) {
        case State::outside:
            if (c == '{') {
                sink_->beginDocument();
                open(c);
            }
            return true;
        case State::keyOrEnd:
        case State::key:
            if (isSpace(c))
                return true;
            // A closing brace is accepted only straight after the opening one: "{}" is a document,
            // while the comma in {"a":1,} demands another key and the brace cuts.
            if (c == '}' && state_ == State::keyOrEnd) {
                close();
                return true;
            }
            // For "{ {" the second brace lands here, cuts the first document and is read again as
            // the start of a new one.
            if (c != '"')
                return cut();
            text_.clear();
            stringIsKey_ = true;
            state_ = State::string;
            return true;
        case State::colon:
            if (isSpace(c))
                return true;
            if (c != ':')
                return cut();
            state_ = State::value;
            return true;
        case State::valueOrEnd:
            if (c == ']') {
                close();
                return true;
            }
            return isSpace(c) || startValue(c);
        case State::value:
            return isSpace(c) || startValue(c);
        case State::afterValue:
            if (isSpace(c))
                return true;
            if (c == ',') {
                // The innermost container decides: an object needs a key next, an array a value.
                state_ = open_.back() == '{' ? State::key : State::value;
                return true;
            }
            if ((c == '}' && open_.back() == '{') || (c == ']' && open_.back() == '[')) {
                close();
                return true;
            }
            return cut();
        case State::string:
            if (c == '"') {
                // A high surrogate may still be waiting for its partner when the string closes,
                // and must go into the text before it is delivered.
                flushSurrogate();
                const auto text = finishedText();
                if (stringIsKey_) {
                    sink_->key(text);
                    state_ = State::colon;
                } else {
                    sink_->scalar(AnswerEvents::Scalar::string, text);
                    endValue();
                }
                return true;
            }
            if (c == '\\') {
                state_ = State::escape;
                return true;
            }
            // JSON forbids raw control characters in strings. Without the cast, UTF-8 bytes from
            // 0x80 up would be negative where char is signed and would cut the document.
            if (static_cast<unsigned char>(c) < 0x20)
                return cut();
            flushSurrogate();
            append(c);
            return true;
        case State::escape: {
            // Set first because simple escapes return to the string; only "u" overrides it.
            state_ = State::string;
            // The two tables pair up by index: "n" is at 5 in the first, and 5 in the second is
            // the line feed.
            static constexpr std::string_view from = "\"\\/bfnrt";
            static constexpr std::string_view to = "\"\\/\b\f\n\r\t";
            // A waiting high surrogate is not flushed here, since this escape may turn out to be
            // its low half.
            if (c == 'u') {
                state_ = State::unicode;
                escaped_ = 0;
                escapeDigits_ = 0;
                return true;
            }
            const auto found = from.find(c);
            if (found == std::string_view::npos)
                return cut();
            flushSurrogate();
            append(to[found]);
            return true;
        }
        case State::unicode: {
            const int digit = hexValue(c);
            if (digit < 0)
                return cut();
            // The digits arrive highest first: 00e9 goes 0, 0, 14, then 14 * 16 + 9 = 233.
            escaped_ = escaped_ * 16 + static_cast<std::uint32_t>(digit);
            if (++escapeDigits_ == 4) {
                takeUnicodeEscape();
                state_ = State::string;
            }
            return true;
        }
        case State::number:
            if (isDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
                append(c);
                return true;
            }
            // A number has no closing mark, so the first character that cannot belong to it ends
            // it. That character is left unread: in {"a":12} the brace first ends 12, then closes
            // the object.
            sink_->scalar(AnswerEvents::Scalar::number, finishedText());
            endValue();
            return false;
        case State::literal: {
            if (c >= 'a' && c <= 'z') {
                // The longest literal, "false", has five letters, so a sixth cannot lead to a
                // valid one.
                if (text_.size() >= 5)
                    return cut();
                text_ += c;
                return true;
            }
            const auto kind = text_ == "null"                       ? AnswerEvents::Scalar::null
                              : text_ == "true" || text_ == "false" ? AnswerEvents::Scalar::boolean
                                                                    : AnswerEvents::Scalar::other;
            if (kind == AnswerEvents::Scalar::other)
                return cut();
            sink_->scalar(kind, finishedText());
            endValue();
            return false;
        }
    }
    return true;
}

// Shared by object values and array elements. The first character of a number or literal is stored
// here because step does not see it again; a string's opening quote is not stored.
bool JSONAnswerStream::startValue(char c) {
    if (c == '{' || c == '[')
        return open(c);
    text_.clear();
    if (c == '"') {
        stringIsKey_ = false;
        state_ = State::string;
    } else if (c == '-' || isDigit(c)) {
        text_ += c;
        state_ = State::number;
    } else if (c >= 'a' && c <= 'z') {
        text_ += c;
        state_ = State::literal;
    } else {
        return cut();
    }
    return true;
}

// The depth is checked before the sink hears of the container, so the container that would be
// number 513 cuts the document without a begin event.
bool JSONAnswerStream::open(char bracket) {
    if (open_.size() >= kMaxDepth)
        return cut();
    open_.push_back(bracket);
    if (bracket == '{') {
        sink_->beginObject();
        state_ = State::keyOrEnd;
    } else {
        sink_->beginArray();
        state_ = State::valueOrEnd;
    }
    text_.clear();
    return true;
}

// The container is popped before endValue runs, which relies on an empty stack to recognise the
// end of the document. Callers reach this only with a container open.
void JSONAnswerStream::close() {
    const bool object = open_.back() == '{';
    open_.pop_back();
    if (object)
        sink_->endObject();
    else
        sink_->endArray();
    endValue();
}

// After a value: the document ends with its outermost container.
void JSONAnswerStream::endValue() {
    text_.clear();
    if (open_.empty()) {
        sink_->endDocument(true);
        state_ = State::outside;
    } else {
        state_ = State::afterValue;
    }
}

// Containers still open get no end events, so the sink must drop them on endDocument(false). It
// returns false so that callers can pass the result on and have the character read again.
bool JSONAnswerStream::cut() {
    sink_->endDocument(false);
    open_.clear();
    text_.clear();
    highSurrogate_ = 0;
    state_ = State::outside;
    return false;
}

void JSONAnswerStream::append(char c) {
    // Bytes past the limit are dropped while parsing goes on, so a long string shortens its text
    // but does not cut the document. The limit may fall inside a multi-byte character, which
    // finishedText deals with.
    if (text_.size() < AnswerEvents::kMaxText)
        text_ += c;
}

void JSONAnswerStream::appendCodePoint(char32_t codePoint) {
    std::string encoded;
    text::appendUTF8(encoded, codePoint);
    for (const char c : encoded)
        append(c);
}

void JSONAnswerStream::takeUnicodeEscape() {
    const auto unit = static_cast<char32_t>(escaped_);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        // Two high surrogates in a row: the earlier one has lost its chance of a partner and
        // becomes U+FFFD.
        flushSurrogate();
        highSurrogate_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (highSurrogate_ != 0) {
            // Each half carries ten bits. For D83D DE00: 0x3D << 10 is 0xF400, plus 0x200, plus
            // 0x10000, makes U+1F600.
            appendCodePoint(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00));
            highSurrogate_ = 0;
        } else {
            appendCodePoint(kReplacement);
        }
    } else {
        flushSurrogate();
        appendCodePoint(unit);
    }
}

// A high surrogate that no low one followed.
void JSONAnswerStream::flushSurrogate() {
    if (highSurrogate_ == 0)
        return;
    highSurrogate_ = 0;
    appendCodePoint(kReplacement);
}

std::string_view JSONAnswerStream::finishedText() {
    return text::withoutCutCharacter(text_);
}

}  // namespace vantrel
