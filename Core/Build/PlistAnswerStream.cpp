/*
 * Turns XML text arriving in arbitrary pieces into sink events with a three-state byte scanner.
 * feed collects a tag into tag_ and hands it to takeTag, which opens and closes documents and
 * passes what lies inside one to takeTagInDocument. There open_ tracks the nested containers,
 * while capture_, captureName_ and text_ hold the key or scalar being read until its end tag.
 * Structural errors go through cut, which resets the document state so that scanning can go on to
 * a later list. finish has to follow the last piece, or an unfinished document is never reported.
 */
#include "Core/Build/PlistAnswerStream.hpp"

#include <charconv>

#include "Core/Foundation/Text.hpp"

namespace vantrel {
namespace {

bool isTagSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The text of an element with its entities decoded; an unknown or broken entity stays as written.
std::string decodedEntities(std::string_view text) {
    // Decoding is a single pass, so its own output is not decoded again: "&amp;lt;" yields an
    // ampersand, resumes at index 5 and ends as "&lt;".
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto semicolon = text[at] == '&' ? text.find(';', at) : std::string_view::npos;
        // A semicolon more than 10 bytes away is taken as ordinary text. The highest code point,
        // "&#x10FFFF;", has its semicolon at offset 9 and still fits.
        if (semicolon == std::string_view::npos || semicolon - at > 10) {
            out += text[at++];
            continue;
        }
        const auto name = text.substr(at + 1, semicolon - at - 1);
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() > 1 && name.front() == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const auto digits = name.substr(hex ? 2 : 1);
            std::uint32_t value = 0;
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
            // The digits must be used up whole, so "&#12z;" stays as written. Surrogates (D800 to
            // DFFF) and values above 10FFFF have no valid UTF-8 form. On refusal only the
            // ampersand is copied, and the bytes after it are then read as plain text.
            if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
                value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
                out += text[at++];
                continue;
            }
            text::appendUTF8(out, static_cast<char32_t>(value));
        } else {
            out += text[at++];
            continue;
        }
        at = semicolon + 1;
    }
    return out;
}

// Gives no kind for keys, containers and Booleans either, so the caller handles those names
// itself. Dates and base64 data are passed on as text, not interpreted.
std::optional<AnswerEvents::Scalar> scalarKind(std::string_view name) {
    if (name == "string" || name == "date" || name == "data")
        return AnswerEvents::Scalar::string;
    if (name == "integer" || name == "real")
        return AnswerEvents::Scalar::number;
    return std::nullopt;
}

