#include "Server/Tools/UploadScreenshotsTool.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "Core/Client/ASCError.hpp"
#include "Core/Screenshots/ScreenshotPusher.hpp"
#include "Server/Registry/ToolRegistry.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::mcp {
namespace {

namespace fs = std::filesystem;
using vantrel::testing::FakeASCClient;
using Apps = std::vector<ASCResource<ASCAppAttributes>>;
using Version = ASCResource<AppStoreVersionAttributes>;
using Versions = std::vector<Version>;
using VersionLocs = std::vector<ASCResource<AppStoreVersionLocalizationAttributes>>;
using Sets = std::vector<ASCResource<AppScreenshotSetAttributes>>;
using Shot = ASCResource<AppScreenshotAttributes>;
using testing::errorText;
using testing::resourceDocument;
using testing::resourceList;
using testing::version;

// These eight bytes alone make a test file count as a PNG; what the tests append to them is plain
// text, not image data.
const std::string kPNG("\x89PNG\r\n\x1A\n", 8);
// Text is joined to this with + at run time. Within one literal, \xE0 followed by "data" would
// swallow the letters d and a as further hex digits.
const std::string kJPEG("\xFF\xD8\xFF\xE0", 4);

class UploadScreenshotsToolTest : public ::testing::Test {
protected:
    // Prepares answers under which png_ uploads to en-US with no further setup. The commit and
    // getAppScreenshots get no handler here, so the append tests rely on what the fake client does
    // without one.
    void SetUp() override {
        client_.setHandler<Apps>(
            "getApps", [](const JSON&) { return Apps{testing::app("100", "Notes", "com.x.notes")}; });
        setVersions({version("v1", "IOS", "2.3", "PREPARE_FOR_SUBMISSION")});
        // Only en-US exists on the version, so an entry for another valid locale, such as ja,
        // passes the argument checks and is turned down later by the pusher.
        client_.setHandler<VersionLocs>("getAppStoreVersionLocalizations", [](const JSON&) {
            return VersionLocs{testing::versionLoc("loc-en", "en-US")};
        });
        // The set for APP_IPHONE_67 is already there, which is why the summaries of the fixture's
        // tests expect "0 set(s) created".
        client_.setHandler<Sets>("getAppScreenshotSets", [](const JSON&) {
            return Sets{{"set-67", "appScreenshotSets", {"APP_IPHONE_67"}}};
        });
        // The reservation answers with a single upload operation as long as the reported file
        // size, so the whole file goes up as one part. The id comes from the file name, so a file
        // listed twice gets the same id twice.
        client_.setHandler<Shot>("reserveAppScreenshot", [](const JSON& arguments) {
            Shot shot;
            shot.id = "shot-" + arguments["fileName"].get<std::string>();
            ASCUploadOperation operation;
            operation.method = "PUT";
            operation.url = "https://upload.invalid/part";
            operation.length = arguments["fileSize"];
            shot.attributes.uploadOperations = std::vector<ASCUploadOperation>{operation};
            return shot;
        });
        // 14 bytes: the 8-byte signature and 6 letters. The tool takes this as a usable image, so
        // its check does not decode the picture.
        png_ = file("home.png", kPNG + "pixels");
    }

