/*
 * Pins down the text functions at the points where bytes, code points and user-perceived
 * characters differ. Tables of cases drive the grapheme, trimming, case mapping, searching and XML
 * character tests, while plain tests cover comparison, UTF-8 validation and decoding, and
 * splitting. Ill-formed UTF-8 is checked from several sides: strict validation names the offset of
 * the fault, cutting and trimming keep the original bytes, and functions that rewrite the text put
 * U+FFFD in their place.
 */
#include "Core/Foundation/Text.hpp"

#include <algorithm>

#include <gtest/gtest.h>

namespace vantrel::text {
namespace {

// The last two fields are what graphemePrefix gives for a count of 2 and graphemeSuffix for a
// count of 1.
struct GraphemeCase {
    std::string text;
    std::size_t count;
    std::string firstTwo;
    std::string lastOne;
};

class GraphemeTest : public ::testing::TestWithParam<GraphemeCase> {};

TEST_P(GraphemeTest, CountsAndCutsUserPerceivedCharacters) {
    const auto& c = GetParam();
    EXPECT_EQ(graphemeCount(c.text), c.count);
    EXPECT_EQ(graphemePrefix(c.text, 2), c.firstTwo);
    EXPECT_EQ(graphemeSuffix(c.text, 1), c.lastOne);
}

// CR LF is one character, so the text with two of them counts 2 and its last character is both
// bytes. Regional indicators pair up from the left: the four here make two flags, so a cut after
// two characters falls after the fourth indicator, and the thumb keeps its skin tone.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphemeTest,
    ::testing::Values(GraphemeCase{"", 0, "", ""}, GraphemeCase{"abc", 3, "ab", "c"},
                      // e + combining acute is one character
                      GraphemeCase{"e\u0301te\u0301", 3, "e\u0301t", "e\u0301"},
                      // family: four people joined by zero-width joiners
                      GraphemeCase{"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466x", 2,
                                   "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466x", "x"},
                      // two flags (regional indicator pairs) and a skin-tone thumb
                      GraphemeCase{"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA\U0001F44D\U0001F3FD", 3,
                                   "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", "\U0001F44D\U0001F3FD"},
                      GraphemeCase{"\r\n\r\n", 2, "\r\n\r\n", "\r\n"},
                      GraphemeCase{"한국어", 3, "한국", "어"}));

TEST(GraphemeTest, CountBeyondTheTextGivesTheWholeText) {
    EXPECT_EQ(graphemePrefix("ab", 10), "ab");
    EXPECT_EQ(graphemeSuffix("ab", 10), "ab");
    EXPECT_EQ(graphemePrefix("ab", 0), "");
}

// The limit counts the kept characters and not the ellipsis: "abcd" cut to 3 becomes three letters
// plus the mark, and "abc", which just fits, gets no mark. A flag is two code points but counts as
// one, so a limit of 1 keeps both.
TEST(GraphemeTest, AnAbbreviatedTextKeepsWholeCharactersAndSaysItWasCut) {
    EXPECT_EQ(abbreviated("abc", 3), "abc");
    EXPECT_EQ(abbreviated("abcd", 3), "abc…");
    EXPECT_EQ(abbreviated("e\u0301e\u0301e\u0301", 2), "e\u0301e\u0301…");
    EXPECT_EQ(abbreviated("\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 1), "\U0001F1EB\U0001F1F7…");
    // Only the start of a long text is read.
    EXPECT_EQ(abbreviated(std::string(64 * 1024 * 1024, 'a'), 80), std::string(80, 'a') + "…");
}

TEST(TextTest, CanonicalEquivalenceComparesComposedForms) {
    const std::string composed = "caf\u00E9";
    const std::string decomposed = "cafe\u0301";
    // Guards the test itself: if both literals held the same bytes, the equalities below would
    // prove nothing about normalization.
    EXPECT_NE(composed, decomposed);
    EXPECT_TRUE(canonicallyEqual(composed, decomposed));
    EXPECT_EQ(nfc(decomposed), composed);
    EXPECT_EQ(canonicalCompare(composed, decomposed), 0);
    EXPECT_FALSE(canonicallyEqual("cafe", composed));
    // Only the sign of the result counts. The plain letter sorts before the same letter with a
    // mark, so this is negative, and the next line, with the marked letter first, is positive.
    EXPECT_LT(canonicalCompare("cafe", decomposed), 0);
    EXPECT_GT(canonicalCompare("\u00C5", "A"), 0);
    // Angstrom sign and A with ring above are canonically the same.
    EXPECT_TRUE(canonicallyEqual("\u212B", "\u00C5"));
}

struct TrimCase {
    std::string input;
    std::string whiteSpace;  // after trimmedWhiteSpace
    std::string horizontal;  // after trimmedHorizontal
};

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

// Both functions get the same input, so a row shows where the sets part. A line feed at the edge
// stops the horizontal trim before it reaches the space behind it, which is why "\n a \r\n" comes
// back untouched, while " \t\n " loses the blanks on both sides and keeps "\n".
TEST_P(TrimTest, TrimsTheUnicodeAndTheHorizontalSets) {
    EXPECT_EQ(trimmedWhiteSpace(GetParam().input), GetParam().whiteSpace);
    EXPECT_EQ(trimmedHorizontal(GetParam().input), GetParam().horizontal);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimTest,
                         ::testing::Values(TrimCase{"", "", ""}, TrimCase{"  a b\t", "a b", "a b"},
                                           TrimCase{"\n a \r\n", "a", "\n a \r\n"},
                                           // no-break, ideographic and en spaces are both sets
                                           TrimCase{"\u00A0a\u3000\u2002", "a", "a"},
                                           // line and paragraph separators and NEL are not horizontal
                                           TrimCase{"\u2028a\u0085\u2029", "a", "\u2028a\u0085\u2029"},
                                           // zero-width space is not White_Space
                                           TrimCase{"\u200Ba\u200B", "\u200Ba\u200B", "\u200Ba\u200B"},
                                           TrimCase{" \t\n ", "", "\n"},
                                           TrimCase{"\x0B\x0C", "", "\x0B\x0C"}));

TEST(TextTest, WhiteSpaceIsTheUnicodeProperty) {
    for (char32_t c : {U' ', U'\t', U'\n', U'\r', U'\x0B', U'\x0C', U'\u0085', U'\u00A0', U'\u1680',
                       U'\u2000', U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
        // C++20 deletes stream output of char32_t, so the code point is printed as a number.
        EXPECT_TRUE(isWhiteSpace(c)) << static_cast<unsigned>(c);
    }
    // Near misses that are invisible yet lack the White_Space property, and 0x110000, one past the
    // last code point, which must get an answer of false like the others.
    for (char32_t c : {U'a', U'\u200B', U'\uFEFF', U'\u180E', static_cast<char32_t>(0x110000)}) {
        EXPECT_FALSE(isWhiteSpace(c)) << static_cast<unsigned>(c);
    }
}

struct CaseCase {
    std::string input;
    std::string lower;
    std::string upper;
    std::string capitalized;
};

class CaseMappingTest : public ::testing::TestWithParam<CaseCase> {};

// Full mapping may change the length of the text, so results are compared as whole strings:
// "straße" has six letters and its upper case "STRASSE" seven.
TEST_P(CaseMappingTest, UsesFullCaseMapping) {
    EXPECT_EQ(lowercased(GetParam().input), GetParam().lower);
    EXPECT_EQ(uppercased(GetParam().input), GetParam().upper);
    EXPECT_EQ(capitalized(GetParam().input), GetParam().capitalized);
}

// Capitalizing also lowers the rest of a word, so "REVIEW" becomes "Review", and it leaves the
// white space between words as it was. Sigma depends on its neighbours: at the end of a word it
// lowers to U+03C2, between letters to U+03C3, which a letter-by-letter mapping could not tell
// apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaseMappingTest,
    ::testing::Values(CaseCase{"", "", "", ""}, CaseCase{"straße", "straße", "STRASSE", "Straße"},
                      CaseCase{"in REVIEW now", "in review now", "IN REVIEW NOW", "In Review Now"},
                      CaseCase{"  two\tspaced\nwords ", "  two\tspaced\nwords ", "  TWO\tSPACED\nWORDS ",
                               "  Two\tSpaced\nWords "},
                      // words are separated by white space only; a leading digit is left as it is
                      CaseCase{"ready_for-sale 3d", "ready_for-sale 3d", "READY_FOR-SALE 3D",
                               "Ready_for-sale 3d"},
                      // the root locale: no Turkish dotless i
                      CaseCase{"İstanbul", "i\u0307stanbul", "İSTANBUL", "İstanbul"},
                      // ǆ titlecases to ǅ, not Ǆ; ß at a word start becomes "Ss"
                      CaseCase{"ǆemal ßa", "ǆemal ßa", "ǄEMAL SSA", "ǅemal Ssa"},
                      // final sigma
                      CaseCase{"ΟΔΟΣ ΟΣΟ", "\u03BF\u03B4\u03BF\u03C2 \u03BF\u03C3\u03BF", "ΟΔΟΣ ΟΣΟ",
                               "\u039F\u03B4\u03BF\u03C2 \u039F\u03C3\u03BF"}));

struct ContainsCase {
    std::string text;
    std::string needle;
    bool contains;
};

class CaseInsensitiveContainsTest : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(CaseInsensitiveContainsTest, FoldsCaseOfCanonicalFormsOnly) {
    EXPECT_EQ(containsCaseInsensitive(GetParam().text, GetParam().needle), GetParam().contains);
}

// Text and needle have to be folded alike: ß folds to ss, so "STRASSE" and "straße" both become
// "strasse". An empty needle is found in the text given with it, while an empty text does not
// contain "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, CaseInsensitiveContainsTest,
    ::testing::Values(ContainsCase{"Best photography app", "Photo", true},
                      ContainsCase{"PHOTO editor", "photo", true},
                      // full folding: ß against SS, and the final sigma against the medial one
                      ContainsCase{"STRASSE", "straße", true}, ContainsCase{"ΟΔΟΣ", "οδοσ", true},
                      // canonically equivalent: a decomposed é against the composed one
                      ContainsCase{"Cafe\u0301 finder", "CAFÉ", true},
                      // diacritics and widths are not folded; word boundaries play no part
                      ContainsCase{"cafe", "café", false}, ContainsCase{"ＰＨＯＴＯ", "photo", false},
                      ContainsCase{"unphotogenic", "PHOTO", true}, ContainsCase{"anything", "", true},
                      ContainsCase{"", "a", false}));

TEST(LocalizedCompareTest, IgnoresCaseButNotAccentsAndSortsByCollation) {
    std::vector<std::string> names{"zebra", "Banana", "apple", "\u00E9clair", "eclair", "Apple"};
    // "apple" and "Apple" compare as equal, so only a stable sort makes their order certain:
    // "apple" comes first because it stands earlier in the input. Collation puts "éclair" right
    // after "eclair", whereas byte order would put it after "zebra".
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return localizedCaseInsensitiveCompare(a, b) < 0;
    });
    EXPECT_EQ(names,
              (std::vector<std::string>{"apple", "Apple", "Banana", "eclair", "\u00E9clair", "zebra"}));
    EXPECT_EQ(localizedCaseInsensitiveCompare("APPLE", "apple"), 0);
    EXPECT_NE(localizedCaseInsensitiveCompare("eclair", "\u00E9clair"), 0);
}

