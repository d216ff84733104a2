// The line diff: the shortest script with the paper's tie rule, line splitting, canonical equality,
// the bound, and the counts row's texts.
#include <gtest/gtest.h>

#include "Vantrel/History/LineDiff.hpp"

namespace vantrel::app {
namespace {

// Turns one flag per line into ascending zero-based positions, so that a table row can name just
// the changed lines.
std::vector<std::size_t> marked(const std::vector<bool>& flags) {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            positions.push_back(i);
    return positions;
}

// The removed positions count lines of the previous text, the inserted ones lines of the current
// text.
struct Case {
    const char* name;
    std::string previous;
    std::string current;
    std::vector<std::size_t> removed;
    std::vector<std::size_t> inserted;
};

class LineDiffCases : public ::testing::TestWithParam<Case> {};

TEST_P(LineDiffCases, MarksTheScript) {
    const auto& c = GetParam();
    const LineDiff diff = LineDiff::compute(c.previous, c.current);
    EXPECT_EQ(marked(diff.removed), c.removed) << c.name;
    EXPECT_EQ(marked(diff.inserted), c.inserted) << c.name;
    EXPECT_FALSE(diff.bounded);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineDiffCases,
    ::testing::Values(Case{"a,b to a,c", "a\nb", "a\nc", {1}, {1}},
                      Case{"x,y,x to x: the paper's tie", "x\ny\nx", "x", {1, 2}, {}},
                      Case{"identical", "one\ntwo", "one\ntwo", {}, {}},
                      Case{"empty to Hello", "", "Hello", {0}, {0}}, Case{"both empty", "", "", {}, {}},
                      Case{"only a final line feed added", "a", "a\n", {}, {1}},
                      Case{"one space differs from empty", "", " ", {0}, {0}},
                      Case{"trailing space and case differ", "a \nB", "a\nb", {0, 1}, {0, 1}},
                      Case{"NFC-equal lines are equal", "caf\xC3\xA9", "cafe\xCC\x81", {}, {}},
                      Case{"a carriage return stays in its line", "a\r\nb", "a\nb", {0}, {0}},
                      Case{"insert in the middle", "a\nc", "a\nb\nc", {}, {1}},
                      Case{"no line in common, inside the bound", "a\nb", "c\nd\ne", {0, 1}, {0, 1, 2}},
                      Case{"a common head, then the tie keeps the earlier equal line",
                           "h\ny\np",
                           "h\nz\np\np",
                           {1},
                           {1, 3}}));

// A text with n line feeds gives n + 1 lines, so a final feed adds an empty last line. Carriage
// returns are kept.
TEST(LineDiff, SplitsAtEveryLineFeed) {
    EXPECT_EQ(LineDiff::splitLines(""), (std::vector<std::string>{""}));
    EXPECT_EQ(LineDiff::splitLines("a\n"), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(LineDiff::splitLines("a\r\n\nb"), (std::vector<std::string>{"a\r", "", "b"}));
}

TEST(LineDiff, PastTheBoundMarksEveryLine) {
    // 1,001 distinct changes on each side: past the step bound.
    std::string previous, current;
    for (int i = 0; i < 1001; ++i) {
        previous += "old" + std::to_string(i) + "\n";
        current += "new" + std::to_string(i) + "\n";
    }
    previous += "same";
    current += "same";
    const LineDiff diff = LineDiff::compute(previous, current);
    EXPECT_TRUE(diff.bounded);
    // All 1,002 lines are marked, even the last one, "same", which both texts share.
    EXPECT_EQ(marked(diff.removed).size(), diff.oldLines.size());
    EXPECT_EQ(marked(diff.inserted).size(), diff.newLines.size());

    // No line in common and more lines than the step bound: marked whole without a search.
    std::string left = "head", right = "head";
    // Each side has 502 lines, and the shared "head" is marked along with the others.
    for (int i = 0; i < 501; ++i) {
        left += "\nl" + std::to_string(i);
        right += "\nr" + std::to_string(i);
    }
    const LineDiff disjoint = LineDiff::compute(left, right);
    EXPECT_TRUE(disjoint.bounded);
    EXPECT_EQ(marked(disjoint.removed).size(), disjoint.oldLines.size());

    // Many lines with few changes stay exact up to the line bound, then are marked whole.
    std::string many;
    for (int i = 0; i < 9000; ++i)
        many += std::to_string(i) + "\n";
    // The 9,000 feeds give 9,001 lines, the last one empty at position 9000. Appending "tail"
    // fills that line, so it shows as one removal and one insertion at the same position.
    const LineDiff exact = LineDiff::compute(many, many + "tail");
    EXPECT_FALSE(exact.bounded);
    EXPECT_EQ(marked(exact.removed), (std::vector<std::size_t>{9000}));
    EXPECT_EQ(marked(exact.inserted), (std::vector<std::size_t>{9000}));
    // The text now has 10,002 lines. The line bound applies before equality counts, so even two
    // identical texts come out bounded.
    for (int i = 9000; i < 10001; ++i)
        many += std::to_string(i) + "\n";
    EXPECT_TRUE(LineDiff::compute(many, many).bounded);
}

TEST(LineDiff, CountTexts) {
    EXPECT_EQ(LineDiff::countText(150), "150 chars");
    // The change is the current count minus the previous one, with its sign; no change gives an
    // empty text.
    EXPECT_EQ(LineDiff::changeText(150, 162), "+12");
    EXPECT_EQ(LineDiff::changeText(8, 3), "-5");
    EXPECT_EQ(LineDiff::changeText(3, 3), "");
}

}  // namespace
}  // namespace vantrel::app