    // Tests call this again after SetUp to put their own list in place. The lambda holds its own
    // copy, because it runs long after the parameter is gone.
    void setVersions(Versions versions) {
        client_.setHandler<Versions>("getEditableAppStoreVersions",
                                     [versions](const JSON&) { return versions; });
    }
    // The unnamed stream is destroyed at the end of its statement, so the bytes are flushed and
    // the file closed before the path is returned to a test that hands it to the tool.
    fs::path file(const std::string& name, const std::string& bytes) {
        const auto path = folder_.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string uploadsOf(const std::vector<fs::path>& paths, const std::string& locale = "en-US") {
        JSON files = JSON::array();
        for (const auto& path : paths)
            files.push_back(path.string());
        return JSON::array({{{"locale", locale}, {"display_type", "APP_IPHONE_67"}, {"files", files}}})
            .dump();
    }
    // For calls that are expected to succeed or to throw. A refusal leaves as an exception before
    // the checks here, so callers wrap this in errorText or a try block; an outcome marked as an
    // error fails the test, so a test that expects one calls the tool directly.
    JSON run(const std::string& arguments) {
        const auto outcome = UploadScreenshotsTool::run(client_, JSONValue::parse(arguments));
        EXPECT_FALSE(outcome.isError());
        return JSON::parse(outcome.text);
    }
    // Names in the order of the calls, so comparing the list checks both what was asked and that
    // nothing else was.
    std::vector<std::string> operations() const {
        std::vector<std::string> out;
        for (const auto& call : client_.calls())
            out.push_back(call.operation);
        return out;
    }

    FakeASCClient client_;
    vantrel::testing::TemporaryFolder folder_;
    // Empty until SetUp has written the file, so it cannot be used in static case tables; those
    // write "$FILE" instead.
    fs::path png_;
};

struct ArgumentCase {
    std::string arguments;  // "$FILE" stands for a usable image
    std::string expected;
    std::vector<std::string> requests;  // the operations made before the refusal
};

// GoogleTest finds this through the argument's namespace and prints the JSON text in failure
// messages, in place of a dump of the struct's bytes.
void PrintTo(const ArgumentCase& c, std::ostream* os) {
    *os << c.arguments;
}

class UploadArgumentTest : public UploadScreenshotsToolTest,
                           public ::testing::WithParamInterface<ArgumentCase> {};

// Every refusal comes before App Store Connect is asked anything: the arguments' forms, then each
// entry and file.
TEST_P(UploadArgumentTest, RefusesBeforeAnyRequest) {
    std::string arguments = GetParam().arguments;
    // The search starts from the front after each replacement, so it ends only if the path does
    // not itself contain "$FILE". The path is pasted into JSON text unescaped and therefore must
    // hold no quote or backslash.
    for (auto at = arguments.find("$FILE"); at != std::string::npos; at = arguments.find("$FILE"))
        arguments.replace(at, 5, png_.string());
    EXPECT_EQ(errorText([&] { run(arguments); }), GetParam().expected);
    // The message alone would not show when the refusal came; the empty list shows that no lookup
    // had been made by then.
    EXPECT_EQ(operations(), GetParam().requests);
}

const std::string kApp = "Invalid argument: missing required string 'app'";
const std::string kUploads =
    "Invalid argument: 'uploads' is required and must be a non-empty array of {locale, display_type, "
    "files[]}.";
const std::string kEntry =
    "Invalid argument: Each `uploads` entry needs non-empty `locale`, `display_type`, and `files`.";
const std::string kPath = "Invalid argument: Every file entry must be a non-empty absolute path.";
// The index is part of the expected text, so a case using this must put the bad element first.
const std::string kNotObject = "Invalid argument: uploads[0] must be an object";
const std::vector<std::string> kNone;
// The app is resolved first, since its versions are asked for by app; a refusal based on the
// version's state can come only after both calls.
const std::vector<std::string> kLookupAndVersions{"getApps", "getEditableAppStoreVersions"};

// Several cases hold two faults and so pin the order of the checks. A blank app with "uploads":"x"
// reports the uploads type, but with "uploads":[] the absent app is reported, so types come before
// presence. The platform and mode cases carry "uploads":[1], which would fail by itself as not an
// object, so both are checked before the entries. " IOS" and "macos" pass, as spaces around the
// platform and its letter case do not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, UploadArgumentTest,
    ::testing::Values(
        ArgumentCase{R"({"uploads":[]})", kApp, kNone},
        ArgumentCase{R"({"app":"  ","uploads":[{"locale":"en-US","display_type":"X","files":["$FILE"]}]})",
                     kApp, kNone},
        ArgumentCase{R"({"app":"  ","uploads":"x"})", "Invalid argument: uploads must be an array of objects",
                     kNone},
        ArgumentCase{R"({"app":"Notes","platform":"macos"})", kUploads, kNone},
        ArgumentCase{R"({"app":"Notes","uploads":[]})", kUploads, kNone},
        ArgumentCase{R"({"app":"Notes","platform":"WATCH_OS","uploads":[1]})",
                     "Invalid argument: platform 'WATCH_OS' is not one of IOS / MAC_OS / TV_OS / VISION_OS",
                     kNone},
        ArgumentCase{R"({"app":"Notes","platform":" IOS","mode":"replace-set","uploads":[1]})",
                     "Invalid argument: mode 'replace-set' is not one of append / replace_set", kNone},
        ArgumentCase{R"({"app":"Notes","mode":7,"uploads":[1]})", "Invalid argument: mode must be a string",
                     kNone},
        ArgumentCase{R"({"app":"Notes","uploads":[1]})", kNotObject, kNone},
        ArgumentCase{R"({"app":"Notes","uploads":[{"locale":"en-US","display_type":"X","files":[]}]})",
                     kEntry, kNone},
        ArgumentCase{R"({"app":"Notes","uploads":[{"locale":"en-US","display_type":42,"files":["$FILE"]}]})",
                     "Invalid argument: uploads[0].display_type must be a string", kNone},
        ArgumentCase{R"({"app":"Notes","uploads":[{"locale":"","display_type":"X","files":["$FILE"]}]})",
                     kEntry, kNone},
        ArgumentCase{
            R"({"app":"Notes","uploads":[{"locale":"xx-YY","display_type":"X","files":["$FILE"]}]})",
            "Invalid argument: uploads[0].locale 'xx-YY' is not an App Store Connect locale; nearest: "
            "ar-SA, de-DE, en-AU, en-CA",
            kNone},
        ArgumentCase{R"({"app":"Notes","uploads":[{"locale":"en-US","display_type":"X","files":["$FILE"],)"
                     R"("dry_run":true}]})",
                     "Invalid argument: unknown argument 'uploads[0].dry_run'", kNone},
        ArgumentCase{
            R"({"app":"Notes","uploads":[{"locale":"en-US","display_type":"X","files":["shots/one.png"]}]})",
            kPath, kNone},
        ArgumentCase{
            R"({"app":"Notes","uploads":[{"locale":"en-US","display_type":"X","files":["$FILE",""]}]})",
            kPath, kNone},
        ArgumentCase{R"({"app":"Notes","uploads":[{"locale":"en-US","display_type":"X","files":[7]}]})",
                     "Invalid argument: uploads[0].files[0] must be a string", kNone},
        // A good first entry is not uploaded when a later one is bad.
        ArgumentCase{R"({"app":"Notes","uploads":[{"locale":"en-US","display_type":"X","files":["$FILE"]},)"
                     R"({"locale":"en-US","display_type":"X"}]})",
                     kEntry, kNone}));

struct VersionCase {
    std::string name;
    Versions versions;
    // Either empty or a whole member with its trailing comma, because the test pastes it directly
    // before "uploads". Empty leaves the platform out, and the expected messages then name IOS.
    std::string platform;
    std::string expected;
};

void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << c.name;
}

