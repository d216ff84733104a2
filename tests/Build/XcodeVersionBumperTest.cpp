#include "Core/Build/XcodeVersionBumper.hpp"

#include <gtest/gtest.h>

#include "Core/Build/XcodeVersionError.hpp"
#include "Core/Foundation/Files.hpp"
#include "tests/support/StandInXcrun.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using Strings = std::vector<std::string>;

// Two build configurations of one target, as Xcode writes them.
std::string projectFile(const std::string& marketing, const std::string& build) {
    // Both values are pasted in raw, so a caller can pass quotation marks to describe a quoted
    // setting. Tests compare the whole text, which also catches an edit that touches anything
    // besides the two settings.
    return "// !$*UTF8*$!\n{\n\tobjects = {\n"
           "\t\tA1 /* Debug */ = {\n\t\t\tbuildSettings = {\n"
           "\t\t\t\tCURRENT_PROJECT_VERSION = " +
           build +
           ";\n"
           "\t\t\t\tMARKETING_VERSION = " +
           marketing +
           ";\n"
           "\t\t\t\tPRODUCT_NAME = \"$(TARGET_NAME)\";\n\t\t\t};\n\t\t};\n"
           "\t\tA2 /* Release */ = {\n\t\t\tbuildSettings = {\n"
           "\t\t\t\tCURRENT_PROJECT_VERSION = " +
           build +
           ";\n"
           "\t\t\t\tMARKETING_VERSION = " +
           marketing +
           ";\n\t\t\t};\n\t\t};\n"
           "\t};\n}\n";
}

// agvtool for a project that never took up Apple Generic Versioning.
constexpr const char* kNotConfigured =
    "echo 'Cannot find \"App.xcodeproj/../YES\"' >&2;"
    "echo 'agvtool: the project App.xcodeproj does not use a versioning system' >&2; exit 1";

// agvtool that accepts every change but keeps reporting the Info.plist substitution.
constexpr const char* kStale = R"sh(
case "$1" in
  what-marketing-version) echo 'Found CFBundleShortVersionString of "$(MARKETING_VERSION)" in "App/Info.plist"' ;;
  what-version) echo 'Current version of project App is: '; echo '    $(CURRENT_PROJECT_VERSION)' ;;
esac
)sh";

class XcodeVersionBumperTest : public ::testing::Test {
protected:
    // Every test of this fixture starts from marketing version 1.0 and build 41 in both
    // configurations; some overwrite the file afterwards.
    void SetUp() override { files::writeFileAtomically(pbxproj_, projectFile("1.0", "41"), 0644); }

    // Dereferences the optional without a check, so the project file must exist when this is
    // called.
    std::string pbxproj() const { return *files::readFileIfExists(pbxproj_); }

    template <class F>
    XcodeVersionError errorOf(F&& step) {
        // Exceptions of another type pass through and fail the test by themselves. If nothing is
        // thrown, the failure is recorded and a placeholder error returned, so the caller's own
        // comparisons can still run.
        try {
            step();
        } catch (const XcodeVersionError& error) {
            return error;
        }
        ADD_FAILURE() << "no XcodeVersionError";
        return XcodeVersionError::agvtoolFailed("");
    }

    testing::StandInXcrun xcrun_;
    testing::TemporaryFolder folder_;
    // The paths are built from the members above them, so the order of these declarations matters.
    std::filesystem::path project_ = folder_.path() / "App.xcodeproj";
    std::filesystem::path pbxproj_ = project_ / "project.pbxproj";
    XcodeVersionBumper bumper_;
};

TEST_F(XcodeVersionBumperTest, AMissingProjectStartsNoTool) {
    // A path that doesn't exist is refused before xcrun is started, and the error names the full
    // path.
    const auto missing = folder_.path() / "Gone.xcodeproj";
    const auto error = errorOf([&] { bumper_.readBuildNumber(missing); });
    EXPECT_EQ(error.errorDescription(), "Xcode project not found at " + missing.string() + ".");
    EXPECT_TRUE(xcrun_.calls().empty());
}

