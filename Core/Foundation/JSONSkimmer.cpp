/*
 * Reads JSON text in one pass and reports what it meets to a nlohmann SAX handler, without
 * building a value itself. Containers are tracked on a stack of expected closing brackets instead
 * of by recursion, and one cursor is shared by all the steps. The result tells apart a full read,
 * a handler that returned false, and text this reader does not take, which includes some
 * well-formed JSON such as keys with escapes. Events are sent as the text is read, so a handler
 * may have received many of them before the result turns out to be `unread`.
 */
#include "Core/Foundation/JSONSkimmer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

// nlohmann's SAX interface takes -1 as "size not known", which is the case here when a container
// opens.
constexpr std::size_t kUnknownSize = static_cast<std::size_t>(-1);

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<unsigned> hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

// The bytes inside a string that are not plain text: the closing quote, an escape, a control
// character, the start of a multi-byte sequence.
constexpr auto kNeedsLook = [] {
    // Filled at compile time with an entry for each byte value, so an unsigned char cannot index
    // outside it and skipString needs one lookup for a plain byte.
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    return table;
}();

// Why a step did not simply go on.
enum class Step { ok, refused, unread };

// Holds a view of the text and a reference to the handler, so both must outlive it. The cursor and
// the stack are not reset, so one object serves one run.
class Skimmer {
public:
    Skimmer(std::string_view text, nlohmann::json_sax<JSON>& handler, JSONSkimStrings strings)
        : text_(text), handler_(handler), keepStrings_(strings == JSONSkimStrings::kept) {}

    // For [1,{"a":2}] value() opens the array and the loop goes round again; 1 is read and
    // afterValue takes the comma; value() opens the object and reads its key; 2 is read, and
    // afterValue closes both containers and checks the end of the text.
    JSONSkim run() {
        if (!text_.empty() && static_cast<unsigned char>(text_.front()) == 0xEF)
            return JSONSkim::unread;  // a byte order mark, or what only looks like one
        for (;;) {
            const auto depth = open_.size();
            if (const auto step = value(); step != Step::ok)
                return outcome(step);
            if (open_.size() > depth)
                continue;  // a container opened: its first value follows
            // An empty container leaves the stack as it was, so it arrives here as a finished
            // value, like a scalar.
            if (const auto step = afterValue(); step != Step::ok)
                return outcome(step);
            if (open_.empty())
                return JSONSkim::read;
        }
    }

private:
    static JSONSkim outcome(Step step) {
        return step == Step::refused ? JSONSkim::refused : JSONSkim::unread;
    }
    static Step took(bool taken) { return taken ? Step::ok : Step::refused; }