class UploadVersionTest : public UploadScreenshotsToolTest,
                          public ::testing::WithParamInterface<VersionCase> {};

TEST_P(UploadVersionTest, NamesTheEditableVersionsWhenThePlatformHasNoUsableOne) {
    setVersions(GetParam().versions);
    const std::string arguments =
        R"({"app":"Notes",)" + GetParam().platform + R"("uploads":)" + uploadsOf({png_}) + "}";
    EXPECT_EQ(errorText([&] { run(arguments); }), GetParam().expected);
    // The refusal depends on the version list, so the app and versions have been asked for by now,
    // but nothing further.
    EXPECT_EQ(client_.callCount("getAppStoreVersionLocalizations"), 0u);
}

// `listed` is the platforms of the editable versions joined by ", " in the order received, with
// repeats kept, or "none" when no version has a platform.
std::string noVersion(const std::string& platform, const std::string& listed) {
    return "Invalid argument: No editable AppStoreVersion on " + platform + ". Editable versions: [" +
           listed + "]. Create one with vantrel_create_version first.";
}

// An unknown or absent state makes a version unusable just as an absent version string does, yet
// its platform is still listed. A version without a platform is not listed at all, so one such
// version gives "none". With IOS, MAC_OS, IOS the first IOS entry has no version string and the
// call is refused, although the last one has "2".
INSTANTIATE_TEST_SUITE_P(
    Cases, UploadVersionTest,
    ::testing::Values(VersionCase{"OnlyMac",
                                  {version("m", "MAC_OS", "3.0", "PREPARE_FOR_SUBMISSION")},
                                  "",
                                  noVersion("IOS", "MAC_OS")},
                      VersionCase{"None", {}, "", noVersion("IOS", "none")},
                      VersionCase{"NoPlatformCodes",
                                  {version("x", {}, "1", "PREPARE_FOR_SUBMISSION")},
                                  R"("platform":"tv_os",)",
                                  noVersion("TV_OS", "none")},
                      // Only the first match counts, even when a later one of the platform would do.
                      VersionCase{"FirstMatchWithoutVersionString",
                                  {version("a", "IOS", {}, "PREPARE_FOR_SUBMISSION"),
                                   version("m", "MAC_OS", "1", "PREPARE_FOR_SUBMISSION"),
                                   version("b", "IOS", "2", "PREPARE_FOR_SUBMISSION")},
                                  "",
                                  noVersion("IOS", "IOS, MAC_OS, IOS")},
                      VersionCase{"StateWithoutClass",
                                  {version("a", "IOS", "2", "NOT_A_STATE")},
                                  "",
                                  noVersion("IOS", "IOS")},
                      VersionCase{"NoState", {version("a", "IOS", "2", {})}, "", noVersion("IOS", "IOS")}));