TEST(UTF8Test, ValidatesStrictly) {
    // The number is the offset where the ill-formed sequence starts, not where it is noticed: the
    // lone lead byte after "ab" is reported at 2. The last entry gives its length because a NUL
    // would otherwise end the literal; its fault at offset 3 shows that checking goes on past the
    // NUL.
    const std::vector<std::pair<std::string, std::size_t>> invalid = {
        {"a\x80", 1},             // lone continuation byte
        {"ab\xC3", 2},            // truncated sequence
        {"\xC0\xAF", 0},          // overlong "/"
        {"\xE0\x80\xAF", 0},      // overlong, three bytes
        {"x\xED\xA0\x80", 1},     // encoded surrogate
        {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
        {"\xFE", 0},
        {std::string("ok\0\xFF", 4), 3},
    };
    for (const auto& [text, offset] : invalid) {
        EXPECT_FALSE(isValidUTF8(text));
        try {
            requireValidUTF8(text, "the name");
            // Reached only when nothing was thrown; without it, an accepted bad text would pass
            // unnoticed.
            ADD_FAILURE() << "accepted invalid UTF-8";
        } catch (const TextError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "the name is not valid UTF-8 (ill-formed byte sequence at offset " +
                          std::to_string(offset) + ")");
        }
    }
    // U+FFFF, written here as EF BF BF, is a noncharacter but still well-formed UTF-8, and so is
    // an embedded NUL. The XML tests below replace both, because XML 1.0 allows neither.
    for (const std::string& valid :
         std::vector<std::string>{"", "plain", "é 한 😀", "\xEF\xBF\xBF", std::string("a\0b", 3)}) {
        EXPECT_TRUE(isValidUTF8(valid));
        EXPECT_NO_THROW(requireValidUTF8(valid, "x"));
    }
}