TEST_F(XcodeVersionBumperTest, WorkingAgvtoolSetsAndRaisesInTheProjectsFolder) {
    xcrun_.answer("agvtool", testing::StandInXcrun::workingAgvtool);
    // The blanks and the newline around the value are trimmed before agvtool sees it, as the
    // recorded argument "2.1" shows.
    EXPECT_EQ(bumper_.setMarketingVersion(" 2.1\n", project_), "2.1");
    EXPECT_EQ(bumper_.readMarketingVersion(project_), "2.1");
    EXPECT_EQ(bumper_.setBuildNumber("7", project_), "7");
    // 7 was set just before, so agvtool's own next-version gives 8; the result is what the read
    // after it reports.
    EXPECT_EQ(bumper_.incrementBuildNumber(project_), "8");
    EXPECT_EQ(bumper_.readBuildNumber(project_), "8");
    const auto calls = xcrun_.calls();
    std::vector<Strings> arguments;
    for (const auto& call : calls) {
        arguments.push_back(call.arguments);
        // The tool has to run in the folder that holds App.xcodeproj, not inside the bundle. The
        // path is made canonical because a temporary folder may be reached through a symbolic
        // link, which the working directory shows resolved.
        EXPECT_EQ(call.cwd, std::filesystem::canonical(folder_.path()).string());
    }
    // Each change is followed by a read-back: five bumper calls make eight agvtool calls, two for
    // each of the three changes and one for each plain read.
    EXPECT_EQ(arguments, (std::vector<Strings>{{"agvtool", "new-marketing-version", "2.1"},
                                               {"agvtool", "what-marketing-version"},
                                               {"agvtool", "what-marketing-version"},
                                               {"agvtool", "new-version", "-all", "7"},
                                               {"agvtool", "what-version"},
                                               {"agvtool", "next-version", "-all"},
                                               {"agvtool", "what-version"},
                                               {"agvtool", "what-version"}}));
    EXPECT_EQ(pbxproj(), projectFile("1.0", "41"));  // agvtool did the work; the file is untouched
}

TEST_F(XcodeVersionBumperTest, AStaleReportRewritesEveryOccurrenceInTheProjectFile) {
    xcrun_.answer("agvtool", kStale);
    // The script exits with success, but the read-back yields $(MARKETING_VERSION) instead of 2.0,
    // so the bumper writes the project file itself. The value is stored in quotation marks in both
    // configurations and returned without them.
    EXPECT_EQ(bumper_.setMarketingVersion("2.0", project_), "2.0");
    EXPECT_EQ(pbxproj(), projectFile("\"2.0\"", "41"));
    EXPECT_EQ(bumper_.readMarketingVersion(project_), "2.0");        // the setting agvtool's answer names
    EXPECT_EQ(bumper_.setMarketingVersion("2.0", project_), "2.0");  // already quoted: unchanged
    EXPECT_EQ(pbxproj(), projectFile("\"2.0\"", "41"));

    EXPECT_EQ(bumper_.setBuildNumber("50", project_), "50");
    EXPECT_EQ(bumper_.readBuildNumber(project_), "50");  // agvtool's report has no number: the file is read
    // The script has no branch for next-version and so succeeds without doing anything. The bumper
    // raises the 50 found in the file to 51 and stores it quoted, like the marketing version.
    EXPECT_EQ(bumper_.incrementBuildNumber(project_), "51");
    EXPECT_EQ(pbxproj(), projectFile("\"2.0\"", "\"51\""));
}

// stored goes into the project file exactly as written, quotation marks included; raised is the
// bare value expected back from the bumper.
struct IncrementCase {
    std::string stored;
    std::string raised;
    // GoogleTest would otherwise print the struct as raw bytes when a case fails.
    friend void PrintTo(const IncrementCase& c, std::ostream* out) { *out << c.stored; }
};