std::string_view trimmedTagSpace(std::string_view text) {
    while (!text.empty() && isTagSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isTagSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

void PlistAnswerStream::feed(std::string_view piece) {
    for (std::size_t at = 0; at < piece.size(); ++at) {
        const char c = piece[at];
        switch (state_) {
            case State::text:
                if (c == '<') {
                    state_ = State::tag;
                    tag_.clear();
                } else if (capture_ != Capture::none) {
                    // Bytes past the limit are dropped while scanning goes on, so an overlong
                    // value arrives shortened instead of cutting the document.
                    if (text_.size() < AnswerEvents::kMaxText)
                        text_ += c;
                } else if (!inDocument_) {
                    // Outside a document only a tag matters.
                    const auto next = piece.find('<', at);
                    if (next == std::string_view::npos)
                        return;
                    // The current byte is not '<', so next is greater than at, and the loop's
                    // increment then lands on the '<' itself.
                    at = next - 1;
                }
                break;
            case State::tag:
                if (c == '>') {
                    state_ = State::text;
                    takeTag();
                } else if (tag_.size() >= kMaxTag) {
                    state_ = State::text;
                    cut();
                } else {
                    tag_ += c;
                    // Recognised as soon as these three bytes are in, because a comment's body may
                    // hold '>' or exceed kMaxTag. The capture is left alone, so text on both sides
                    // of a comment joins into one value.
                    if (tag_ == "!--") {
                        state_ = State::comment;
                        commentDashes_ = 0;
                    }
                }
                break;
            case State::comment:
                if (c == '>' && commentDashes_ >= 2)
                    state_ = State::text;
                // Counts the dashes directly before the next byte. A longer run such as "--->"
                // still ends the comment, and any other byte starts the count again.
                commentDashes_ = c == '-' ? commentDashes_ + 1 : 0;
                break;
        }
    }
}

void PlistAnswerStream::finish() {
    cut();
}

void PlistAnswerStream::takeTag() {
    std::string_view tag = tag_;
    if (tag.empty() || tag.front() == '?' || tag.front() == '!')
        return;
    const bool closing = tag.front() == '/';
    if (closing)
        tag.remove_prefix(1);
    // closing is tested first because a tag of just "/" is empty by now, and back() on an empty
    // view is undefined.
    const bool empty = !closing && tag.back() == '/';
    if (empty)
        tag.remove_suffix(1);
    std::size_t length = 0;
    while (length < tag.size() && !isTagSpace(tag[length]) && tag[length] != '/')
        ++length;
    const auto name = tag.substr(0, length);
    if (name == "plist") {
        if (!closing && !empty) {
            cut();  // a second list begins: the first was cut short
            inDocument_ = true;
            sink_->beginDocument();
        } else if (closing && inDocument_) {
            // An end tag that arrives with a container or a text still open means broken nesting,
            // so the sink is told false rather than true.
            if (!open_.empty() || capture_ != Capture::none)
                return cut();
            inDocument_ = false;
            sink_->endDocument(true);
        }
        return;
    }
    if (inDocument_)
        takeTagInDocument(name, closing, empty);
}

void PlistAnswerStream::takeTagInDocument(std::string_view name, bool closing, bool empty) {
    if (capture_ != Capture::none) {
        // Only the element's own end tag ends its text.
        if (!closing || name != captureName_)
            return cut();
        // kMaxText counts bytes and can stop in the middle of a multi-byte character, hence the
        // trim before decoding.
        const auto decoded = decodedEntities(text::withoutCutCharacter(text_));
        // The scalar views point into decoded, which is gone when this method returns, so a sink
        // has to copy what it keeps.
        if (capture_ == Capture::key)
            sink_->key(decoded);
        else if (const auto kind = scalarKind(name))
            sink_->scalar(*kind, *kind == AnswerEvents::Scalar::number ? trimmedTagSpace(decoded)
                                                                       : std::string_view(decoded));
        capture_ = Capture::none;
        text_.clear();
        return;
    }
    if (name == "dict" || name == "array") {
        const char kind = name == "dict" ? 'd' : 'a';
        if (closing) {
            if (open_.empty() || open_.back() != kind)
                return cut();
            open_.pop_back();
            if (kind == 'd')
                sink_->endObject();
            else
                sink_->endArray();
            return;
        }
        // Checked before any event is sent and before the empty form is considered, so with 512
        // containers open even an empty one cuts the document.
        if (open_.size() >= kMaxDepth)
            return cut();
        if (kind == 'd')
            sink_->beginObject();
        else
            sink_->beginArray();
        // An empty container sends both events at once and is not pushed, as no end tag will come
        // to pop it.
        if (empty) {
            if (kind == 'd')
                sink_->endObject();
            else
                sink_->endArray();
        } else {
            open_.push_back(kind);
        }
        return;
    }
    if (name == "true" || name == "false") {
        // The value is sent at the opening or self-closing tag and the end tag is ignored, so a
        // pair still counts once.
        if (!closing)
            sink_->scalar(AnswerEvents::Scalar::boolean, name);
        return;
    }
    const bool isKey = name == "key";
    const auto kind = scalarKind(name);
    if (!isKey && !kind)
        return;  // an element no property list holds: passed over
    if (closing)
        return cut();
    if (empty) {
        if (isKey)
            sink_->key("");
        else
            sink_->scalar(*kind, "");
        return;
    }
    capture_ = isKey ? Capture::key : Capture::scalar;
    // Copied because name is a view into tag_, which the next tag overwrites.
    captureName_ = std::string(name);
    text_.clear();
}

void PlistAnswerStream::cut() {
    // Containers still open get no end events of their own; endDocument(false) stands for them
    // all. Outside a document the sink hears nothing, so repeated calls do no harm.
    if (inDocument_)
        sink_->endDocument(false);
    inDocument_ = false;
    open_.clear();
    capture_ = Capture::none;
    text_.clear();
}

}  // namespace vantrel
