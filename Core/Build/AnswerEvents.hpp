// Core/Build/AnswerEvents.hpp
//
// The events a streaming reader finds in a structured answer a tool writes among its other output (a
// JSON object, a property list): a document begins, containers open and close, an object's keys and
// its scalar values come, and the document ends whole or is cut (invalid text, too deep, the output
// ended). Between beginDocument and endDocument the container events nest properly; a key comes only
// inside an object, right before its value. Texts are decoded (JSON escapes, XML entities) and at most
// kMaxText bytes long: a longer one is cut at a character boundary.
//
// Thread-safety: a reader calls its sink from one thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace vantrel {

class AnswerEvents {
public:
    enum class Scalar { string, number, boolean, null, other };

    static constexpr std::size_t kMaxText = 16 * 1024;

    virtual ~AnswerEvents() = default;

    virtual void beginDocument() = 0;
    virtual void beginObject() = 0;
    virtual void endObject() = 0;
    virtual void beginArray() = 0;
    virtual void endArray() = 0;
    virtual void key(std::string_view name) = 0;
    virtual void scalar(Scalar kind, std::string_view text) = 0;
    // `whole`: the document closed; else it was cut and its open containers are gone.
    virtual void endDocument(bool whole) = 0;
};

}  // namespace vantrel
