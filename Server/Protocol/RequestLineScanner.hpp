// Server/Protocol/RequestLineScanner.hpp
//
// Follows one request line as its bytes arrive, without building anything: how many values reading
// it would build, and the top-level "id" of the object it holds, wherever in the object that stands
// (the official clients write it last, after the params). It reads through what the strict reader
// refuses (invalid UTF-8, a lone surrogate, a number out of range, nesting of any depth, a line cut
// short or far too long), so such a line can still be answered for its id and a line too large to
// read is known as such before it is held whole.
//
// values() counts every object, every array and every separator between items or members, outside
// strings: each costs the reader about one allocation, so it bounds what reading the line would
// build. id() is the value of the last top-level "id" member read so far when it is one a request may
// carry (a string, or an integer of at most 64 bits); an id of another kind, or longer than
// kMaxIDBytes, gives none. Memory stays constant whatever is fed.
//
// Thread-safety: a value; one thread feeds it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Server/Foundation/JSONValue.hpp"

namespace vantrel::mcp {

class RequestLineScanner {
public:
    static constexpr std::size_t kMaxIDBytes = 1024;

    // The next bytes of the line, without its line feed.
    void feed(std::string_view bytes);

    std::size_t values() const noexcept { return values_; }
    std::optional<JSONValue> id() const;

private:
    // Where the scanner stands at the top level of the object.
    enum class Top { start, key, colon, value, other };

    void structural(char c);
    void startString();
    void endString();
    void keepIDByte(char c);
    void endIDToken();

    std::size_t values_ = 0;
    std::size_t depth_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
    bool isObject_ = false;  // the line's first value is an object
    bool closed_ = false;    // that object has ended: nothing after it counts
    Top top_ = Top::start;
    // The string being read at the top level: a member's name, or the id's text.
    bool readingName_ = false;
    bool nameIsID_ = false;
    std::string name_;
    bool readingID_ = false;
    bool idTooLong_ = false;
    std::string idText_;             // the id being read, as written
    std::optional<std::string> id_;  // the last one read whole, as written; empty: none a client can match
};

}  // namespace vantrel::mcp
