/*
 * Holds the source tree to the dependency table in ARCHITECTURE.md and tests the checkers that do
 * so. RealTreeTest reads the real tree, whose place comes from an environment variable, and
 * expects each checker to return an empty list. The other tests write small trees into a temporary
 * folder, or pass text directly, and compare the exact problem lines. Both kinds join problems
 * through lines, so a failing check prints the offending places themselves. The fixtures matter
 * because an empty list from the real tree means something only if the checker is known to find
 * faults.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Stores/CoreSchema.hpp"
#include "tests/Architecture/CoreLinks.hpp"
#include "tests/Architecture/DependencyTable.hpp"
#include "tests/Architecture/IncludeCheck.hpp"
#include "tests/Architecture/SourceScan.hpp"
#include "tests/Architecture/TargetLinks.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::architecture {
namespace {

// A file that cannot be opened gives an empty string and no error, so callers have to check
// separately that their input was there.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// getenv returns null for an unset variable, and a path must not be built from null. The empty
// path that comes back is what the ASSERT_FALSE checks look for.
std::filesystem::path environmentPath(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

// One problem a line, so a failure prints every offending include as it stands.
std::string lines(const std::vector<std::string>& problems) {
    std::string out;
    for (const auto& problem : problems)
        out += problem + "\n";
    return out;
}

// Creates the parent folders first, since an ofstream does not. The temporary stream closes with
// the statement, so a checker can read the file at once.
void writeFile(const testing::TemporaryFolder& root, const std::string& path, const std::string& text) {
    std::filesystem::create_directories((root.path() / path).parent_path());
    std::ofstream(root.path() / path) << text;
}

// Wraps rows in the two markers and the heading that the table has in the document. Every row
// passed in must end in a newline, or the END marker would join the last row.
std::string tableOf(const std::string& rows) {
    return "# Architecture\n\n<!-- BEGIN dependencies -->\n| area | may include |\n|---|---|\n" + rows +
           "<!-- END dependencies -->\n";
}

class RealTreeTest : public ::testing::Test {
protected:
    // Must stay declared before table: members are initialised in the order of declaration, and
    // table reads its text from this path.
    std::filesystem::path source = environmentPath("VANTREL_SOURCE_DIR");
    DependencyTable table = DependencyTable::parse(readFile(source / "ARCHITECTURE.md"));
};

TEST_F(RealTreeTest, TheTableIsSoundAndEveryIncludeKeepsIt) {
    // With an empty path the checks would look at the working directory instead of the source
    // tree, so the test stops here.
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(lines(table.problems()), "");
    // A library without any row would leave the table sound in itself but say nothing about that
    // library's files.
    for (const char* library : {"Core", "Server", "Vantrel"})
        EXPECT_TRUE(table.hasRows(library)) << library;
    EXPECT_EQ(lines(includeViolations(source, table)), "");
}

TEST_F(RealTreeTest, EveryArrowOfTheTableIsUsedByAnInclude) {
    ASSERT_FALSE(source.empty());
    // The reverse of the include check: a permission that no include needs has to leave the table,
    // so the table stays as narrow as the code.
    EXPECT_EQ(lines(unusedArrows(source, table)), "");
}

// App Review and TestFlight stand above the metadata area: with the include check above, no file under
// Vantrel/Metadata can include Vantrel/Release.
TEST_F(RealTreeTest, TheMetadataAreaIncludesNothingOfTheReleaseArea) {
    for (const char* from : {"Vantrel/Metadata", "Vantrel/Metadata/Views"})
        for (const char* to : {"Vantrel/Release", "Vantrel/Release/Views"})
            EXPECT_FALSE(table.mayInclude(from, to)) << from << " may include " << to;
}

// The generator's document model, its editing rules and its illustration library are rows of their
// own below the generator's view models: none includes those, and the document model includes neither
// of the others, so the include check above holds each file of them to its floor.
TEST_F(RealTreeTest, TheGeneratorsFoldersStandBelowItsViewModels) {
    const std::string document = "Vantrel/Generator/Document";
    const std::string editing = "Vantrel/Generator/Editing";
    const std::string illustrations = "Vantrel/Generator/Illustrations";
    for (const auto& folder : {document, editing, illustrations}) {
        // Shows that each folder has a row of its own. Without one, the path would resolve to the
        // row of a folder above it and the checks below would speak about the wrong area.
        EXPECT_EQ(table.areaOf(folder + "/Any.hpp"), folder);
        EXPECT_TRUE(table.mayInclude("Vantrel/Generator", folder)) << folder;
        EXPECT_FALSE(table.mayInclude(folder, "Vantrel/Generator")) << folder;
    }
    EXPECT_TRUE(table.mayInclude(editing, document));
    for (const auto& above : {editing, illustrations})
        EXPECT_FALSE(table.mayInclude(document, above)) << above;
}

// The design library stands on Qt alone: a row of none holds each of its files, with the include check
// above, to Design's own folder (no area, not even Foundation), and its library links Qt and the
// symbols, never the logic.
TEST_F(RealTreeTest, TheDesignLibraryStandsOnQtAlone) {
    // A file in a subfolder resolves to Vantrel/Design itself, so Charts has no separate row that
    // could allow more.
    EXPECT_EQ(table.areaOf("Vantrel/Design/Charts/Any.hpp"), "Vantrel/Design");
    EXPECT_TRUE(table.directUses("Vantrel/Design").empty());
    const auto libraries = linkedLibraries(readFile(source / "Vantrel/CMakeLists.txt"), "VantrelDesign");
    // Without this check, a renamed target would give an empty list and the loop below would pass
    // without looking at anything.
    ASSERT_FALSE(libraries.empty()) << "no link line for VantrelDesign";
    for (const auto& library : libraries)
        EXPECT_TRUE(library.rfind("Qt6::", 0) == 0 || library == "VantrelSymbols") << library;
}

TEST_F(RealTreeTest, TheProductUsesNoStandardRegularExpressions) {
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(lines(standardRegexUses(source)), "");
}

TEST(SourceScanTest, FindsStandardRegularExpressionsOutsideComments) {
    testing::TemporaryFolder root;
    const auto write = [&](const std::string& path, const std::string& text) { writeFile(root, path, text); };
    // Holds both a real include and a mention in a comment; only the include may be reported.
    write("Core/Build/Shape.cpp", "#include <regex>\n// std::regex recurses per character\nint x;\n");
    // The hit is in code and the comment comes after it, so the line is reported whole, comment
    // included.
    write("Server/Tools/Bump.cpp", "bool ok = std::regex_match(text, shape);  // checked\n");
    // ICU's regular expressions are allowed, so neither the unicode header nor RegexMatcher may
    // match.
    write("Vantrel/Home/Icu.cpp", "#include <unicode/regex.h>\nicu::RegexMatcher* m;\n");
    // Test code lies outside the three product folders and may use the standard header.
    write("tests/Build/Fixture.cpp", "#include <regex>\n");
    EXPECT_EQ(lines(standardRegexUses(root.path())),
              "Core/Build/Shape.cpp:1: #include <regex>\n"
              "Server/Tools/Bump.cpp:1: bool ok = std::regex_match(text, shape);  // checked\n");
}

TEST_F(RealTreeTest, TheApplicationMakesItsClientsThroughTheOneFactory) {
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(lines(clientsMadeBesideTheFactory(source)), "");
}

TEST(SourceScanTest, FindsClientsTheApplicationMakesBesideTheFactory) {
    testing::TemporaryFolder root;
    const auto write = [&](const std::string& path, const std::string& text) { writeFile(root, path, text); };
    // The factory is the one place in the application where making a client is allowed, so this
    // file must not appear in the result.
    write("Vantrel/Foundation/ASCClientFactory.cpp", "return std::make_shared<ASCClient>(url, http);\n");
    // Only the first line makes a client. The static call on ASCClient, the protocol type and the
    // mention in a comment are near misses.
    write("Vantrel/Settings/Check.cpp",
          "ASCClient client(url, http, tokens);\nauto url = ASCClient::defaultBaseURL();\n"
          "const ASCClientProtocol& c = *clients(auth);  // not ASCClient(url)\n");
    // The const inside make_shared must not hide the client, while FakeASCClient must not match
    // merely because its name ends the same way.
    write("Vantrel/Home/Import.cpp", "auto c = std::make_shared<const ASCClient>(url);\nFakeASCClient(x);\n");
    // The rule covers the application alone, so a client made in the server is not reported.
    write("Server/Credentials/Resolver.cpp", "return std::make_shared<ASCClient>(url, http);\n");
    // Home comes before Settings although it was written later: the result is ordered by path,
    // which keeps the comparison stable.
    EXPECT_EQ(lines(clientsMadeBesideTheFactory(root.path())),
              "Vantrel/Home/Import.cpp:1: auto c = std::make_shared<const ASCClient>(url);\n"
              "Vantrel/Settings/Check.cpp:1: ASCClient client(url, http, tokens);\n");
}

TEST_F(RealTreeTest, NoApplicationOrServerLineNamesAStoreTableOrTheOldBus) {
    ASSERT_FALSE(source.empty());
    // The table names come from the schema itself, so a newly added model is covered without a
    // change here.
    EXPECT_EQ(lines(storeTablesNamedAsText(source, CoreSchema::allModels())), "");
}

TEST(SourceScanTest, FindsStoreTablesNamedAsTextAndTheOldBus) {
    testing::TemporaryFolder root;
    const auto write = [&](const std::string& path, const std::string& text) { writeFile(root, path, text); };
    // Core may name its own tables as text; the rule is for the application and the server.
    write("Core/Tracking/Keyword.cpp", "store.announce(\"TrackedKeyword\");\n");
    // The name has to match the whole quoted text: "TrackedKeywords" passes, and so does the
    // mention in the comment.
    write("Vantrel/ASO/Model.cpp",
          "// reloads on \"TrackedKeyword\"\nif (model == QLatin1String(\"TrackedKeyword\"))\n"
          "auto term = \"TrackedKeywords\";\n");
    write("Vantrel/Shell/Nav.cpp", "#include \"Vantrel/Foundation/EventBus.hpp\"\n");
    // A quoted table name inside a raw SQL string counts too, although the literal holds more than
    // the name.
    write("Server/Tools/Rows.cpp", "int x;\nsql(R\"(SELECT * FROM \"CachedReview\")\");\n");
    EXPECT_EQ(lines(storeTablesNamedAsText(root.path(), {"TrackedKeyword", "CachedReview"})),
              "Server/Tools/Rows.cpp:2: sql(R\"(SELECT * FROM \"CachedReview\")\");\n"
              "Vantrel/ASO/Model.cpp:2: if (model == QLatin1String(\"TrackedKeyword\"))\n"
              "Vantrel/Shell/Nav.cpp:1: #include \"Vantrel/Foundation/EventBus.hpp\"\n");
}

TEST_F(RealTreeTest, CoreLinkLinesSayWhatTheTableSays) {
    // This variable names a file of link lines, not a folder. The existence check comes before
    // readFile, which would turn a missing file into an empty text.
    const auto links = environmentPath("VANTREL_CORE_LINKS");
    ASSERT_TRUE(std::filesystem::exists(links)) << links;
    EXPECT_EQ(lines(coreLinkMismatches(readFile(links), table)), "");
}

// files maps a path to its text, and being an ordered map it is written in path order. expected
// lists problems of the table first and those of the includes after them.
struct TreeCase {
    std::string name;
    std::string rows;
    std::map<std::string, std::string> files;
    std::vector<std::string> expected;
};

// Each row names only the floor directly below, yet permission carries on downward: Core/Tracking
// may include Core/Foundation through Core/Client. The server and the application stand side by
// side on Core/Tracking.
const std::string kFloors =
    "| `Core/Foundation` | — |\n"
    "| `Core/Client` | `Core/Foundation` |\n"
    "| `Core/Tracking` | `Core/Client` |\n"
    "| `Server/Tools` | `Core/Tracking` |\n"
    "| `Vantrel/Shell` | `Core/Tracking` |\n";

class FixtureTreeTest : public ::testing::TestWithParam<TreeCase> {};

// Table problems and include violations are joined into one list, so a case also fails when the
// other checker reports something unexpected.
TEST_P(FixtureTreeTest, ReportsEveryBrokenRule) {
    testing::TemporaryFolder root;
    for (const auto& [path, text] : GetParam().files)
        writeFile(root, path, text);
    const auto table = DependencyTable::parse(tableOf(GetParam().rows));
    auto problems = table.problems();
    const auto violations = includeViolations(root.path(), table);
    problems.insert(problems.end(), violations.begin(), violations.end());
    EXPECT_EQ(lines(problems), lines(GetParam().expected));
}

// Reported includes lose their leading spaces but keep the text after them, as in "#  include".
// Library rules come before area rules: Server/Protocol has no row in kFloors, yet the message
// speaks of the library. A file without a row is reported once and its includes are not judged.
// Unknown names in a row are reported after the faults met while reading, because a row may name
// one that stands further down, as Core/Client does with Core/Stores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixtureTreeTest,
    ::testing::Values(
        // Includes downward, across two floors, and between libraries as allowed.
        TreeCase{"DownwardIncludesPass",
                 kFloors,
                 {{"Core/Foundation/Text.hpp", "#include <string>\n"},
                  {"Core/Tracking/Rank.cpp",
                   "#include \"Core/Tracking/Rank.hpp\"\n#include \"Core/Foundation/Text.hpp\"\n"},
                  {"Core/Tracking/Rank.hpp", "#include \"Core/Client/Client.hpp\"\n"},
                  {"Server/Tools/Tool.cpp",
                   "#include \"Core/Tracking/Rank.hpp\"\n#include \"Server/Tools/Tool.hpp\"\n"}},
                 {}},
        TreeCase{
            "AnUpIncludeNamesTheLineAndBothAreas",
            kFloors,
            {{"Core/Client/Client.hpp", "#pragma once\n\n  #  include \"Core/Tracking/Rank.hpp\"\n"}},
            {"Core/Client/Client.hpp:3: #  include \"Core/Tracking/Rank.hpp\": Core/Client may not include "
             "Core/Tracking"}},
        // Two areas that include each other: whichever way the table points, one line goes up.
        TreeCase{
            "AnIncludeLoopBreaksTheTableOnOneSide",
            kFloors,
            {{"Core/Client/Client.cpp", "#include \"Core/Tracking/Rank.hpp\"\n"},
             {"Core/Tracking/Rank.cpp", "#include \"Core/Client/Client.hpp\"\n"}},
            {"Core/Client/Client.cpp:1: #include \"Core/Tracking/Rank.hpp\": Core/Client may not include "
             "Core/Tracking"}},
        TreeCase{"ALoopInTheTable",
                 "| `Core/Foundation` | — |\n| `Core/Client` | `Core/Stores` |\n"
                 "| `Core/Stores` | `Core/Foundation`, `Core/Client` |\n",
                 {},
                 {"the table has a loop: Core/Client -> Core/Stores -> Core/Client"}},
        TreeCase{
            "IncludesThatDoNotNameTheirLibrary",
            kFloors,
            {{"Core/Client/Client.cpp",
              "#include \"Client.hpp\"\n#include \"Foundation/Text.hpp\"\n#include <vector>\n"
              "#include <tests/support/Fake.hpp>\n"}},
            {"Core/Client/Client.cpp:1: #include \"Client.hpp\": does not name its library (Core/, Server/ "
             "or Vantrel/)",
             "Core/Client/Client.cpp:2: #include \"Foundation/Text.hpp\": does not name its library (Core/, "
             "Server/ or Vantrel/)",
             "Core/Client/Client.cpp:4: #include <tests/support/Fake.hpp>: product code never includes "
             "tests/"}},
        TreeCase{
            "LibrariesIncludeOnlyWhatTheyMay",
            kFloors,
            {{"Core/Foundation/Log.cpp", "#include \"Server/Protocol/MCPServer.hpp\"\n"},
             {"Server/Tools/Tool.cpp", "#include \"Vantrel/Shell/MainWindow.hpp\"\n"},
             {"Vantrel/Shell/MainWindow.cpp", "#include \"Server/Tools/Tool.hpp\"\n"}},
            {"Core/Foundation/Log.cpp:1: #include \"Server/Protocol/MCPServer.hpp\": the library Core may "
             "not "
             "include Server",
             "Server/Tools/Tool.cpp:1: #include \"Vantrel/Shell/MainWindow.hpp\": the library Server may not "
             "include Vantrel",
             "Vantrel/Shell/MainWindow.cpp:1: #include \"Server/Tools/Tool.hpp\": the library Vantrel may "
             "not "
             "include Server"}},
        // A row key matches whole folders: Core/Client is not a prefix of Core/ClientExtras.
        TreeCase{
            "FilesOutsideEveryRowAreNamed",
            kFloors,
            {{"Core/ClientExtras/Extra.cpp", "#include \"Core/Foundation/Text.hpp\"\n"},
             {"Core/Client/Client.cpp", "#include \"Core/Stray.hpp\"\n"}},
            {"Core/Client/Client.cpp:1: #include \"Core/Stray.hpp\": Core/Stray.hpp lies in no row of the "
             "dependency table",
             "Core/ClientExtras/Extra.cpp: lies in no row of the dependency table"}},
        // The longest key wins: a Views folder may sit one floor above its area.
        TreeCase{"TheLongestKeyIsTheFilesArea",
                 kFloors + "| `Vantrel/Metadata` | — |\n| `Vantrel/Metadata/Views` | `Vantrel/Metadata` |\n",
                 {{"Vantrel/Metadata/Views/Grid.cpp", "#include \"Vantrel/Metadata/Model.hpp\"\n"},
                  {"Vantrel/Metadata/Model.cpp", "#include \"Vantrel/Metadata/Views/Grid.hpp\"\n"}},
                 {"Vantrel/Metadata/Model.cpp:1: #include \"Vantrel/Metadata/Views/Grid.hpp\": "
                  "Vantrel/Metadata may "
                  "not include Vantrel/Metadata/Views"}},
        // A row of none: its files include their own folder alone, not even a Foundation.
        TreeCase{
            "ARowOfNoneIncludesOnlyItsOwnFolder",
            kFloors + "| `Vantrel/Foundation` | `Core/Foundation` |\n| `Vantrel/Design` | — |\n",
            {{"Vantrel/Design/Icon.cpp",
              "#include <QWidget>\n#include \"Vantrel/Design/Icon.hpp\"\n"
              "#include \"Vantrel/Design/Charts/Axis.hpp\"\n#include \"Vantrel/Foundation/Cache.hpp\"\n"
              "#include \"Core/Foundation/Text.hpp\"\n"}},
            {"Vantrel/Design/Icon.cpp:4: #include \"Vantrel/Foundation/Cache.hpp\": Vantrel/Design may not "
             "include Vantrel/Foundation",
             "Vantrel/Design/Icon.cpp:5: #include \"Core/Foundation/Text.hpp\": Vantrel/Design may not "
             "include Core/Foundation"}},
        // A file's row would let it stand on a floor of its own beside its folder.
        TreeCase{
            "OnlyAProgramsMainMayBeARowOfItsOwn",
            kFloors +
                "| `Server/Tools/Tool.hpp` | `Core/Foundation` |\n| `Vantrel/main.cpp` | `Vantrel/Shell` |\n",
            {{"Vantrel/main.cpp", "#include \"Vantrel/Shell/Window.hpp\"\n"}},
            {"the row of Server/Tools/Tool.hpp is one file: only a program's main.cpp may be a row"}},
        // The files beside a program's main.cpp are the program's: its row holds them, and no area includes
        // them. A file in a folder below it is not beside it.
        TreeCase{
            "TheFilesBesideAProgramsMainStandInItsRow",
            kFloors + "| `Vantrel/Metadata` | — |\n| `Vantrel/main.cpp` | `Vantrel/Shell` |\n",
            {{"Vantrel/main.cpp", "#include \"Vantrel/Parts.hpp\"\n"},
             {"Vantrel/Parts.cpp",
              "#include \"Vantrel/Parts.hpp\"\n#include \"Vantrel/Shell/Window.hpp\"\n"
              "#include \"Vantrel/Metadata/Model.hpp\"\n"},
             {"Vantrel/Shell/Window.cpp", "#include \"Vantrel/Parts.hpp\"\n"},
             {"Vantrel/Loose/Stray.cpp", "int x;\n"}},
            {"Vantrel/Loose/Stray.cpp: lies in no row of the dependency table",
             "Vantrel/Parts.cpp:3: #include \"Vantrel/Metadata/Model.hpp\": Vantrel/main.cpp may not include "
             "Vantrel/Metadata",
             "Vantrel/Shell/Window.cpp:1: #include \"Vantrel/Parts.hpp\": Vantrel/Shell may not include "
             "Vantrel/main.cpp"}},
        TreeCase{"FaultsOfTheTableItself",
                 "| `Core/Foundation` | — |\n| `Core/Client` | `Core/Fundation` |\n| `Core/Client` | — |\n"
                 "| Core/Records |\n",
                 {},
                 {"the table has two rows for Core/Client", "malformed row: | Core/Records |",
                  "the row of Core/Client names Core/Fundation, which has no row"}}),
    [](const ::testing::TestParamInfo<TreeCase>& info) { return info.param.name; });

// An arrow is used by an include of the named area itself: one that reaches only an area below it, one of
// the row's own area and one the table does not know use nothing.
TEST(UnusedArrowsTest, NamesEveryArrowNoIncludeUses) {
    testing::TemporaryFolder root;
    const auto write = [&](const std::string& path, const std::string& text) { writeFile(root, path, text); };
    // An include in angle brackets and from a subfolder still counts for Core/Client, so its arrow
    // to Core/Foundation is used.
    write("Core/Client/Http/Transport.cpp", "#include <Core/Foundation/Text.hpp>\n");
    // The row names Core/Client, but the file reaches past it to Core/Foundation. That is allowed,
    // yet it leaves the arrow to Core/Client unused.
    write("Core/Tracking/Rank.cpp",
          "#include \"Core/Tracking/Rank.hpp\"\n#include \"Core/Foundation/Text.hpp\"\n"
          "#include \"Core/Stray.hpp\"\n");
    // The include in the comment counts for nothing; the arrow to Core/Tracking is used by the
    // line after it.
    write("Server/Tools/Tool.cpp",
          "// #include \"Core/Client/Client.hpp\"\n#include \"Core/Tracking/Rank.hpp\"\n");
    write("Vantrel/Shell/Window.cpp", "#include <QWidget>\n");
    const auto table = DependencyTable::parse(tableOf(kFloors));
    EXPECT_EQ(lines(unusedArrows(root.path(), table)),
              "the arrow Core/Tracking -> Core/Client is used by no include\n"
              "the arrow Vantrel/Shell -> Core/Tracking is used by no include\n");
}

// cmake is the text of a CMakeLists.txt and is passed on directly, so these cases need no files.
struct TargetLinksCase {
    std::string name;
    std::string cmake;
    std::vector<std::string> expected;
};

class TargetLinksTest : public ::testing::TestWithParam<TargetLinksCase> {};

TEST_P(TargetLinksTest, ReadsEveryLinkCallOfTheTarget) {
    // The target is the same in each case, so the text alone decides which calls belong to it.
    EXPECT_EQ(linkedLibraries(GetParam().cmake, "VantrelDesign"), GetParam().expected);
}

// Visibility words such as PUBLIC are dropped and the libraries keep their order of appearance.
// The target name must match whole, so VantrelDesignTests is passed over, and so is a call that
// only links to VantrelDesign. The command name must match whole as well, which excludes
// my_target_link_libraries.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetLinksTest,
    ::testing::Values(
        TargetLinksCase{"OneCall",
                        "target_link_libraries(VantrelDesign PUBLIC Qt6::Widgets VantrelSymbols)\n",
                        {"Qt6::Widgets", "VantrelSymbols"}},
        // A second call adds to the first, over lines and past a comment that names a library.
        TargetLinksCase{"CallsOverLinesWithComments",
                        "add_library(VantrelDesign STATIC a.cpp)\n"
                        "target_link_libraries(VantrelDesign\n  PUBLIC Qt6::Svg  # not VantrelLogic\n"
                        "  PRIVATE VantrelLogic)\n"
                        "# target_link_libraries(VantrelDesign PUBLIC Core)\n"
                        "target_link_libraries(VantrelDesign INTERFACE Core)\n",
                        {"Qt6::Svg", "VantrelLogic", "Core"}},
        TargetLinksCase{"OtherTargetsArePassedOver",
                        "target_link_libraries(VantrelDesignTests PRIVATE VantrelLogic)\n"
                        "my_target_link_libraries(VantrelDesign Core)\n"
                        "target_link_libraries(VantrelViews PUBLIC VantrelDesign)\n",
                        {}}),
    [](const ::testing::TestParamInfo<TargetLinksCase>& info) { return info.param.name; });

// links holds one line per library in the form "Client: Foundation", with names relative to Core
// and an empty list after the colon for a library that links nothing.
struct LinksCase {
    std::string name;
    std::string links;
    std::vector<std::string> expected;
};

class CoreLinksTest : public ::testing::TestWithParam<LinksCase> {};

TEST_P(CoreLinksTest, ComparesEveryAreaWithItsRow) {
    // The table also has rows for the server and the application. The first case expects no
    // mismatch, so only Core rows are compared with the links.
    const auto table = DependencyTable::parse(tableOf(kFloors + "| `Server/Tools` | — |\n"));
    EXPECT_EQ(lines(coreLinkMismatches(GetParam().links, table)), lines(GetParam().expected));
}

// Links are compared with the names in the row itself, not with everything reachable below: a
// library that links more than its row names is a mismatch. Rows without a library are reported
// before libraries without a row.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoreLinksTest,
    ::testing::Values(LinksCase{"TheSameLists", "Foundation: \nClient: Foundation\nTracking: Client\n", {}},
                      LinksCase{
                          "ALinkTheRowDoesNotName",
                          "Foundation: \nClient: Foundation Tracking\nTracking: Client\n",
                          {"Core/Client links Core/Foundation Core/Tracking, its row names Core/Foundation"}},
                      LinksCase{"AnAreaOnOneSideOnly",
                                "Foundation: \nClient: Foundation\nStores: Foundation\n",
                                {"Core/Tracking has a row but no library in Core/CMakeLists.txt",
                                 "Core/Stores has a library in Core/CMakeLists.txt but no row"}}),
    [](const ::testing::TestParamInfo<LinksCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vantrel::architecture