// Derives from the main fixture, so the same setup runs first and the test then replaces the
// project file with its own case.
class XcodeIncrementTest : public XcodeVersionBumperTest,
                           public ::testing::WithParamInterface<IncrementCase> {};

TEST_P(XcodeIncrementTest, TheFallbackRaisesTheStoredNumber) {
    // agvtool fails with the text about the missing versioning system, which sends both the
    // increment and the read to the project file.
    xcrun_.answer("agvtool", kNotConfigured);
    files::writeFileAtomically(pbxproj_, projectFile("1.0", GetParam().stored));
    EXPECT_EQ(bumper_.incrementBuildNumber(project_), GetParam().raised);
    EXPECT_EQ(bumper_.readBuildNumber(project_), GetParam().raised);
}

// Only the last component is raised, and as a whole number: 1.9 becomes 1.10, not 2.0. Signs are
// understood, so -5 becomes -4, and +7 becomes 8 without its sign. Text that holds no number
// starts again at 1.
INSTANTIATE_TEST_SUITE_P(Cases, XcodeIncrementTest,
                         ::testing::Values(IncrementCase{"41", "42"}, IncrementCase{"-5", "-4"},
                                           IncrementCase{"1.2.3",
                                                         "1.2.4"},  // the last component, not back to 1
                                           IncrementCase{"\"1.9\"", "1.10"}, IncrementCase{"beta", "1"},
                                           IncrementCase{"+7", "8"}));

TEST_F(XcodeVersionBumperTest, TheFallbackRefusesWhatItCannotRaiseOrFind) {
    xcrun_.answer("agvtool", kNotConfigured);
    // The largest signed 64-bit integer. One more would overflow, so the increment is refused and
    // the file keeps its old value.
    files::writeFileAtomically(pbxproj_, projectFile("1.0", "9223372036854775807"));
    EXPECT_EQ(errorOf([&] { bumper_.incrementBuildNumber(project_); }).kind(),
              XcodeVersionError::Kind::agvtoolFailed);
    EXPECT_EQ(pbxproj(), projectFile("1.0", "9223372036854775807"));

    // With no setting in the file there is nothing to raise or replace. The error is then of the
    // kind that tells the user to configure versioning, unlike the overflow above, which counts as
    // a failure.
    files::writeFileAtomically(pbxproj_, "{ objects = { }; }\n");
    EXPECT_EQ(errorOf([&] { bumper_.incrementBuildNumber(project_); }).kind(),
              XcodeVersionError::Kind::agvtoolNotApplicable);
    const auto error = errorOf([&] { bumper_.setMarketingVersion("2.0", project_); });
    EXPECT_EQ(
        error.errorDescription(),
        "Apple Generic Versioning isn't configured for this project: MARKETING_VERSION not found in "
        "project.pbxproj \u2014 the version may be hardcoded in Info.plist instead. Edit Info.plist directly "
        "or add MARKETING_VERSION to the target's build settings.. In Xcode \u2192 Targets \u2192 Build "
        "Settings, set the Versioning System to \"Apple Generic\" so Vantrel can manage version + build "
        "number for you.");
}

TEST_F(XcodeVersionBumperTest, UnsafeValuesAreRefusedBeforeAgvtoolRunsOrTheFileChanges) {
    // Quotation marks, backslashes and semicolons would be written and then fail to read back.
    xcrun_.answer("agvtool", kNotConfigured);
    // The first value would reach agvtool as an option, the second is empty once trimmed, and the
    // next two hold control characters. Both setters have to refuse every value.
    for (const auto* value : {"-all", "  ", "1\x01", "1\n2", "2.0 \"beta\"", "2.0\\", "4;5"}) {
        const auto error = errorOf([&] { bumper_.setBuildNumber(value, project_); });
        EXPECT_EQ(error.kind(), XcodeVersionError::Kind::agvtoolFailed) << value;
        EXPECT_EQ(errorOf([&] { bumper_.setMarketingVersion(value, project_); }).kind(),
                  XcodeVersionError::Kind::agvtoolFailed);
    }
    // The message quotes the value after trimming, so " 4;5 " is shown as "4;5".
    EXPECT_EQ(
        errorOf([&] { bumper_.setBuildNumber(" 4;5 ", project_); }).errorDescription(),
        "agvtool failed: refused build number \"4;5\": it is empty, begins with \"-\" or holds a control "
        "character, a quotation mark, a backslash or a semicolon");
    // No call at all shows that the check comes before the first agvtool run, not after a failure.
    EXPECT_TRUE(xcrun_.calls().empty());
    EXPECT_EQ(pbxproj(), projectFile("1.0", "41"));
}

