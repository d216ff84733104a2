/*
 * Reads a line byte by byte as a state machine whose whole progress lives in members, so the line
 * may be fed in pieces cut anywhere, even inside an escape or a number. Brackets move depth_; at
 * depth 1 of an object top_ steps from key to colon to value to other, and a comma leads back to
 * key. The id's text is collected as written and parsed only in id().
 */
#include "Server/Protocol/RequestLineScanner.hpp"

#include "Server/Protocol/MCPRecords.hpp"

namespace vantrel::mcp {

namespace {

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool endsToken(char c) {
    return isWhiteSpace(c) || c == ',' || c == ':' || c == '{' || c == '}' || c == '[' || c == ']' ||
           c == '"';
}

}  // namespace

void RequestLineScanner::feed(std::string_view bytes) {
    for (const char c : bytes) {
        if (closed_)
            return;
        if (inString_) {
            // The byte after a backslash is never taken for a closing quote: in "a\"b" the string
            // ends at the third quote.
            if (escaped_) {
                escaped_ = false;
            } else if (c == '\\') {
                escaped_ = true;
            } else if (c == '"') {
                endString();
                continue;
            }
            if (readingName_ && name_.size() < 3)  // enough to tell "id" from a longer name
                name_.push_back(c);
            else if (readingID_)
                keepIDByte(c);
            continue;
        }
        // Has to run before the byte itself is handled. In {"id":7,"a":1} the comma first stores 7
        // and sets top_ to other, then structural moves top_ to key; in the reverse order top_
        // would stay at other and the next name would be passed over.
        if (readingID_ && endsToken(c))
            endIDToken();
        if (c == '"') {
            startString();
        } else if (c == '{' || c == '[' || c == '}' || c == ']' || c == ',' || c == ':') {
            structural(c);
        } else if (!isWhiteSpace(c) && isObject_ && depth_ == 1 && top_ == Top::value) {
            // A number or a literal at the top level: the id's, or another member's.
            if (nameIsID_ && !readingID_) {
                readingID_ = true;
                idTooLong_ = false;
                idText_.clear();
            }
            if (readingID_)
                keepIDByte(c);
            else
                top_ = Top::other;
        } else if (!isWhiteSpace(c) && depth_ == 0) {
            closed_ = true;  // the line holds no object or array: there is nothing to count or read
        }
    }
}

void RequestLineScanner::structural(char c) {
    const bool atTop = isObject_ && depth_ == 1;
    switch (c) {
        case '{':
        case '[':
            // Together with the commas, {"id":1,"a":[1,2]} counts 4: two opening brackets and two
            // separators.
            ++values_;
            if (depth_ == 0)
                isObject_ = c == '{';
            else if (atTop && top_ == Top::value && nameIsID_)
                id_ = std::string();  // an object or array is no id a client can match
            ++depth_;
            if (isObject_ && depth_ == 1)
                top_ = Top::key;
            else if (atTop)
                top_ = Top::other;
            break;
        case '}':
        case ']':
            // A closing bracket ahead of any opening one must not wrap the unsigned depth_. The
            // two kinds of bracket are not matched against each other.
            if (depth_ > 0 && --depth_ == 0)
                closed_ = true;
            break;
        case ',':
            ++values_;
            if (atTop)
                top_ = Top::key;
            break;
        case ':':
            if (atTop && top_ == Top::colon)
                top_ = Top::value;
            break;
        default:
            break;
    }
}

void RequestLineScanner::startString() {
    inString_ = true;
    if (depth_ == 0) {
        closed_ = true;  // a line that is a bare string holds no id
        return;
    }
    if (!isObject_ || depth_ != 1)
        return;
    if (top_ == Top::key) {
        readingName_ = true;
        name_.clear();
    } else if (top_ == Top::value && nameIsID_) {
        readingID_ = true;
        idTooLong_ = false;
        idText_ = "\"";
    }
}

void RequestLineScanner::endString() {
    inString_ = false;
    if (readingName_) {
        readingName_ = false;
        nameIsID_ = name_ == "id";
        top_ = Top::colon;
    } else if (readingID_) {
        readingID_ = false;
        // Both quotes are kept so that the text parses as a JSON string.
        id_ = idTooLong_ ? std::string() : idText_ + "\"";
        top_ = Top::other;
    } else if (isObject_ && depth_ == 1) {
        top_ = Top::other;
    }
}

void RequestLineScanner::keepIDByte(char c) {
    // A string id's opening quote counts towards the limit. Past it the id is given up whole,
    // because a shortened one would be a different id.
    if (idText_.size() < kMaxIDBytes)
        idText_.push_back(c);
    else
        idTooLong_ = true;
}

void RequestLineScanner::endIDToken() {
    readingID_ = false;
    id_ = idTooLong_ ? std::string() : idText_;
    top_ = Top::other;
}

// A line cut to {"id":42 still gives 42, while a string id without its closing quote is ignored
// and an earlier whole one stands.
std::optional<JSONValue> RequestLineScanner::id() const {
    // A number still being read when the line ended is whole.
    const std::optional<std::string> written =
        readingID_ && !inString_ ? std::optional(idTooLong_ ? std::string() : idText_) : id_;
    if (!written || written->empty())
        return std::nullopt;
    // With exceptions off, a malformed text such as 12x comes back discarded instead of throwing.
    const JSON value = JSON::parse(*written, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return usableRequestID(value);
}

}  // namespace vantrel::mcp