struct ModeCase {
    std::string arguments;  // the platform and mode members
    std::string mode;       // as the result names it
};

class UploadModeTest : public UploadScreenshotsToolTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(UploadModeTest, ReadsPlatformInCapitalsAndModeInSmallLetters) {
    // The set holds one earlier screenshot in both modes, so zero deletions under append come from
    // the mode and not from an empty set.
    client_.setHandler<std::vector<Shot>>("getAppScreenshots", [](const JSON&) {
        Shot old;
        old.id = "old-1";
        return std::vector<Shot>{old};
    });
    const JSON result =
        run(R"({"app":"Notes",)" + GetParam().arguments + R"("uploads":)" + uploadsOf({png_}) + "}");
    const bool replace = GetParam().mode == "replace_set";
    EXPECT_EQ(result["mode"], GetParam().mode);
    EXPECT_EQ(result["platform"], "IOS");
    EXPECT_EQ(result["uploaded"], 1);
    EXPECT_EQ(result["deleted"], replace ? 1 : 0);
    // Counts the calls themselves, so the `deleted` figure in the result is checked against what
    // was really sent.
    EXPECT_EQ(client_.callCount("deleteAppScreenshot"), replace ? 1u : 0u);
    EXPECT_EQ(result["summary"], "Uploaded 1 screenshot(s) to v2.3 (IOS, mode: " + GetParam().mode + "). " +
                                     (replace ? "1" : "0") +
                                     " deleted, 0 set(s) created, 0 warning(s), 0 failure(s).");
}

// The empty case fixes the defaults, IOS and append. "Replace" is accepted as a short form and
// reported as replace_set, and "iPhone" is reported as IOS.
INSTANTIATE_TEST_SUITE_P(Cases, UploadModeTest,
                         ::testing::Values(ModeCase{"", "append"},
                                           ModeCase{R"("platform":"ios","mode":"Replace",)", "replace_set"},
                                           ModeCase{R"("mode":"REPLACE_SET",)", "replace_set"},
                                           ModeCase{R"("platform":"iPhone","mode":"Append",)", "append"}));

