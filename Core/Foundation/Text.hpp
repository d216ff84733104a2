// Core/Foundation/Text.hpp
//
// Unicode text rules of the whole system, on UTF-8 std::string, built on ICU. Counting, prefixes,
// comparison, trimming and case mapping follow the user-perceived view of text: grapheme clusters,
// canonical equivalence (NFC), the Unicode White_Space set and full case mapping.
//
// Invalid UTF-8: isValidUTF8 tells; requireValidUTF8 throws TextError. Every other function treats an
// ill-formed byte sequence as U+FFFD, so it never crashes and never reads past the input.
//
// Thread-safety: free functions without shared state.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::text {

class TextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool isValidUTF8(std::string_view text);
// Throws TextError naming `what` and the byte offset of the first ill-formed sequence.
void requireValidUTF8(std::string_view text, std::string_view what);

// The code point the non-empty `text` starts with, and the bytes it takes; for an ill-formed start no
// value, and the length of its maximal ill-formed subpart (what one U+FFFD stands for).
struct LeadingCodePoint {
    std::optional<char32_t> value;
    std::size_t length = 0;
};
LeadingCodePoint leadingCodePoint(std::string_view text);

// The bytes as UTF-8, each maximal ill-formed subpart becoming one U+FFFD.
std::string decodeUTF8Lossily(std::string_view bytes);

// The text without its last character when a byte limit cut that one short (a lead byte missing some
// of its continuation bytes); whole text otherwise.
std::string_view withoutCutCharacter(std::string_view text);

// Appends the UTF-8 form of a Unicode scalar value.
void appendUTF8(std::string& out, char32_t codePoint);

// The pieces between the separators, empty ones kept: n separators give n + 1 pieces, "" gives one
// empty piece. The views point into `text`.
std::vector<std::string_view> split(std::string_view text, char separator);
// The pieces between line feeds, as split does; a carriage return stays in its line.
std::vector<std::string_view> lines(std::string_view text);

// Number of extended grapheme clusters ("characters" as a person counts them).
std::size_t graphemeCount(std::string_view text);
// The first `count` grapheme clusters (the whole text when it has fewer).
std::string graphemePrefix(std::string_view text, std::size_t count);
// The last `count` grapheme clusters (the whole text when it has fewer).
std::string graphemeSuffix(std::string_view text, std::size_t count);
// The text when it has at most `count` grapheme clusters, else its first `count` followed by "…": how
// a message quotes a text of any length. Only the start of a long text is read.
std::string abbreviated(std::string_view text, std::size_t count);

// Canonical composition (NFC).
std::string nfc(std::string_view text);
// True when both texts are canonically equivalent (equal after NFC).
bool canonicallyEqual(std::string_view a, std::string_view b);
// Orders by the code points of the NFC forms: negative, zero or positive.
int canonicalCompare(std::string_view a, std::string_view b);

// True for the code points of the Unicode White_Space property.
bool isWhiteSpace(char32_t codePoint);
// Removes Unicode White_Space (line ends included) from both ends.
std::string trimmedWhiteSpace(std::string_view text);
// Removes the horizontal set only from both ends: tab and the space separators (U+0020, U+00A0,
// U+3000 and the rest of general category Zs); line ends stay.
std::string trimmedHorizontal(std::string_view text);
std::string_view trimmedHorizontalView(std::string_view text);  // the same, as a view into `text`

// Full case mapping in the root locale ("ß" uppercases to "SS").
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);
// In every word (a run between White_Space) the first character in title case and the rest in lower
// case, with full case mapping: "in review" gives "In Review", "3d" stays "3d".
std::string capitalized(std::string_view text);
// Full case folding of the NFC form, composed again ("Straße" and "STRASSE" fold alike).
std::string caseFolded(std::string_view text);
// True when the folded `needle` occurs in the folded `text` (an empty needle always occurs):
// case-insensitive, canonically equivalent forms match, diacritics and widths stay distinct.
bool containsCaseInsensitive(std::string_view text, std::string_view needle);
// The order of the process locale's collation at secondary strength, as lists shown to the user sort:
// case is ignored, accents are not ("apple" < "Banana" < "zebra"). Negative, 0 or positive.
int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);

// The parts in order with `separator` between them; empty for no parts.
std::string joined(const std::vector<std::string>& parts, std::string_view separator);

// The text with &, <, >, " and ' written as XML's predefined entities, for element content and
// attribute values alike. What XML 1.0 cannot hold (control characters other than tab, line feed and
// carriage return, U+FFFE, U+FFFF, bytes that are not UTF-8) becomes U+FFFD, so the document stays
// well-formed whatever the text.
std::string xmlEscaped(std::string_view text);

}  // namespace vantrel::text
