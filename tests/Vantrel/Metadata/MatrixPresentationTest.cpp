// The metadata matrix's pure rules: column width, face choice, cell counter, bar, background,
// tooltips, and the field editor's keyword coverage.
#include <gtest/gtest.h>

#include "Vantrel/Metadata/CellPresentation.hpp"
#include "Vantrel/Metadata/FieldEditorTexts.hpp"
#include "Vantrel/Metadata/KeywordCoverage.hpp"
#include "Vantrel/Metadata/MatrixGeometry.hpp"

namespace vantrel::app {
namespace {

using Status = MetadataSnapshot::CellStatus;
using namespace CellPresentation;

// Leaves the last member, the reason a cell could not be read, empty; the test that needs one
// builds its cell directly.
MetadataSnapshot::Cell cell(Status status, std::size_t count, std::size_t limit,
                            std::string preview = "text") {
    return {status, count, limit, std::move(preview), {}};
}

// The width offered to the columns, the number of locales sharing it, and the expected width of
// one column.
struct WidthCase {
    double offered;
    int locales;
    double width;
};

class ColumnWidthTest : public ::testing::TestWithParam<WidthCase> {};

// The tolerance is there for shares that do not divide evenly, such as 1000 / 3.
TEST_P(ColumnWidthTest, SharesTheWidthBetweenTheBounds) {
    EXPECT_NEAR(MatrixGeometry::columnWidth(GetParam().offered, GetParam().locales), GetParam().width, 0.01);
}

// The share is held between 200 and 320. 150 / 3 = 50 is raised to 200, 1000 / 1 is cut to 320,
// 1000 / 3 = 266.67 passes unchanged, and 1000 / 8 = 125 is raised to 200 again. Zero locales must
// not divide by zero and gives 320, the same as one.
INSTANTIATE_TEST_SUITE_P(Cases, ColumnWidthTest,
                         ::testing::Values(WidthCase{200, 1, 200}, WidthCase{150, 3, 200},
                                           WidthCase{1000, 1, 320}, WidthCase{1000, 3, 266.67},
                                           WidthCase{1000, 5, 200}, WidthCase{1000, 8, 200},
                                           WidthCase{1000, 0, 320}));

TEST(MatrixGeometryTest, RowsKeepTheirOwnHeightsTitlesAndLimits) {
    EXPECT_EQ(MatrixGeometry::rowHeight(FieldType::promotionalText), 180);
    EXPECT_EQ(MatrixGeometry::kindLine(FieldType::promotionalText), "Short text");
    EXPECT_EQ(MatrixGeometry::rowHeight(FieldType::keywords), 104);
    EXPECT_EQ(MatrixGeometry::rowTitle(FieldType::promotionalText), "Promo text");
    // The limit is grouped with a comma here, while the field editor's context line writes the
    // same number as 4000.
    EXPECT_EQ(MatrixGeometry::limitLine(FieldType::description), "max 4,000");
    EXPECT_EQ(MatrixGeometry::limitLine(FieldType::promotionalText), "max 170");
}

TEST(MatrixGeometryTest, ChoosesTheFaceFromLocalesCellsAndPull) {
    using MatrixGeometry::Face;
    // Without locales there is no grid to draw, so the pull flag alone decides between the empty
    // face and the loading one.
    const MetadataSnapshot none({}, {});
    EXPECT_EQ(MatrixGeometry::chooseFace(none, false), Face::empty);
    EXPECT_EQ(MatrixGeometry::chooseFace(none, true), Face::loading);
    // three locales with nothing in them yet: the grid while idle, the skeleton while pulling
    MetadataSnapshot blank({"en-US", "de-DE", "fr-FR"},
                           {{"de-DE", {{FieldType::name, cell(Status::empty, 0, 30)}}}});
    EXPECT_EQ(MatrixGeometry::chooseFace(blank, false), Face::grid);
    EXPECT_EQ(MatrixGeometry::chooseFace(blank, true), Face::loading);
    // One filled cell is enough to keep the grid during a pull, so text already there is not
    // hidden behind the skeleton. Being over the limit makes no difference to that.
    MetadataSnapshot one({"en-US", "de-DE"},
                         {{"de-DE", {{FieldType::keywords, cell(Status::overLimit, 120, 100)}}}});
    EXPECT_EQ(MatrixGeometry::chooseFace(one, true), Face::grid);
}

// The expected look of one cell; a missing bar means none is drawn, and a default Tone means no
// tint.
struct CellCase {
    const char* name;
    MetadataSnapshot::Cell cell;
    Counter counter;
    std::optional<Bar> bar;
    Tone background;
};

class CellCaseTest : public ::testing::TestWithParam<CellCase> {};

// The three background flags stay false here, so the tint comes from the cell's status alone; how
// the flags rank is tested separately.
TEST_P(CellCaseTest, CounterBarAndBackground) {
    const auto& c = GetParam();
    EXPECT_EQ(counter(c.cell), c.counter);
    EXPECT_EQ(bar(c.cell), c.bar);
    EXPECT_EQ(background(c.cell, false, false, false), c.background);
}

// The warning starts at exactly 80%: 24/30 = 0.8 gets it along with a bar, 23/30 gets neither.
// Over the limit the counter adds the excess, 105 - 100 = 5, and the bar stops at 1 instead of
// showing 1.05. Digits are grouped in the normal counter, as in 4,000/4,000, but plain in the trim
// form.
INSTANTIATE_TEST_SUITE_P(Cases, CellCaseTest,
                         ::testing::Values(CellCase{"nearLimitAtExactlyEightyPercent",
                                                    cell(Status::ok, 24, 30),
                                                    {"24/30", Role::warning, false},
                                                    Bar{0.8, Role::warning},
                                                    {}},
                                           CellCase{"belowNearLimit",
                                                    cell(Status::ok, 23, 30),
                                                    {"23/30", Role::textFaint, false},
                                                    std::nullopt,
                                                    {}},
                                           CellCase{"overLimitTrims",
                                                    cell(Status::overLimit, 105, 100),
                                                    {"105/100 · trim 5", Role::danger, true},
                                                    Bar{1, Role::danger},
                                                    {Role::dangerSoft, 0.6}},
                                           CellCase{"fullDescriptionGroupsDigits",
                                                    cell(Status::ok, 4000, 4000),
                                                    {"4,000/4,000", Role::warning, false},
                                                    Bar{1, Role::warning},
                                                    {}},
                                           CellCase{"overLimitDescriptionPlainDigits",
                                                    cell(Status::overLimit, 4123, 4000),
                                                    {"4123/4000 · trim 123", Role::danger, true},
                                                    Bar{1, Role::danger},
                                                    {Role::dangerSoft, 0.6}},
                                           CellCase{"emptyHasNoBar",
                                                    cell(Status::empty, 0, 30, ""),
                                                    {"0/30", Role::textFaint, false},
                                                    std::nullopt,
                                                    {Role::warningSoft, 0.6}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The last flag outranks everything, even a cell over its limit. Next comes the over-limit tint,
// then the first flag at 0.6, then the second at 0.3. A cell that was not pulled gets no tint,
// although an empty one does.
TEST(CellPresentationTest, BackgroundPrecedence) {
    const auto over = cell(Status::overLimit, 40, 30);
    const auto fits = cell(Status::ok, 3, 30);
    EXPECT_EQ(background(over, true, true, true), (Tone{Role::chip, 1}));
    EXPECT_EQ(background(over, true, true, false), (Tone{Role::dangerSoft, 0.6}));
    EXPECT_EQ(background(fits, true, true, false), (Tone{Role::infoSoft, 0.6}));
    EXPECT_EQ(background(fits, false, true, false), (Tone{Role::infoSoft, 0.3}));
    EXPECT_EQ(background(cell(Status::notPulled, 0, 30, ""), false, false, false), Tone{});
}

TEST(CellPresentationTest, StatusLinesAndFooters) {
    // For an empty cell the flag picks the wording: one text says nothing is on App Store Connect
    // yet, the other suggests translating from the source.
    EXPECT_EQ(statusLine(cell(Status::empty, 0, 30, ""), true).text,
              "Empty · nothing on App Store Connect yet");
    EXPECT_EQ(statusLine(cell(Status::empty, 0, 30, ""), false).text, "Missing · translate from source");
    EXPECT_EQ(statusLine(cell(Status::notPulled, 0, 30, ""), false),
              (StatusLine{"Not pulled", LineStyle::italicTertiary}));
    // A cell not pulled shows a dash in its footer, while one known to be empty shows nothing, so
    // the two can be told apart.
    EXPECT_EQ(footer(cell(Status::notPulled, 0, 30, "")), Footer::dash);
    EXPECT_EQ(footer(cell(Status::empty, 0, 30, "")), Footer::none);
    // The flag alone does not bring up the edit hint; a cell that was not pulled withholds it, and
    // an empty one allows it.
    EXPECT_FALSE(showsEditHint(cell(Status::notPulled, 0, 30, ""), true));
    EXPECT_TRUE(showsEditHint(cell(Status::empty, 0, 30, ""), true));
    // The preview goes from two lines to six at exactly 130, with no step in between.
    EXPECT_EQ(previewLines(129), 2);
    EXPECT_EQ(previewLines(130), 6);
    // Unreadable shares the danger tint with over-limit cells, although its count is 0.
    MetadataSnapshot::Cell unreadable{Status::unreadable, 0, 30, "", "not UTF-8"};
    EXPECT_EQ(statusLine(unreadable, false).style, LineStyle::danger);
    EXPECT_EQ(background(unreadable, false, false, false), (Tone{Role::dangerSoft, 0.6}));
}

TEST(CellPresentationTest, Tooltips) {
    EXPECT_EQ(helpText(cell(Status::notPulled, 0, 30, ""), std::nullopt), "Not pulled yet");
    EXPECT_EQ(helpText(cell(Status::empty, 0, 30, ""), std::nullopt), "Empty");
    // A preview of whitespace trims to nothing, so the count stands alone without a blank text
    // below it.
    EXPECT_EQ(helpText(cell(Status::ok, 7, 30, " \n \n\t  "), std::nullopt), "(7 chars)");
    // "Fotos" and "Bilde" both have five characters, so the difference is written as ±0. With a
    // pending change the tooltip explains the edit first and then shows the trimmed preview below
    // an empty line.
    const PendingChange same("de-DE", FieldType::name, "Fotos", "Bilde", false);
    EXPECT_EQ(helpText(cell(Status::ok, 5, 30, "  Bilde\n"), same),
              "Edited locally (Δ ±0 chars). Push to update ASC.\n\nBilde");
    // counted in characters: an emoji and an accented letter count one each
    const PendingChange shorter("de-DE", FieldType::name, "Photo Editor ✨✨✨✨", "Photo", false);
    // "Photo Editor " is 13 characters and the four emoji make 17; 5 - 17 = -12, written with the
    // minus sign U+2212 and not a hyphen.
    EXPECT_EQ(pendingHelpText(shorter), "Edited locally (Δ \u221212 chars). Push to update ASC.");
    const PendingChange longer("de-DE", FieldType::name, "e", "e\u0301e\u0301", false);
    // Two accented letters against one plain letter is 2 - 1 = +1; counting code points would give
    // +3.
    EXPECT_EQ(pendingHelpText(longer), "Edited locally (Δ +1 chars). Push to update ASC.");
    // With an empty old text, the last argument separates a locale that a push will create from a
    // field newly filled in an existing one. An empty new text means the field was cleared.
    EXPECT_EQ(pendingHelpText(PendingChange("ja", FieldType::name, "", "名前", true)),
              "Only on this computer — not on App Store Connect. Push creates the locale.");
    EXPECT_EQ(pendingHelpText(PendingChange("ja", FieldType::name, "", "名前", false)),
              "Newly filled — not yet pushed to App Store Connect.");
    EXPECT_EQ(pendingHelpText(PendingChange("ja", FieldType::name, "名前", "", false)),
              "Cleared locally — Push will remove the field from ASC.");
    EXPECT_EQ(pendingHelpText(std::nullopt), "");
}

// Fills in what the coverage rules look at, the id, term and country, and leaves the rest empty.
TrackedKeyword keyword(std::string id, std::string term, std::string country) {
    return TrackedKeyword(std::move(id), std::move(term), country, "", {}, {}, std::nullopt);
}

// The last piece is lowercased without checking that it is a country, so "zh-Hans" gives "hans"
// and a code with a single piece gives itself. A code with no pieces gives no storefront.
TEST(KeywordCoverageTest, StorefrontIsTheLastPieceOfTheCode) {
    EXPECT_EQ(KeywordCoverage::storefrontCountry("en-US"), "us");
    EXPECT_EQ(KeywordCoverage::storefrontCountry("pt-BR"), "br");
    EXPECT_EQ(KeywordCoverage::storefrontCountry("ja"), "ja");
    EXPECT_EQ(KeywordCoverage::storefrontCountry("zh-Hans"), "hans");
    EXPECT_EQ(KeywordCoverage::storefrontCountry("--"), std::nullopt);
    EXPECT_EQ(KeywordCoverage::storefrontCountry(""), std::nullopt);
}

TEST(KeywordCoverageTest, KeepsTheStorefrontsKeywordsInOrder) {
    const std::vector<TrackedKeyword> tracked{keyword("1", "camera", "jp"), keyword("2", "photo", "ja"),
                                              keyword("3", "Photo", "ja"), keyword("4", "edit", "us")};
    // The match is on the literal code: "ja" does not pick up the keyword tracked for "jp".
    // "photo" and "Photo" both stay, so terms that differ in case are not merged.
    const auto ja = KeywordCoverage::coverageKeywords(tracked, "ja");
    ASSERT_EQ(ja.size(), 2U);
    EXPECT_EQ(ja[0].id, "2");
    EXPECT_EQ(ja[1].id, "3");
    // Without a storefront there is nothing to filter by, so all four keywords come back.
    EXPECT_EQ(KeywordCoverage::coverageKeywords(tracked, "").size(), 4U);
}

TEST(KeywordCoverageTest, CoverageAndAboveTheFold) {
    // 171 filler characters and a space put "photography" well past the 170-character fold.
    const std::string late = std::string(171, 'x') + " photography";
    const std::vector<TrackedKeyword> keywords{keyword("1", "Photo", "us"), keyword("2", "xx", "us"),
                                               keyword("3", "video", "us")};
    // Terms match without regard to case and inside longer words, so "Photo" is covered by
    // "photography". Each chip holds the id, the term, whether it is covered and whether it is
    // above the fold.
    const auto description = KeywordCoverage::chips(keywords, FieldType::description, late);
    EXPECT_EQ(description[0], (KeywordCoverage::Chip{"1", "Photo", true, false}));  // covered past the fold
    EXPECT_EQ(description[1], (KeywordCoverage::Chip{"2", "xx", true, true}));
    EXPECT_EQ(description[2], (KeywordCoverage::Chip{"3", "video", false, false}));
    // The summary counts covered chips wherever they occur, so the one past the fold is included.
    EXPECT_EQ(KeywordCoverage::summary(description), "2 of 3");
    // the fold counts characters: 169 emoji and the term still end inside it
    std::string emoji;
    for (int i = 0; i < 169; ++i)
        emoji += "😀";
    // "X" is character 170 and just fits. In the next check the extra "z" pushes it to 171, which
    // is past the fold. Each emoji takes four bytes in UTF-8, so counting bytes would fail both.
    EXPECT_TRUE(KeywordCoverage::isAboveTheFold(FieldType::description, emoji + "Xy", "x"));
    EXPECT_FALSE(KeywordCoverage::isAboveTheFold(FieldType::description, emoji + "zX", "x"));
    // The subtitle has no fold, so even a term at its very start does not count as above it.
    EXPECT_FALSE(KeywordCoverage::isAboveTheFold(FieldType::subtitle, "photo", "photo"));
}

TEST(FieldEditorTextsTest, TitleContextAndSizes) {
    EXPECT_EQ(FieldEditorTexts::title(FieldType::promotionalText, "F", "de-DE"),
              "Promotional text · F de-DE");
    EXPECT_EQ(FieldEditorTexts::contextLine("Notes", "en-US", "de-DE", FieldType::promotionalText),
              "Notes · translated from en-US · limit 170 characters");
    // When both locales are the same, the line names the source locale instead of claiming a
    // translation.
    EXPECT_EQ(FieldEditorTexts::contextLine("Notes", "en-US", "en-US", FieldType::description),
              "Notes · source locale · limit 4000 characters");
    // The release notes editor needs a larger minimum window than the one for the short keywords
    // field.
    EXPECT_EQ(FieldEditorTexts::minimumSize(FieldType::releaseNotes), QSize(880, 540));
    EXPECT_EQ(FieldEditorTexts::minimumSize(FieldType::keywords), QSize(640, 360));
}

}  // namespace
}  // namespace vantrel::app
