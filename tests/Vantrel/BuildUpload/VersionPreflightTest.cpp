#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Files.hpp"
#include "Vantrel/BuildUpload/BuildPreflightError.hpp"
#include "Vantrel/BuildUpload/VersionPreflight.hpp"
#include "tests/Vantrel/BuildUpload/BuildControllerWorld.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/StandInXcrun.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using Versions = std::vector<ASCResource<AppStoreVersionAttributes>>;
using Builds = std::vector<ASCResource<BuildAttributes>>;

// The id is made from the number alone, so an iOS and a macOS version 1.2 both become v-1.2 and
// only the platform attribute tells them apart.
ASCResource<AppStoreVersionAttributes> version(const char* platform, const char* number, const char* state) {
    ASCResource<AppStoreVersionAttributes> resource;
    resource.id = std::string("v-") + number;
    resource.attributes.platform = platform;
    resource.attributes.versionString = number;
    resource.attributes.appStoreState = state;
    return resource;
}

// The build number stays text, which lets the cases pass forms such as 1.0.5 as well as numbers at
// the edge of the integer range.
ASCResource<BuildAttributes> build(const char* number) {
    ASCResource<BuildAttributes> resource;
    resource.id = std::string("b-") + number;
    resource.attributes.version = number;
    return resource;
}

class VersionPreflightTest : public ::testing::Test {
protected:
    // The project folder must exist before its project.pbxproj can be written. The file holds just
    // the header and an empty dictionary, because in most tests the versions come from agvtool.
    void SetUp() override {
        xcrun_.answer("agvtool", vantrel::testing::StandInXcrun::workingAgvtool);
        files::createFolders(project_);
        files::writeFileAtomically(project_ / "project.pbxproj", "// !$*UTF8*$!\n{}\n", 0644);
    }