TEST(UTF8Test, IllFormedInputNeverBreaksTheOtherFunctions) {
    // Seven bytes that count as six characters: space, C3, the parenthesis, FF, the pair E2 82,
    // and space.
    const std::string bad = " \xC3(\xFF\xE2\x82 ";
    EXPECT_EQ(graphemeCount(bad), 6u);  // the truncated E2 82 is one U+FFFD
    // Cutting and trimming return the original bytes, so nothing is lost from a text that was
    // already ill-formed.
    EXPECT_EQ(graphemePrefix(bad, 2), " \xC3");
    EXPECT_EQ(trimmedWhiteSpace(bad), "\xC3(\xFF\xE2\x82");
    EXPECT_EQ(trimmedHorizontal("\xFF"), "\xFF");
    // Functions that build new text cannot keep such bytes, so each ill-formed part becomes one
    // U+FFFD.
    EXPECT_EQ(nfc(bad), " \uFFFD(\uFFFD\uFFFD ");
    EXPECT_EQ(uppercased("\xFFz"), "\uFFFDZ");
    // The literal is split because "a" and "b" are hex digits and would be read as part of the
    // \xFF escape. U+FFFD is not white space, so it takes the place of the word's first letter and
    // "ab" stays in lower case.
    EXPECT_EQ(capitalized("\xFF"
                          "ab cd"),
              "\uFFFDab Cd");
}