TEST_F(UploadScreenshotsToolTest, UnusableFilesAreSkippedWithAWarningAndTheRestIsUploaded) {
    const fs::path missing = folder_.path() / "gone.png";
    // The length 5 counts the NUL and the four characters of ".png"; without it the literal would
    // end at the NUL and nothing would be appended.
    const fs::path nul(png_.string() + std::string("\0.png", 5));  // would read as the image before the NUL
    const fs::path fifo = folder_.path() / "pipe.png";
    // Opening a pipe for reading blocks until a writer appears, so the tool has to look at the
    // file type before it opens the file, or this test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = folder_.path() / "folder.png";
    fs::create_directory(folder);
    const fs::path zeroLink = folder_.path() / "zero.png";
    // /dev/zero never reaches an end, so reading it whole would not finish. The image name belongs
    // to the link, and the type check must not be misled by it.
    fs::create_symlink("/dev/zero", zeroLink);
    const fs::path text = file("notes.txt", kPNG);                  // a PNG under the wrong extension
    const fs::path fake = file("fake.png", "not an image at all");  // the right extension, no signature
    // The extension is matched without regard to letter case: this file is among the three
    // uploaded.
    const fs::path photo = file("photo.JPG", kJPEG + "data");
    const fs::path empty = file("empty.jpeg", "");

    ::testing::internal::CaptureStderr();
    const JSON result =
        run(R"({"app":"Notes","uploads":)" +
            uploadsOf({png_, missing, nul, fifo, folder, zeroLink, text, fake, photo, empty, png_}) + "}");
    // Ends the capture and gives stderr back; the progress lines checked at the end of the test
    // are written there, apart from the JSON result.
    const std::string log = ::testing::internal::GetCapturedStderr();

    // Warnings keep the order of the listed paths. Of 11 paths, 8 are skipped and 3 remain. Both
    // tests must hold for an image: notes.txt has the signature but not the extension, fake.png
    // the reverse, and empty.jpeg has no bytes to match.
    EXPECT_EQ(result["warnings"], (JSON{"Skipped: file not found — " + missing.string(),
                                        "Skipped: file not found — " + nul.string(),
                                        "Skipped: not a regular file — " + fifo.string(),
                                        "Skipped: not a regular file — " + folder.string(),
                                        "Skipped: not a regular file — " + zeroLink.string(),
                                        "Skipped: not a PNG or JPEG image — " + text.string(),
                                        "Skipped: not a PNG or JPEG image — " + fake.string(),
                                        "Skipped: not a PNG or JPEG image — " + empty.string()}));
    EXPECT_EQ(result["uploaded"], 3);  // the path listed twice is uploaded twice
    std::vector<std::string> reserved;
    for (const auto& call : client_.calls("reserveAppScreenshot"))
        reserved.push_back(call.arguments["fileName"]);
    EXPECT_EQ(reserved, (std::vector<std::string>{"home.png", "photo.JPG", "home.png"}));
    EXPECT_EQ(client_.calls("getAppStoreVersionLocalizations").at(0).arguments["versionId"], "v1");
    EXPECT_EQ(result["app"], (JSON{{"name", "Notes"}, {"bundleId", "com.x.notes"}}));
    EXPECT_EQ(result["version"], "2.3");
    EXPECT_EQ(
        result["summary"],
        "Uploaded 3 screenshot(s) to v2.3 (IOS, mode: append). 0 deleted, 0 set(s) created, 8 warning(s), 0 "
        "failure(s).");
    // The total in the progress line is 3, the usable files, not the 11 listed, so the skipping is
    // finished before progress starts.
    EXPECT_NE(log.find("[vantrel-mcp] upload_screenshots: 0/3 — Loading localizations…\n"), std::string::npos)
        << log;
}

TEST_F(UploadScreenshotsToolTest, PusherReportsComeAfterThePreflightWarnings) {
    const fs::path missing = folder_.path() / "gone.png";
    // Written by hand because uploadsOf makes only one entry. The ja entry comes first and the
    // absent file second, yet the file's warning is expected first: order follows the stage that
    // reports, not the entry.
    const std::string uploads = R"([{"locale":"ja","display_type":"APP_IPHONE_67","files":[")" +
                                png_.string() + R"("]},)" +
                                R"({"locale":"en-US","display_type":"APP_IPHONE_67","files":[")" +
                                missing.string() + R"(",")" + png_.string() + R"("]}])";
    // One queued failure is enough, since the ja image is never uploaded and only the en-US one
    // reaches the commit.
    client_.enqueueFailure("commitAppScreenshot", ASCError::networkFailure("commit refused"));
    const JSON result = run(R"({"app":"Notes","uploads":)" + uploads + "}");
    EXPECT_EQ(result["warnings"],
              (JSON{"Skipped: file not found — " + missing.string(),
                    "ja: no localization on ASC — create the locale first via the Metadata tab."}));
    ASSERT_EQ(result["failures"].size(), 1u);
    EXPECT_NE(result["failures"][0].get<std::string>().find("commit refused"), std::string::npos);
    // Nothing was uploaded, but nothing was deleted either, so the outcome is still a normal
    // result with the failure listed; run would have failed the test otherwise.
    EXPECT_EQ(result["uploaded"], 0);
    EXPECT_EQ(
        result["summary"],
        "Uploaded 0 screenshot(s) to v2.3 (IOS, mode: append). 0 deleted, 0 set(s) created, 2 warning(s), 1 "
        "failure(s).");
}