TEST(XcodeVersionErrorTest, AFailedReadBackNamesBothValues) {
    EXPECT_EQ(XcodeVersionError::readVerificationFailed("2.0", "1.0").errorDescription(),
              "After update, project still reports 1.0 instead of 2.0. The project file may have multiple "
              "targets with mismatched settings.");
    // Without a value read back, the message says "nothing" in its place.
    EXPECT_EQ(XcodeVersionError::readVerificationFailed("2.0", std::nullopt).errorDescription(),
              "After update, project still reports nothing instead of 2.0. The project file may have "
              "multiple targets with mismatched settings.");
}

TEST_F(XcodeVersionBumperTest, UnknownAgvtoolFailuresShowTheLastOfTheirText) {
    // The script writes 1990 letters and 10 closing characters to standard error. The message
    // keeps the last 500 characters, so 490 letters remain in front of the 10, and the end, where
    // tools tend to say what went wrong, isn't lost.
    xcrun_.answer("agvtool", "head -c 1990 /dev/zero | tr '\\0' e >&2; printf 'tail end!!' >&2; exit 3");
    const auto error = errorOf([&] { bumper_.setBuildNumber("9", project_); });
    EXPECT_EQ(error.errorDescription(), "agvtool failed: " + std::string(490, 'e') + "tail end!!");

    // This text comes on standard output, so the known phrases have to be looked for there as well
    // as on standard error.
    xcrun_.answer("agvtool", "echo 'Could not find Info.plist for target App'; exit 1");
    EXPECT_EQ(bumper_.setBuildNumber("9", project_), "9");  // the substitutions case takes the fallback too
}

struct ReferenceCase {
    const char* reported;  // what both targets' Info.plist files hold
    const char* settings;  // more build settings in the project file
    // Empty when the bumper should report no version at all rather than hand out the unresolved
    // reference.
    std::optional<std::string> version;
};