    void skipWhiteSpace() {
        while (at_ < text_.size() && isWhiteSpace(text_[at_]))
            ++at_;
    }
    // White space is skipped even when the character does not match, which the callers allow for.
    bool next(char c) {
        skipWhiteSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // One value, or the opening of a container (whose first key is read here too).
    Step value() {
        skipWhiteSpace();
        if (at_ == text_.size())
            return Step::unread;
        const char c = text_[at_];
        if (c == '{') {
            ++at_;
            if (!handler_.start_object(kUnknownSize))
                return Step::refused;
            // Both events of an empty object are sent here and nothing is pushed, so afterValue
            // never sees its bracket.
            if (next('}'))
                return took(handler_.end_object());
            open_.push_back('}');
            return key();
        }
        if (c == '[') {
            ++at_;
            if (!handler_.start_array(kUnknownSize))
                return Step::refused;
            if (next(']'))
                return took(handler_.end_array());
            open_.push_back(']');
            return Step::ok;
        }
        if (c == '"') {
            ++at_;
            // When strings are not kept, the text is still checked and the handler is still
            // called, but with an empty string.
            string_.clear();
            if (!skipString(keepStrings_ ? &string_ : nullptr))
                return Step::unread;
            return took(handler_.string(string_));
        }
        if (c == '-' || isDigit(c))
            return number();
        // What follows the word is not checked here: in "truex" the x is turned down by
        // afterValue, being neither a comma nor a closing bracket.
        if (literal("true"))
            return took(handler_.boolean(true));
        if (literal("false"))
            return took(handler_.boolean(false));
        if (literal("null"))
            return took(handler_.null());
        return Step::unread;
    }

    // Closes what ends after a value; stops before the next value, or when everything is closed.
    Step afterValue() {
        while (!open_.empty()) {
            skipWhiteSpace();
            if (at_ == text_.size())
                return Step::unread;
            const char c = text_[at_++];
            // After a comma, key() insists on a quote and value() has no case for a closing
            // bracket, so a trailing comma makes the text unread.
            if (c == ',')
                return open_.back() == '}' ? key() : Step::ok;
            // The stack holds the one bracket that may close the innermost container, so [1} stops
            // here.
            if (c != open_.back())
                return Step::unread;
            open_.pop_back();
            if (!(c == '}' ? handler_.end_object() : handler_.end_array()))
                return Step::refused;
        }
        // Only white space may follow the outermost value.
        skipWhiteSpace();
        return at_ == text_.size() ? Step::ok : Step::unread;
    }

    Step key() {
        if (!next('"'))
            return Step::unread;
        const auto start = at_;
        if (!skipString())
            return Step::unread;
        // Leaves out the closing quote, which the cursor has already passed. In {"id":1} start is
        // 2 and the cursor is at 5, so two bytes are taken.
        const auto written = text_.substr(start, at_ - 1 - start);
        if (written.find('\\') != std::string_view::npos)
            return Step::unread;  // nlohmann decodes it
        key_.assign(written);
        if (!handler_.key(key_))
            return Step::refused;
        return next(':') ? Step::ok : Step::unread;
    }

    // On a mismatch the cursor stays put, so several words can be tried in turn. substr shortens
    // itself near the end of the text, which then simply does not match.
    bool literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    // Past the closing quote of a string whose opening quote was read, appending its decoded text to
    // `out` when given; false when nlohmann would not take it.
    bool skipString(std::string* out = nullptr) {
        // Plain runs are scanned with a local pointer, while the helpers work on at_. The cursor
        // is therefore set from the pointer before a helper runs, and the pointer from the cursor
        // afterwards.
        const char* const data = text_.data();
        const char* const end = data + text_.size();
        const char* at = data + at_;
        for (;;) {
            const char* const plain = at;
            while (at != end && !kNeedsLook[static_cast<unsigned char>(*at)])
                ++at;
            if (out != nullptr)
                out->append(plain, at);
            at_ = static_cast<std::size_t>(at - data);
            if (at == end)
                return false;
            const auto c = static_cast<unsigned char>(*at);
            if (c == '"') {
                ++at_;
                return true;
            }
            // JSON allows control characters in a string only as escapes.
            if (c < 0x20)
                return false;
            const auto sequence = at_;
            if (c == '\\' ? !skipEscape(out) : !skipMultiByte())
                return false;
            // Multi-byte sequences are copied as they stand; for an escape, skipEscape has already
            // appended the decoded character.
            if (out != nullptr && c != '\\')
                out->append(text_.substr(sequence, at_ - sequence));
            at = data + at_;
        }
    }

    std::optional<unsigned> codeUnit() {
        if (text_.size() - at_ < 4)
            return std::nullopt;
        unsigned unit = 0;
        for (int i = 0; i < 4; ++i) {
            const auto digit = hexDigit(text_[at_++]);
            if (!digit)
                return std::nullopt;
            unit = unit * 16 + *digit;
        }
        return unit;
    }

    bool skipEscape(std::string* out) {
        ++at_;
        if (at_ == text_.size())
            return false;
        const char c = text_[at_++];
        // The two literals run in parallel: 'n' is at index 5 in the first, and index 5 of the
        // second is the newline.
        if (const auto simple = std::string_view("\"\\/bfnrt").find(c); simple != std::string_view::npos) {
            if (out != nullptr)
                out->push_back("\"\\/\b\f\n\r\t"[simple]);
            return true;
        }
        if (c != 'u')
            return false;
        const auto unit = codeUnit();
        // A low surrogate may only come second in a pair, so one standing alone is turned down.
        if (!unit || (*unit >= 0xDC00 && *unit <= 0xDFFF))
            return false;
        char32_t codePoint = *unit;
        if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            // A high surrogate must be followed by a low one.
            if (!literal("\\u"))
                return false;
            const auto low = codeUnit();
            if (!low || *low < 0xDC00 || *low > 0xDFFF)
                return false;
            codePoint = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
        }
        if (out != nullptr)
            text::appendUTF8(*out, codePoint);
        return true;
    }