// A full set gives up an earlier screenshot for room; when the new one is then refused, the call
// lost a screenshot and uploaded none, and says so as an error.
TEST_F(UploadScreenshotsToolTest, AReplaceThatLostScreenshotsAndUploadedNoneIsAnError) {
    client_.setHandler<std::vector<Shot>>("getAppScreenshots", [](const JSON&) {
        std::vector<Shot> shots;
        // Ten screenshots fill a set, so the new one fits only after one has been deleted. The
        // file name is set because the error text names the lost screenshot as "old9.png (old-9)".
        for (int i = 0; i < 10; ++i) {
            Shot shot;
            shot.id = "old-" + std::to_string(i);
            shot.attributes.fileName = "old" + std::to_string(i) + ".png";
            shots.push_back(shot);
        }
        return shots;
    });
    // The commit comes last, after the deletion and the reservation, so by the time it fails the
    // earlier screenshot is already gone.
    client_.enqueueFailure("commitAppScreenshot", ASCError::networkFailure("commit refused"));
    // Called directly because run expects an outcome that is not an error.
    const auto outcome = UploadScreenshotsTool::run(
        client_,
        JSONValue::parse(R"({"app":"Notes","mode":"replace_set","uploads":)" + uploadsOf({png_}) + "}"));
    ASSERT_TRUE(outcome.isError());
    EXPECT_EQ(outcome.text,
              "Deleted 1 earlier screenshot(s) and uploaded none to v2.3 (IOS, mode: replace_set): "
              "en-US/APP_IPHONE_67: 1 of 1 new screenshot(s) did not arrive, so the set keeps its 9 earlier "
              "one(s); deleted to make room: old9.png (old-9). home.png → en-US/APP_IPHONE_67: " +
                  ASCError::networkFailure("commit refused").description());
    // The last screenshot in the list is the one given up: 10 less old-9 leaves the 9 that the
    // message reports.
    EXPECT_EQ(client_.calls("deleteAppScreenshot")[0].arguments["id"], "old-9");
}

TEST_F(UploadScreenshotsToolTest, NoUsableFileFailsWithEveryPreflightWarningBeforeAnyUpload) {
    const fs::path missing = folder_.path() / "gone.png";
    const fs::path text = file("readme.md", "hello");
    const std::string arguments =
        R"({"app":"Notes","uploads":)" + uploadsOf({missing, folder_.path(), text}) + "}";
    // With no file left the warnings have no result to travel in, so they are joined by "; " into
    // the text of the refusal.
    EXPECT_EQ(errorText([&] { run(arguments); }),
              "Invalid argument: No usable files. Pre-flight: Skipped: file not found — " + missing.string() +
                  "; Skipped: not a regular file — " + folder_.path().string() +
                  "; Skipped: not a PNG or JPEG image — " + text.string());
    // Even the app lookup is not made: the files are examined before the first request.
    EXPECT_TRUE(operations().empty());
}

TEST_F(UploadScreenshotsToolTest, AVersionWaitingForReviewIsRefusedByThePusherBeforeAnyUpload) {
    // This state is known to the tool, so unlike NOT_A_STATE it gets through the choice of
    // version, and the pusher is the one to refuse.
    setVersions({version("v1", "IOS", "2.3", "WAITING_FOR_REVIEW")});
    // A try block instead of errorText, because the exception must be an ASCError and only the
    // start of its text is fixed here. FAIL keeps the test from passing when nothing is thrown.
    try {
        run(R"({"app":"Notes","uploads":)" + uploadsOf({png_}) + "}");
        FAIL() << "no refusal";
    } catch (const ASCError& error) {
        EXPECT_TRUE(error.description().starts_with("Push refused — ")) << error.description();
    }
    EXPECT_EQ(operations(), kLookupAndVersions);
}

