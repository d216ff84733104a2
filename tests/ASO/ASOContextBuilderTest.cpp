/*
 * Checks how store metadata is read from a folder tree and merged with the live listing into one
 * advisor context. Each test writes small text files into a temporary tree, then asks the builder
 * to choose the platform folder, read one locale or collect the English keywords. The last test
 * needs no files: it hands ready values to build and removes sources step by step to show the
 * order of fallbacks.
 */
#include "Core/ASO/ASOContextBuilder.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

class ContextBuilderTest : public ::testing::Test {
protected:
    testing::TemporaryFolder temp;
    // Relies on temp being declared first. The folder itself is not created here; put or the test
    // does that.
    fs::path root = temp.path() / "metadata";
    ASOContextBuilder builder;

    void put(const fs::path& relative, const std::string& text) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << text;
    }
    // Gives the chosen folder relative to the tree, so "." means that no platform folder matched
    // and the root is used.
    fs::path scopedFor(const std::string& locale) const {
        return fs::relative(builder.detectScopedFolder(root, locale).rootURL(), root);
    }
};

TEST_F(ContextBuilderTest, PrefersTheFirstPlatformFolderHoldingTheNameFile) {
    fs::create_directories(root);
    EXPECT_EQ(scopedFor("en-US"), ".");
    put("macos/next/en-US/name.txt", "Mac");
    put("ios/live/en-US/name.txt", "Live");
    // A locale folder without name.txt does not count, so ios/next is passed over. ios/live then
    // wins over macos/next, which also has the file.
    put("ios/next/en-US/subtitle.txt", "no name file here");
    EXPECT_EQ(scopedFor("en-US"), "ios/live");
    EXPECT_EQ(scopedFor("en-us"), ".");  // the code is used as given
    fs::remove_all(root / "ios");
    EXPECT_EQ(scopedFor("en-US"), "macos/next");
    fs::remove_all(root / "macos");
    // An empty name file is enough, since its presence decides and not its content. The platform
    // folder itself also qualifies, without next or live.
    put("macos/en-US/name.txt", "");
    EXPECT_EQ(scopedFor("en-US"), "macos");
}

TEST_F(ContextBuilderTest, ReadsTrimmedTextsAndBlankFilesAsAbsent) {
    put("en-US/name.txt", " \n  \n");
    put("en-US/subtitle.txt", "  Fast notes\n");
    put("en-US/keywords.txt", "notes,todo");
    // These bytes are not valid UTF-8. The file must read as absent, like the blank name file,
    // without spoiling the other fields.
    put("en-US/release_notes.txt", "\xff\xfe bad");
    const auto local = builder.readLocalMetadata(MetadataFolder(root), "en-US");
    EXPECT_EQ(local, (ASOContextBuilder::LocalMetadata{std::nullopt, "Fast notes", std::nullopt, "notes,todo",
                                                       std::nullopt, std::nullopt}));
    EXPECT_FALSE(local.isEmpty());
    EXPECT_TRUE(builder.readLocalMetadata(MetadataFolder(root), "de-DE").isEmpty());
}

TEST_F(ContextBuilderTest, ALocaleThatIsNotOnePlainComponentReadsNothingOutsideTheTree) {
    put("ios/x/name.txt", "Secret");  // reachable as "../x" from root/ios/next
    put("x/name.txt", "Outside");
    EXPECT_EQ(builder.detectScopedFolder(root, "../x").rootURL(), root);
    EXPECT_TRUE(builder.readLocalMetadata(MetadataFolder(root / "ios" / "next"), "../x").isEmpty());
    // The ios folder exists, so "../x" from there would lead to the file written above; the result
    // is empty because the locale is refused.
    EXPECT_TRUE(builder.readLocalMetadata(MetadataFolder(root / "ios"), "../x").isEmpty());
}

TEST_F(ContextBuilderTest, ReadsOnlyTheFourEnglishLocaleFoldersPresent) {
    // A folder without a keywords file gives an empty entry, while a locale with no folder gives
    // no entry. en-NZ and the bare "en" are ignored although they have files.
    put("en-US/keywords.txt", "a,b \n");
    fs::create_directories(root / "en-GB");
    put("en-NZ/keywords.txt", "kiwi");
    put("en/keywords.txt", "bare");
    EXPECT_EQ(builder.readEnglishLocaleKeywords(MetadataFolder(root)),
              (std::map<std::string, std::string>{{"en-US", "a,b"}, {"en-GB", ""}}));
}

TEST_F(ContextBuilderTest, LocalTextsWinOverTheLiveListing) {
    ITunesAppResult lookup;
    lookup.trackName = "Notes Live";
    lookup.primaryGenreName = "Productivity";
    lookup.description = "Live description";

    const ASOContextBuilder::LocalMetadata local{"Notes Local", "Local sub", "Local description",
                                                 "a,b",         "promo",     "notes"};
    const std::vector<CompetitorContext> competitors = {
        {"Rival", "Rival Notes", std::nullopt, std::nullopt, "x"}};
    // With all sources given, the local text wins for title, subtitle and description. The genre
    // comes from the lookup, since the local record has none.
    auto context = builder.build("Notes", "gb", local, lookup, std::string("Scraped"), {{"en-GB", "c"}},
                                 {"notes"}, competitors);
    EXPECT_EQ(context.displayName, "Notes");
    EXPECT_EQ(context.appDescription, "Local description");
    EXPECT_EQ(context.primaryGenre, "Productivity");
    EXPECT_EQ(context.currentTitle, "Notes Local");
    EXPECT_EQ(context.currentSubtitle, "Local sub");
    EXPECT_EQ(context.currentKeywordsField, "a,b");
    EXPECT_EQ(context.englishLocaleKeywords.at("en-GB"), "c");
    EXPECT_EQ(context.trackedKeywords, std::vector<std::string>{"notes"});
    EXPECT_EQ(context.competitors.size(), 1u);
    EXPECT_EQ(context.country, "gb");

    // Without local texts, title and description come from the lookup and the subtitle from the
    // scraped value. The keywords field has no live source and stays unset.
    context = builder.build("Notes", "us", {}, lookup, std::string("Scraped"), {}, {}, {});
    EXPECT_EQ(context.appDescription, "Live description");
    EXPECT_EQ(context.currentTitle, "Notes Live");
    EXPECT_EQ(context.currentSubtitle, "Scraped");
    EXPECT_EQ(context.currentKeywordsField, std::nullopt);

    // With no source left, the title falls back to the display name and the description to an
    // empty text, while genre and subtitle stay unset.
    context = builder.build("Notes", "us", {}, std::nullopt, std::nullopt, {}, {}, {});
    EXPECT_EQ(context.appDescription, "");
    EXPECT_EQ(context.primaryGenre, std::nullopt);
    EXPECT_EQ(context.currentTitle, "Notes");
    EXPECT_EQ(context.currentSubtitle, std::nullopt);
}

}  // namespace
}  // namespace vantrel
