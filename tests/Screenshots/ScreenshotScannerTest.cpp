/*
 * Builds small image trees in a temporary folder and checks which files two scanners pick out of
 * them. The push scanner gets a root, a fallback display type and the known locales, and returns
 * items and warnings; a table with one file per tree drives most of it. The local scanner gets a
 * project folder and a locale and returns bare paths, so its fixture also sets modification times.
 * The images hold a few letters of text, so the results rest on paths and times, not on pixels.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Core/Metadata/AppleLocales.hpp"
#include "Core/Screenshots/LocalScreenshotScanner.hpp"
#include "Core/Screenshots/ScreenshotPushScanner.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for each scan.
const std::set<std::string, std::less<>>& known() {
    static const std::set<std::string, std::less<>> locales(AppleLocales::all.begin(),
                                                            AppleLocales::all.end());
    return locales;
}

void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "png";
}

// One tree holding one file, with the outcome expected; whether locale is empty decides how
// displayType is read.
struct PlaceCase {
    std::string relativePath;
    std::string locale;       // empty: no item
    std::string displayType;  // or the warning's reason
};

class PushScannerPlaceTest : public ::testing::TestWithParam<PlaceCase> {
protected:
    testing::TemporaryFolder temp;
};

TEST_P(PushScannerPlaceTest, OneImage) {
    const auto& c = GetParam();
    const auto file = temp.path() / c.relativePath;
    touch(file);
    const auto result = ScreenshotPushScanner::scan(temp.path(), "DEFAULT", known());
    // A rejected file gives one warning made of its bare name and the reason, so "misc/shot.png"
    // is reported as "shot.png: No locale found..." without its folder.
    if (c.locale.empty()) {
        EXPECT_TRUE(result.items.empty());
        ASSERT_EQ(result.warnings.size(), 1u);
        EXPECT_EQ(result.warnings[0], file.filename().string() + ": " + c.displayType);
        return;
    }
    ASSERT_EQ(result.items.size(), 1u) << c.relativePath;
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_EQ(result.items[0].locale, c.locale);
    EXPECT_EQ(result.items[0].displayType, c.displayType);
    EXPECT_EQ(result.items[0].fileURL, file);
    EXPECT_EQ(result.items[0].progressId, file.string());
}

const std::string kNoLocale = "No locale found in path. Expected something like en-US.png or en-US/file.png.";

// A locale may be a folder or the file's stem, matched without regard to case and reported in its
// listed spelling; "en_US" with an underscore does not match. A display type folder may stand
// before or after the locale, and "DEFAULT" fills in when there is none. Of two candidates the one
// nearer the root wins: "en-US/fr-FR/x.png" is en-US, and "iphone-69/ipad-pro-11" gives
// APP_IPHONE_67.
INSTANTIATE_TEST_SUITE_P(
    Trees, PushScannerPlaceTest,
    ::testing::Values(PlaceCase{"en-US.png", "en-US", "DEFAULT"}, PlaceCase{"en-us.PNG", "en-US", "DEFAULT"},
                      PlaceCase{"ZH-HANS.Jpg", "zh-Hans", "DEFAULT"},
                      PlaceCase{"en-US/1.png", "en-US", "DEFAULT"},
                      PlaceCase{"en-US/iphone-69/1.png", "en-US", "APP_IPHONE_67"},
                      PlaceCase{"iphone-69/en-US/1.png", "en-US", "APP_IPHONE_67"},
                      PlaceCase{"iphone-69/en-US.png", "en-US", "APP_IPHONE_67"},
                      PlaceCase{"mac/fr-FR/a.jpeg", "fr-FR", "APP_DESKTOP"},
                      PlaceCase{"ipad-pro-129/de-DE.png", "de-DE", "APP_IPAD_PRO_3GEN_129"},
                      PlaceCase{"en-US/APP_IPAD_PRO_129/x.png", "en-US", "APP_IPAD_PRO_129"},
                      PlaceCase{"en-US/app-iphone-65/x.png", "en-US", "APP_IPHONE_65"},
                      PlaceCase{"en-US/APP_WATCH_SERIES_9/x.png", "en-US", "APP_WATCH_SERIES_9"},
                      PlaceCase{"en-US/iphone-69/ipad-pro-11/x.png", "en-US", "APP_IPHONE_67"},
                      PlaceCase{"en-US/fr-FR/x.png", "en-US", "DEFAULT"},
                      PlaceCase{"design/misc/en-US/x.png", "en-US", "DEFAULT"},
                      PlaceCase{"misc/shot.png", "", kNoLocale}, PlaceCase{"en_US.png", "", kNoLocale}));

TEST(PushScannerTest, HiddenEntriesPackagesOtherFilesAndFoldersNamedLikeImagesGiveNothing) {
    testing::TemporaryFolder temp;
    // A file that is no image is passed over silently, unlike an image without a locale, which
    // earns a warning.
    touch(temp.path() / "en-US" / "notes.txt");
    touch(temp.path() / ".hidden" / "en-US.png");
    touch(temp.path() / "en-US" / ".draft.png");
    touch(temp.path() / "Tool.app" / "en-US.png");
    fs::create_directories(temp.path() / "de-DE.png");  // a folder, not an image
    const auto result = ScreenshotPushScanner::scan(temp.path(), "DEFAULT", known());
    EXPECT_TRUE(result.items.empty());
    EXPECT_TRUE(result.warnings.empty());
}

// A root that cannot be listed is reported in the result, not thrown, whether it is missing or is
// a plain file.
TEST(PushScannerTest, UnreadableRootGivesOneWarning) {
    testing::TemporaryFolder temp;
    const auto missing = temp.path() / "nope";
    auto result = ScreenshotPushScanner::scan(missing, "DEFAULT", known());
    EXPECT_TRUE(result.items.empty());
    EXPECT_EQ(result.warnings, std::vector<std::string>{"Folder unreadable: " + missing.string()});
    touch(temp.path() / "file.png");  // a file where a folder is expected
    result = ScreenshotPushScanner::scan(temp.path() / "file.png", "DEFAULT", known());
    EXPECT_EQ(result.warnings,
              std::vector<std::string>{"Folder unreadable: " + (temp.path() / "file.png").string()});
}

TEST(PushScannerTest, RootGivenWithTrailingSlashOrDotsStillYieldsRelativePaths) {
    testing::TemporaryFolder temp;
    touch(temp.path() / "ja" / "a.png");
    // The root leads into "ja" and back out, so it means the temporary folder itself; relative to
    // it the image is "ja/a.png", which is where the locale comes from.
    const auto result = ScreenshotPushScanner::scan(temp.path() / "ja" / ".." / "", "DEFAULT", known());
    ASSERT_EQ(result.items.size(), 1u);
    EXPECT_EQ(result.items[0].locale, "ja");
}

class LocalScannerTest : public ::testing::Test {
protected:
    // Declared before the two paths below, whose initialisers read it.
    testing::TemporaryFolder temp;
    fs::path generated = temp.path() / "screenshots" / "generated";
    fs::path manual = temp.path() / "screenshots" / "manual";

    fs::path image(const fs::path& file, int minutesAgo) {
        touch(file);
        // Set after writing, since writing the file would move its time to now again.
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
        return file;
    }
};

TEST_F(LocalScannerTest, NoFoldersGiveNothing) {
    EXPECT_TRUE(LocalScreenshotScanner::scan(temp.path(), "en-US").empty());
}

TEST_F(LocalScannerTest, NewestPerDisplayTypeInPreferredOrder) {
    image(generated / "hero" / "mac" / "en-US.png", 5);
    image(generated / "hero" / "iphone-69" / "en-US.png", 30);
    // Both iPhone folders feed one display type, so the manual image of 10 minutes ago beats the
    // generated one of 30. For the Mac, 1 minute beats 5. The iPhone image still comes first in
    // the result although the Mac one is newer: time picks within a type, not between types.
    const auto newerManual = image(manual / "iphone-67" / "en-US" / "1.png", 10);
    const auto mac = image(manual / "mac" / "en-US" / "1.png", 1);
    image(manual / "de-DE.png", 0);  // another locale
    EXPECT_EQ(LocalScreenshotScanner::scan(temp.path(), "en-US"), (std::vector<fs::path>{newerManual, mac}));
    // The requested locale must match in case here, unlike the names the push scanner reads from
    // paths.
    EXPECT_TRUE(LocalScreenshotScanner::scan(temp.path(), "en-us").empty());
}

TEST_F(LocalScannerTest, EqualTimesGoToTheSmallerPathAndBareFilesAreIPhone) {
    const auto a = image(manual / "a" / "en-US.png", 3);
    const auto b = image(manual / "b" / "en-US.png", 3);
    // The two files were stamped by separate clock readings, so the time is copied to make a true
    // tie.
    fs::last_write_time(b, fs::last_write_time(a));
    EXPECT_EQ(LocalScreenshotScanner::scan(temp.path(), "en-US"), std::vector<fs::path>{a});
    // Falls into the same group as a and b, whose folders name no display type, and replaces a
    // there because it is newer.
    const auto bare = image(manual / "en-US.png", 0);
    EXPECT_EQ(LocalScreenshotScanner::scan(temp.path(), "en-US"), std::vector<fs::path>{bare});
}

}  // namespace
}  // namespace vantrel