// The whole road: registry, real client, stand-in App Store Connect receiving the parts and the commit.
TEST(UploadScreenshotsRegistryTest, UploadsThroughTheRegistryAgainstTheStandIn) {
    // Declared first and so destroyed last, after the registry that was built from it.
    vantrel::testing::StandInASC standIn;
    vantrel::testing::TemporaryFolder folder;
    ToolRegistry registry = testing::standInRegistry(standIn);
    const fs::path image = folder.path() / "home.png";
    const std::string bytes = kPNG + "AB";  // the ten bytes the reservation asks for
    std::ofstream(image, std::ios::binary) << bytes;

    // Each answer supplies the id used in the next path: app 100, version v1, localization loc-en,
    // then set-1 and shot-1. Changing an id here means changing the paths that follow from it.
    standIn.serveDocument("GET", "/v1/apps",
                          resourceList("apps", {{"100", {{"name", "Notes"}, {"bundleId", "com.x.notes"}}}}));
    standIn.serveDocument(
        "GET", "/v1/apps/100/appStoreVersions",
        resourceList("appStoreVersions", {{"v1",
                                           {{"platform", "IOS"},
                                            {"versionString", "2.3"},
                                            {"appStoreState", "PREPARE_FOR_SUBMISSION"}}}}));
    standIn.serveDocument("GET", "/v1/appStoreVersions/v1/appStoreVersionLocalizations",
                          resourceList("appStoreVersionLocalizations", {{"loc-en", {{"locale", "en-US"}}}}));
    // An empty list makes the tool create the set, which leads to the POST below and to
    // `setsCreated` being 1.
    standIn.serveDocument("GET", "/v1/appStoreVersionLocalizations/loc-en/appScreenshotSets",
                          resourceList("appScreenshotSets", {}));
    standIn.serveDocument(
        "POST", "/v1/appScreenshotSets",
        resourceDocument("appScreenshotSets", "set-1", {{"screenshotDisplayType", "APP_IPHONE_67"}}), 201);
    standIn.serveFixture("POST", "/v1/appScreenshots", "screenshotReservation.json", 201);
    // The path ties the commit to the id in the reservation fixture, which has to be shot-1.
    standIn.serve("PATCH", "/v1/appScreenshots/shot-1", {200, {}, ""});

    // The app is given as "notes" while the server knows "Notes", so the lookup must ignore letter
    // case. The second file does not exist and accounts for the single warning in the summary.
    const JSON arguments = {{"app", "notes"},
                            {"uploads",
                             {{{"locale", "en-US"},
                               {"display_type", "APP_IPHONE_67"},
                               {"files", {image.string(), (folder.path() / "gone.png").string()}}}}}};
    const auto outcome = registry.invoke("vantrel_upload_screenshots", JSONValue(arguments));
    ASSERT_FALSE(outcome.isError()) << outcome.text;
    const JSON result = JSON::parse(outcome.text);
    EXPECT_EQ(result["uploaded"], 1);
    EXPECT_EQ(result["setsCreated"], 1);
    EXPECT_EQ(result["failures"], JSON::array());
    EXPECT_EQ(
        result["summary"],
        "Uploaded 1 screenshot(s) to v2.3 (IOS, mode: append). 0 deleted, 1 set(s) created, 1 warning(s), 0 "
        "failure(s).");

    const auto parts = standIn.uploads();
    // Stops the test here on a wrong count, since the next check indexes both parts.
    ASSERT_EQ(parts.size(), 2u);
    // The part received first holds bytes 6 to 9 and the second bytes 0 to 5, so each part must be
    // cut by its own offset and length rather than by its place in the list. The "|" marks the
    // boundary, so the 4 and 6 byte split is checked as well as the content.
    EXPECT_EQ(parts[0].body + "|" + parts[1].body, bytes.substr(6) + "|" + bytes.substr(0, 6));
    const auto commit = standIn.requests().back();
    EXPECT_EQ(commit.method, "PATCH");
    // The commit carries the checksum of the whole file, not of the parts.
    EXPECT_EQ(JSON::parse(commit.body)["data"]["attributes"]["sourceFileChecksum"],
              ScreenshotPusher::md5HexChecksum(image));
    // The reservation is the last request but one because the uploaded parts are kept in uploads()
    // and do not appear in requests() between it and the commit.
    const auto reservation = JSON::parse(standIn.requests().at(standIn.requests().size() - 2).body);
    EXPECT_EQ(reservation["data"]["attributes"]["fileSize"], 10);
    EXPECT_TRUE(standIn.tokenFaults().empty());
}

}  // namespace
}  // namespace vantrel::mcp