// An Info.plist that names a build setting gives no version of its own: the setting is read in the
// project file, and a reference that names nothing there gives no version at all.
TEST_F(XcodeVersionBumperTest, AVersionNamingABuildSettingReadsTheSetting) {
    // Both bracket styles are resolved, and a setting may name another: APP_VERSION leads to
    // MARKETING_VERSION, 2.4, and the text around the reference stays, giving 2.4-beta. LOOP names
    // itself, so resolving has to stop instead of going round for ever. A plain 2.5 is taken as it
    // is, although the project file says 2.4.
    const ReferenceCase cases[] = {
        {"$(MARKETING_VERSION)", "", "2.4"},
        {"${MARKETING_VERSION}", "", "2.4"},
        {"$(APP_VERSION)", "APP_VERSION = \"3.1\";", "3.1"},
        {"$(APP_VERSION)-beta", "APP_VERSION = $(MARKETING_VERSION);", "2.4-beta"},
        {"$(LOOP)", "LOOP = \"$(LOOP)\";", std::nullopt},
        {"$(NOT_SET)", "", std::nullopt},
        {"$(BROKEN", "", std::nullopt},
        {"2.5", "", "2.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        auto file = projectFile("2.4", "41");
        // PRODUCT_NAME stands in the Debug block alone, so the extra setting is present in just
        // one of the two configurations.
        file.insert(file.find("\t\t\t\tPRODUCT_NAME"), std::string("\t\t\t\t") + c.settings + "\n");
        files::writeFileAtomically(pbxproj_, file, 0644);
        // Prints one line for each of two targets, both with the same version. The reported text
        // is passed in single quotes as an argument to printf, so the shell doesn't run $(...) as
        // a command.
        xcrun_.answer("agvtool", std::string(R"(for target in App Widget; do printf 'Found )") +
                                     R"(CFBundleShortVersionString of "%s" in "%s/Info.plist"\n' ')" +
                                     c.reported + R"(' "$target"; done)");
        EXPECT_EQ(bumper_.readMarketingVersion(project_), c.version);
        // Resolving a reference is a pure read: the file must come out unchanged.
        EXPECT_EQ(pbxproj(), file);
    }
}

TEST_F(XcodeVersionBumperTest, AnAgvtoolASignalEndedFailsWithTheSignal) {
    // The script's shell kills itself, so there is no exit status to judge. The message joins what
    // was written before with the name of the signal.
    xcrun_.answer("agvtool", "echo 'Setting version' >&2; kill -KILL $$");
    EXPECT_EQ(errorOf([&] { bumper_.setBuildNumber("9", project_); }).errorDescription(),
              "agvtool failed: Setting version\nended by signal 9 (SIGKILL)");
    EXPECT_EQ(pbxproj(), projectFile("1.0", "41"));  // no fallback edit after a killed run
}

TEST_F(XcodeVersionBumperTest, AWorkspaceUsesTheProjectFileBesideIt) {
    xcrun_.answer("agvtool", kNotConfigured);
    const auto workspace = folder_.path() / "App.xcworkspace";
    std::filesystem::create_directories(workspace);
    // Reading falls back to the project file as well: agvtool fails here, and the 1.0 comes from
    // App.xcodeproj in the same folder.
    EXPECT_EQ(bumper_.readMarketingVersion(workspace), "1.0");
    EXPECT_EQ(bumper_.setBuildNumber("12", workspace), "12");

    // A folder of its own, so that no project file lies beside this workspace.
    testing::TemporaryFolder alone;
    const auto lonely = alone.path() / "Only.xcworkspace";
    std::filesystem::create_directories(lonely);
    // A read that finds no project file gives no value, whereas the three changes below throw,
    // each with a detail that names the step that failed.
    EXPECT_EQ(bumper_.readBuildNumber(lonely), std::nullopt);
    EXPECT_EQ(errorOf([&] { bumper_.setBuildNumber("1", lonely); }).detail(),
              "couldn't locate project.pbxproj for fallback build-number set");
    EXPECT_EQ(errorOf([&] { bumper_.incrementBuildNumber(lonely); }).detail(),
              "couldn't locate project.pbxproj for fallback build-number bump");
    EXPECT_EQ(errorOf([&] { bumper_.setMarketingVersion("1", lonely); }).detail(),
              "couldn't locate project.pbxproj alongside Only.xcworkspace for the fallback edit");
}

TEST(AgvtoolBuildNumberTest, TakesTheFirstLineThatIsANumber) {
    using B = XcodeVersionBumper;
    // Blanks around the number are trimmed, and the heading line is passed over because it isn't a
    // number as a whole.
    EXPECT_EQ(B::parseAgvtoolBuildNumber("Current version of project App is: \n    42  \n"), "42");
    // Dots alone don't make a number, though dots between digits do.
    EXPECT_EQ(B::parseAgvtoolBuildNumber("...\n1.2.3\n"), "1.2.3");
    // The sign is kept here; dropping it is left to the increment.
    EXPECT_EQ(B::parseAgvtoolBuildNumber("+17\n"), "+17");
    EXPECT_EQ(B::parseAgvtoolBuildNumber("..\nversion\n"), std::nullopt);
    EXPECT_EQ(B::parseAgvtoolBuildNumber(""), std::nullopt);
}

}  // namespace
}  // namespace vantrel
