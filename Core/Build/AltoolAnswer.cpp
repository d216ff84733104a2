/*
 * Follows a reader's events with a stack of frames, one per open container. A value inside a
 * container passes through startValue, which uses the enclosing frame's role and pending key to
 * pick the new role; that role tells scalar which texts to keep. Both ends of a document clear the
 * stack, while refused_, answered_ and first_ carry over to the next document.
 */
#include "Core/Build/AltoolAnswer.hpp"

#include <charconv>
#include <cstdint>

namespace vantrel {
namespace {

constexpr std::string_view kProductErrors = "product-errors";
constexpr std::string_view kSuccessMessage = "success-message";

// The whole text must parse: "-12" is accepted, but "1.5" or a number beyond 64 bits gives absent,
// which productError prints as -1.
std::optional<std::int64_t> wholeNumber(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc{} || end != text->data() + text->size())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> AltoolAnswer::productError() const {
    if (!refused_)
        return std::nullopt;
    for (const auto* text : {&first_.detail, &first_.title, &first_.message})
        if (*text)
            return **text;
    return "altool reported an error (code " + std::to_string(wholeNumber(first_.code).value_or(-1)) + ")";
}

// The role of a value that begins now, from the container it begins in.
AltoolAnswer::Role AltoolAnswer::startValue(Value value) {
    if (frames_.empty())
        return Role::plain;
    auto& parent = frames_.back();
    if (!parent.object) {
        if (parent.role != Role::errorList || refused_)
            return Role::plain;
        refused_ = true;  // the first entry of a product-errors list
        return value == Value::object ? Role::firstEntry : Role::plain;
    }
    // A value of any type marks the object, even an empty list; the mark counts only once
    // endObject closes the object, so a cut one has not answered.
    if (parent.key == kProductErrors || parent.key == kSuccessMessage)
        parent.answerKey = true;
    if (parent.key == kProductErrors && value == Value::array)
        return Role::errorList;
    if (parent.role == Role::firstEntry && parent.key == "user-info" && value == Value::object)
        return Role::userInfo;
    return Role::plain;
}

void AltoolAnswer::beginDocument() {
    frames_.clear();
}

void AltoolAnswer::beginObject() {
    // The role is taken before the push, while the enclosing container is still the last frame.
    const auto role = startValue(Value::object);
    frames_.push_back(Frame{true, role, {}, false});
}

void AltoolAnswer::endObject() {
    if (frames_.empty())
        return;
    answered_ = answered_ || frames_.back().answerKey;
    frames_.pop_back();
}

void AltoolAnswer::beginArray() {
    const auto role = startValue(Value::array);
    frames_.push_back(Frame{false, role, {}, false});
}

void AltoolAnswer::endArray() {
    if (!frames_.empty())
        frames_.pop_back();
}

void AltoolAnswer::key(std::string_view name) {
    if (!frames_.empty() && frames_.back().object)
        frames_.back().key = name;
}

void AltoolAnswer::scalar(Scalar kind, std::string_view text) {
    if (frames_.empty())
        return;
    // A change of refused_ across startValue shows that this scalar is the list's first entry:
    // ["Bad"] yields the message "Bad", while [5] keeps no text and reads as code -1.
    const bool wasRefused = refused_;
    startValue(Value::scalar);
    const auto& parent = frames_.back();
    const bool isString = kind == Scalar::string;
    if (!parent.object) {
        if (refused_ && !wasRefused && isString)
            first_.message = std::string(text);
        return;
    }
    // Objects nested deeper are plain, so a "message" inside them cannot replace the entry's own.
    if (parent.role == Role::firstEntry) {
        if (parent.key == "message" && isString)
            first_.message = std::string(text);
        else if (parent.key == "code" && kind == Scalar::number)
            first_.code = std::string(text);
    } else if (parent.role == Role::userInfo && isString) {
        if (parent.key == "detail")
            first_.detail = std::string(text);
        else if (parent.key == "title")
            first_.title = std::string(text);
    }
}

void AltoolAnswer::endDocument(bool) {
    frames_.clear();
}

}  // namespace vantrel