// The length is at least 1 even where there is no value, so a loop that advances by it gets past
// bad bytes. E2 82 is a valid beginning and is taken as two bytes; ED cannot be followed by A0, so
// ED is taken alone.
TEST(UTF8Test, LeadingCodePointTakesAWholeCharacterOrTheIllFormedPartOneReplacementStandsFor) {
    struct Case {
        std::string text;
        std::optional<char32_t> value;
        std::size_t length;
    };
    for (const auto& c : std::vector<Case>{{"az", U'a', 1},
                                           {"\xC3\xA9!", U'\u00E9', 2},
                                           {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
                                           {"\xE2\x82z", std::nullopt, 2},     // truncated: one subpart
                                           {"\xED\xA0\x80", std::nullopt, 1},  // surrogate: lead alone
                                           {"\x80\x80", std::nullopt, 1},
                                           {"\xFF", std::nullopt, 1}}) {
        const auto got = leadingCodePoint(c.text);
        EXPECT_EQ(got.value, c.value) << c.text;
        EXPECT_EQ(got.length, c.length) << c.text;
    }
}

// The number of replacements follows the same subparts as leadingCodePoint. In ED A0 80 the lead
// stands alone and the two continuation bytes left over are ill-formed one by one, which makes
// three; F4 90 80 80 gives four in the same way. EF BF BD is U+FFFD spelled out in bytes.
TEST(UTF8Test, LossyDecodingReplacesEachIllFormedSubpart) {
    EXPECT_EQ(decodeUTF8Lossily("plain é"), "plain é");
    EXPECT_EQ(decodeUTF8Lossily("\xC3"), "\xEF\xBF\xBD");        // truncated pair
    EXPECT_EQ(decodeUTF8Lossily("\xE2\x82z"), "\xEF\xBF\xBDz");  // one U+FFFD per maximal subpart
    EXPECT_EQ(decodeUTF8Lossily("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
    EXPECT_EQ(decodeUTF8Lossily("\xF4\x90\x80\x80"),
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // above U+10FFFF
}

// The count of pieces is the count of separators plus one, so an empty text is one empty line and
// a separator at the end adds an empty piece. "/usr/bin::/bin:" has three colons and gives four
// pieces.
TEST(SplitTest, KeepsEveryPieceBetweenSeparatorsAndOnlyTheLineFeedEndsALine) {
    using Pieces = std::vector<std::string_view>;
    EXPECT_EQ(lines(""), Pieces{""});
    EXPECT_EQ(lines("one"), Pieces{"one"});
    // Braces do not shield commas from the preprocessor, so a list with more than one piece needs
    // the extra parentheses.
    EXPECT_EQ(lines("one\n"), (Pieces{"one", ""}));
    EXPECT_EQ(lines("\n\nx"), (Pieces{"", "", "x"}));
    // The carriage return of a CR LF pair stays at the end of its piece, so a caller that reads
    // such text has to drop it itself.
    EXPECT_EQ(lines("a\r\nb\rc"), (Pieces{"a\r", "b\rc"}));
    EXPECT_EQ(split("/usr/bin::/bin:", ':'), (Pieces{"/usr/bin", "", "/bin", ""}));
}

// Each character of the input is escaped once: the ampersand that starts a new "&lt;" is not
// escaped again.
TEST(XMLEscapeTest, WritesTheFiveSpecialCharactersAsEntitiesAndKeepsTheRest) {
    EXPECT_EQ(xmlEscaped(R"(<a href="x">Tom & 'Jerry'</a>)"),
              "&lt;a href=&quot;x&quot;&gt;Tom &amp; &apos;Jerry&apos;&lt;/a&gt;");
    EXPECT_EQ(xmlEscaped("Grüße"), "Grüße");
    EXPECT_EQ(xmlEscaped(""), "");
}

// The name is shown through the failure message and is not part of the test's name, so it may hold
// spaces and signs.
struct XMLCharacterCase {
    const char* name;
    std::string text;
    std::string expected;
};

class XMLCharacterTest : public ::testing::TestWithParam<XMLCharacterCase> {};

// A chart label holding one of these once made the whole SVG ill-formed.
TEST_P(XMLCharacterTest, WhatXMLCannotHoldBecomesAReplacementCharacter) {
    EXPECT_EQ(xmlEscaped(GetParam().text), GetParam().expected) << GetParam().name;
}

// Each character that XML cannot hold is replaced one for one, and what follows it stays: bell and
// escape give two U+FFFD and "[31m" is left as text. Replacing and escaping work together, as the
// row with the stray E9 byte and the ampersand shows. A U+FFFD already in the text passes through.
INSTANTIATE_TEST_SUITE_P(
    Cases, XMLCharacterTest,
    ::testing::Values(XMLCharacterCase{"NUL", std::string("a\0b", 3), "a\uFFFDb"},
                      XMLCharacterCase{"bell and escape", "\a\x1b[31m", "\uFFFD\uFFFD[31m"},
                      XMLCharacterCase{"U+FFFE and U+FFFF", "x\uFFFEy\uFFFF", "x\uFFFDy\uFFFD"},
                      XMLCharacterCase{"a byte that is not UTF-8", "Caf\xe9 & co", "Caf\uFFFD &amp; co"},
                      XMLCharacterCase{"tab and line ends stay", "a\tb\nc\rd", "a\tb\nc\rd"},
                      XMLCharacterCase{"DEL and C1 controls are XML 1.0", "\x7f\u0085", "\x7f\u0085"},
                      XMLCharacterCase{"beyond the BMP", "\U0001F600 \uFFFD", "\U0001F600 \uFFFD"}));

}  // namespace
}  // namespace vantrel::text