    // A well-formed UTF-8 sequence: no overlong form, no surrogate, nothing past U+10FFFF.
    bool skipMultiByte() {
        const auto lead = static_cast<unsigned char>(text_[at_]);
        // The lead byte fixes the length and, for four values, narrows the range of the second
        // byte: after E0 and F0 low values would be overlong, after ED high values would be
        // surrogates, and after F4 they would pass U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        std::size_t trailing = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            trailing = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trailing = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trailing = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The lead byte is counted among the bytes left, so equality already means that one is
        // missing.
        if (text_.size() - at_ <= trailing)
            return false;
        for (std::size_t i = 1; i <= trailing; ++i) {
            const auto byte = static_cast<unsigned char>(text_[at_ + i]);
            // Only the first trailing byte has the narrowed range; the others take 0x80 to 0xBF.
            if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF))
                return false;
        }
        at_ += trailing + 1;
        return true;
    }

    void skipDigits() {
        while (at_ < text_.size() && isDigit(text_[at_]))
            ++at_;
    }

    // nlohmann's grammar and reading: an integer as a signed or unsigned 64-bit number, or as a double
    // when it does not fit; anything with a fraction or an exponent as a double.
    Step number() {
        const auto start = at_;
        const bool negative = text_[at_] == '-';
        if (negative)
            ++at_;
        if (at_ == text_.size() || !isDigit(text_[at_]))
            return Step::unread;
        // A leading zero stands alone. In "01" the number ends after the 0, and the 1 then fails
        // in afterValue.
        if (text_[at_] == '0')
            ++at_;
        else
            skipDigits();
        bool integral = true;
        if (at_ < text_.size() && text_[at_] == '.') {
            integral = false;
            if (++at_ == text_.size() || !isDigit(text_[at_]))
                return Step::unread;
            skipDigits();
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            integral = false;
            if (++at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-'))
                ++at_;
            if (at_ == text_.size() || !isDigit(text_[at_]))
                return Step::unread;
            skipDigits();
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + at_;
        if (integral) {
            if (negative) {
                std::int64_t value = 0;
                // from_chars fails only on overflow here, as the grammar has been checked. The
                // value then falls through to the double below, as 18446744073709551616 does in
                // the unsigned branch.
                if (const auto read = std::from_chars(first, last, value); read.ec == std::errc())
                    return took(handler_.number_integer(value));
            } else {
                std::uint64_t value = 0;
                if (const auto read = std::from_chars(first, last, value); read.ec == std::errc())
                    return took(handler_.number_unsigned(value));
            }
        }
        double value = 0;
        const auto read = std::from_chars(first, last, value);
        // A number too large for a double, such as 1e309, is left unread instead of being passed
        // on as infinity.
        if (read.ec != std::errc() || read.ptr != last || !std::isfinite(value))
            return Step::unread;
        std::string token(first, last);
        return took(handler_.number_float(value, token));
    }

    std::string_view text_;
    nlohmann::json_sax<JSON>& handler_;
    // Index of the next byte to read. It never passes text_.size(), and the subtractions in
    // codeUnit and skipMultiByte depend on that.
    std::size_t at_ = 0;
    std::vector<char> open_;  // the closing bracket of each open container
    bool keepStrings_;
    // Both buffers are reused and handed to the handler by reference, so their contents last only
    // until the next key or string.
    std::string key_;
    std::string string_;
};

}  // namespace

JSONSkim skimJSON(std::string_view text, nlohmann::json_sax<JSON>& handler, JSONSkimStrings strings) {
    return Skimmer(text, handler, strings).run();
}

}  // namespace vantrel
