// Core/Build/AltoolAnswer.hpp
//
// What altool's structured answer says, taken from a streaming reader's events as they come, so an
// answer of any length costs bounded memory: whether an object holding "product-errors" or
// "success-message" was read whole (altool answered), and the first product error. The first non-empty
// "product-errors" list, at any depth, refuses as soon as its first entry begins, so a cut answer still
// refuses. The error's text is the entry's "user-info" "detail", else its "title", else the entry's
// "message" (an entry that is a string is its own message), else "altool reported an error (code N)",
// N being the entry's whole-number "code" or -1. Members of another type than expected are passed over.
//
// Thread-safety: one reader feeds it from one thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Build/AnswerEvents.hpp"

namespace vantrel {

class AltoolAnswer final : public AnswerEvents {
public:
    bool answered() const noexcept { return answered_; }
    std::optional<std::string> productError() const;

    void beginDocument() override;
    void beginObject() override;
    void endObject() override;
    void beginArray() override;
    void endArray() override;
    void key(std::string_view name) override;
    void scalar(Scalar kind, std::string_view text) override;
    void endDocument(bool whole) override;

private:
    enum class Role { plain, errorList, firstEntry, userInfo };
    enum class Value { object, array, scalar };
    struct Frame {
        bool object = false;
        Role role = Role::plain;
        std::string key;         // an object's key of the value that comes next
        bool answerKey = false;  // an object that holds "product-errors" or "success-message"
    };
    struct Entry {
        std::optional<std::string> detail;
        std::optional<std::string> title;
        std::optional<std::string> message;
        std::optional<std::string> code;
    };

    Role startValue(Value value);

    std::vector<Frame> frames_;
    Entry first_;
    bool refused_ = false;
    bool answered_ = false;
};

}  // namespace vantrel