    // These two files stand for the project's numbers. Tests set them here and read them back
    // through local() to see whether a step wrote anything.
    void setLocal(const std::string& marketing, const std::string& number) {
        files::writeFileAtomically(folder_.path() / "marketing", marketing + "\n", 0644);
        files::writeFileAtomically(folder_.path() / "build", number + "\n", 0644);
    }
    // A missing file reads as an empty string, and trailing newlines are dropped so the result
    // compares directly with a plain number.
    std::string local(const char* name) const {
        auto text = files::readFileIfExists(folder_.path() / name).value_or("");
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    // Builds a new preflight for each call, while the client, the bumper and the collected lines
    // stay with the fixture. The client is fetched through a function, and an empty id stands for
    // an app without an App Store ID.
    VersionPreflight preflight(std::string appStoreId = "123") {
        return VersionPreflight(
            bumper_, [this] { return client_; }, std::move(appStoreId), TargetPlatform::iOS,
            [this](const std::string& line) { lines_.push_back(line); });
    }

    // Turns the thrown refusal into text, so an empty string means the sync let the build go on.
    // Only BuildPreflightError is caught; another exception would fail the test.
    std::string syncError() {
        try {
            preflight().syncMarketingVersion(project_, {});
        } catch (const BuildPreflightError& error) {
            return error.description();
        }
        return {};
    }

    vantrel::testing::StandInXcrun xcrun_;
    // Must stay declared before project_, whose initialiser reads this folder's path; members are
    // initialised in the order of their declaration.
    vantrel::testing::TemporaryFolder folder_;
    std::filesystem::path project_ = folder_.path() / "App.xcodeproj";
    XcodeVersionBumper bumper_;
    std::shared_ptr<vantrel::testing::FakeASCClient> client_ =
        std::make_shared<vantrel::testing::FakeASCClient>();
    std::vector<std::string> lines_;
};

struct SyncCase {
    const char* local;
    // May hold versions of other platforms, which the sync has to pass over when it looks for the
    // iOS one.
    Versions editable;
    Versions recent;
    bool refuseWrite;
    const char* line;   // the one line appended, or empty when it fails
    const char* after;  // the project's marketing version afterwards
    // Only the start of the error is compared, as a failed write ends in a reason that varies. An
    // empty string means the sync must not fail.
    const char* errorStart;
};

// An editable iOS version decides first: with local 1.2, the macOS 9.9 is passed over and 1.3 is
// written. Without one, a recent version with the same number that is already on sale stops the
// build, and here a macOS entry is enough for that. A 1.2 that is still waiting for review does
// not lock the number, so the last case proceeds with a note.
TEST_F(VersionPreflightTest, MarketingVersionFollowsTheEditableVersionOrStops) {
    const SyncCase cases[] = {
        {"1.3",
         {version("IOS", "1.3", "PREPARE_FOR_SUBMISSION")},
         {},
         false,
         "MARKETING_VERSION 1.3 matches the editable ASC version \u2014 good.",
         "1.3",
         ""},
        {"1.2",
         {version("MAC_OS", "9.9", "PREPARE_FOR_SUBMISSION"),
          version("IOS", "1.3", "PREPARE_FOR_SUBMISSION")},
         {},
         false,
         "Synced MARKETING_VERSION 1.2 \u2192 1.3 to match the editable ASC version.",
         "1.3",
         ""},
        {"1.2",
         {version("IOS", "1.3", "PREPARE_FOR_SUBMISSION")},
         {},
         true,
         "",
         "1.2",
         "ASC's editable version is 1.3 but the Xcode project still says 1.2, and the auto-sync failed: "},
        {"1.2",
         {},
         {version("MAC_OS", "1.2", "READY_FOR_SALE")},
         false,
         "",
         "1.2",
         "Marketing version 1.2 is locked on App Store Connect (state: ready for sale) \u2014 Apple will "
         "reject "
         "a new upload at this number.\n\nFix:\n1. App Store Connect \u2192 this app \u2192 \"+ Version or "
         "Platform\" \u2014 create version 1.3 (or any number greater than 1.2)."},
        {"1.2",
         {version("MAC_OS", "1.2", "PREPARE_FOR_SUBMISSION")},
         {version("IOS", "1.2", "WAITING_FOR_REVIEW")},
         false,
         "No editable ASC version yet. Local MARKETING_VERSION 1.2 \u2014 proceeding (you'll need an "
         "editable "
         "version on ASC for the build to attach later).",
         "1.2",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        setLocal(c.local, "1");
        lines_.clear();
        // The sync asks for both lists even when the editable one already decides, so each case
        // queues both replies to keep them in step with the calls.
        client_->enqueueAnswer("getEditableAppStoreVersions", c.editable);
        client_->enqueueAnswer("getRecentAppStoreVersions", c.recent);
        // Clears the marker from an earlier case; otherwise the refused write of the third case
        // would carry over into the next ones.
        std::filesystem::remove(folder_.path() / "refuse");
        if (c.refuseWrite)
            files::writeFileAtomically(folder_.path() / "refuse", "", 0644);
        const std::string error = syncError();
        // With an empty errorStart this compares two empty strings and cannot fail, so the next
        // check is the one that catches an unexpected error.
        EXPECT_EQ(error.substr(0, std::string(c.errorStart).size()), c.errorStart);
        EXPECT_EQ(error.empty(), std::string(c.errorStart).empty()) << error;
        // A refusal is thrown and not logged, so the failing cases expect no lines at all.
        EXPECT_EQ(lines_, *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
        EXPECT_EQ(local("marketing"), c.after);
    }
}

TEST_F(VersionPreflightTest, MarketingChecksAreSkippedWithTheirReasons) {
    setLocal("1.2", "1");
    // An empty App Store ID ends the sync with a line and no exception, so the build can go on
    // without the check.
    preflight("").syncMarketingVersion(project_, {});
    // The recent versions fail after the editable ones came: nothing is written.
    client_->enqueueAnswer("getEditableAppStoreVersions",
                           Versions{version("IOS", "1.3", "PREPARE_FOR_SUBMISSION")});
    client_->enqueueFailure("getRecentAppStoreVersions", ASCError::networkFailure("offline"));
    preflight().syncMarketingVersion(project_, {});
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(lines_[0], "Skipping marketing-version preflight: app has no App Store ID.");
    // rfind with position 0 matches only at the start of the line, which leaves the client's own
    // error text in the brackets open.
    EXPECT_EQ(lines_[1].rfind("Skipping marketing-version preflight: ASC query failed (", 0), 0u)
        << lines_[1];
    EXPECT_EQ(local("marketing"), "1.2");
}

// One run of the increment: the local number, the builds already uploaded, and the number and
// single log line expected afterwards.
struct IncrementCase {
    const char* local;
    Builds uploaded;
    const char* appStoreId;
    const char* after;
    const char* line;
};

// The new number is one above the larger of the local number and the highest uploaded whole
// number. With local 7 and uploads 12, 1.0.5 and 9, the dotted one does not count, 12 is the
// highest and 13 is written. A dotted local number such as 1.2.3 gives way to the uploads too.
// 9223372036854775807 is the largest signed 64-bit value, so adding one would overflow, and the
// project keeps its number.
TEST_F(VersionPreflightTest, BuildNumberGoesPastBothTheLocalAndTheUploadedOnes) {
    const IncrementCase cases[] = {
        {"7",
         {build("12"), build("1.0.5"), build("9")},
         "123",
         "13",
         "Bumped CFBundleVersion to 13 (skipped ahead past ASC's existing build #12)."},
        {"12", {build("7")}, "123", "13", "Bumped CFBundleVersion to 13 (ASC max was 7)."},
        {"4", {}, "", "5", "Bumped CFBundleVersion to 5 (ASC max was 0)."},
        {"1.2.3",
         {build("9")},
         "123",
         "10",
         "Bumped CFBundleVersion to 10 (skipped ahead past ASC's existing build #9)."},
        {"9223372036854775807",
         {},
         "123",
         "9223372036854775807",
         "Couldn't auto-increment build number: 9223372036854775807 is the largest build number there is."},
        {"3",
         {build("9223372036854775807")},
         "123",
         "3",
         "Couldn't auto-increment build number: 9223372036854775807 is the largest build number there is."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        setLocal("1.0", c.local);
        lines_.clear();
        // Without an App Store ID no builds are asked for, and a reply queued here would be left
        // over for the next case.
        if (*c.appStoreId)
            client_->enqueueAnswer("getRecentBuilds", c.uploaded);
        preflight(c.appStoreId).smartIncrementBuildNumber(project_, {});
        EXPECT_EQ(lines_, std::vector<std::string>{c.line});
        EXPECT_EQ(local("build"), c.after);
    }
    const auto asked = client_->calls("getRecentBuilds");
    ASSERT_FALSE(asked.empty());
    // The query is limited to the target platform and to 50 builds, so the highest uploaded number
    // is taken from those alone.
    EXPECT_EQ(asked.front().arguments["platform"], "IOS");
    EXPECT_EQ(asked.front().arguments["limit"], 50);
}

// Unlike the marketing check, which is skipped when its query fails, the increment still runs: the
// uploaded maximum counts as 0, so local 4 becomes 5, and both the failure and the bump are
// logged.
TEST_F(VersionPreflightTest, AFailedQueryFallsBackToTheLocalNumber) {
    setLocal("1.0", "4");
    client_->enqueueFailure("getRecentBuilds", ASCError::networkFailure("offline"));
    preflight().smartIncrementBuildNumber(project_, {});
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(lines_[0].rfind("Couldn't query ASC for last build number (", 0), 0u) << lines_[0];
    EXPECT_EQ(lines_[1], "Bumped CFBundleVersion to 5 (ASC max was 0).");
}

// Two targets whose Info.plist files name the setting: agvtool reports the reference, and the version
// is the project's MARKETING_VERSION.
TEST_F(VersionPreflightTest, AnInfoPlistNamingTheSettingIsComparedByTheProjectsVersion) {
    // The single quotes keep the shell from running $(MARKETING_VERSION) as a command, so the
    // reference is printed as it stands, once for each target. Any other agvtool command exits
    // with 1, so an attempt to write would show up as a failure.
    xcrun_.answer("agvtool", R"sh(
case "$1" in
  what-marketing-version)
    for target in App Widget; do
      printf 'Found CFBundleShortVersionString of "$(MARKETING_VERSION)" in "%s/Info.plist"\n' "$target"
    done ;;
  *) echo "agvtool: unexpected $1" >&2; exit 1 ;;
esac
)sh");
    // Debug and Release both carry 2.4, so the project gives one clear version for the reference.
    const std::string pbxproj =
        "// !$*UTF8*$!\n{\n\tA1 /* Debug */ = {buildSettings = {\n\t\tMARKETING_VERSION = 2.4;\n\t};};\n"
        "\tA2 /* Release */ = {buildSettings = {\n\t\tMARKETING_VERSION = 2.4;\n\t};};\n}\n";
    files::writeFileAtomically(project_ / "project.pbxproj", pbxproj, 0644);

    client_->enqueueAnswer("getEditableAppStoreVersions", Versions{});
    client_->enqueueAnswer("getRecentAppStoreVersions", Versions{version("IOS", "2.4", "READY_FOR_SALE")});
    // The lock is found only if the reference has been resolved to 2.4 first; the literal text
    // would match no version number.
    EXPECT_EQ(
        syncError().rfind("Marketing version 2.4 is locked on App Store Connect (state: ready for sale)", 0),
        0u);
    EXPECT_TRUE(lines_.empty());

    client_->enqueueAnswer("getEditableAppStoreVersions",
                           Versions{version("IOS", "2.4", "PREPARE_FOR_SUBMISSION")});
    client_->enqueueAnswer("getRecentAppStoreVersions", Versions{});
    preflight().syncMarketingVersion(project_, {});
    EXPECT_EQ(lines_, std::vector<std::string>{
                          "MARKETING_VERSION 2.4 matches the editable ASC version \u2014 good."});
    EXPECT_EQ(files::readFileIfExists(project_ / "project.pbxproj"), pbxproj);  // nothing rewritten
    // Reading the marketing version is the only thing agvtool was asked to do in either sync.
    for (const auto& call : xcrun_.calls())
        EXPECT_EQ(call.arguments, (std::vector<std::string>{"agvtool", "what-marketing-version"}));
}

// The last number goes up without a carry, so 1.9 becomes 1.10 and not 2.0. Empty parts and
// leading zeros are lost on the way: 1..2 and 1.02 both give 1.3. Text that cannot be raised comes
// back unchanged, which covers the empty string, a last part with letters such as 1.2b, and a last
// number already at the 64-bit limit.
TEST(NextMarketingVersionTest, RaisesTheLastNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.2.3", "1.2.4"}, {"1.9", "1.10"}, {"2", "3"},
        {"1..2", "1.3"},    {"1.02", "1.3"}, {"1.2b", "1.2b"},
        {"", ""},           {"3.0", "3.1"},  {"1.9223372036854775807", "1.9223372036854775807"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(VersionPreflight::nextMarketingVersion(given), expected) << given;
}

}  // namespace
}  // namespace vantrel::app
