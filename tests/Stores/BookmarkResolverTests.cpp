/*
 * Tests that a bookmark leads back to the folder it was made for and not merely to its path. Each
 * test makes a bookmark, may change the file system, and resolves it: an unmoved folder comes back
 * fresh, one renamed within its parent comes back under its new path marked stale, and a deleted
 * or replaced one throws.
 */
#include "Core/Stores/BookmarkResolver.hpp"

#include <gtest/gtest.h>

#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

class BookmarkTest : public ::testing::Test {
protected:
    testing::TemporaryFolder root_;
    // Built from root_, so root_ has to be declared first.
    std::filesystem::path folder_ = root_.path() / "Sunrise Metadata";
    void SetUp() override { std::filesystem::create_directories(folder_ / "en-US"); }
};

TEST_F(BookmarkTest, ResolvesAnUnmovedFolderFresh) {
    const auto bookmark = BookmarkResolver::makeBookmark(folder_);
    const auto resolved = BookmarkResolver::resolveURL(bookmark);
    EXPECT_EQ(resolved.url, folder_);
    EXPECT_FALSE(resolved.isStale);
    // A trailing separator or a relative spelling names the same folder.
    EXPECT_EQ(BookmarkResolver::resolveURL(BookmarkResolver::makeBookmark(folder_.string() + "/")).url,
              folder_);
}

TEST_F(BookmarkTest, FindsAFolderRenamedWithinItsParentAndMarksItStale) {
    const auto bookmark = BookmarkResolver::makeBookmark(folder_);
    const auto renamed = root_.path() / "Renamed";
    std::filesystem::rename(folder_, renamed);
    // A sibling that isn't the bookmarked folder, so picking just any folder in the parent could
    // give the wrong one.
    std::filesystem::create_directories(root_.path() / "Unrelated");

    const auto resolved = BookmarkResolver::resolveURL(bookmark);
    EXPECT_EQ(resolved.url, renamed);
    EXPECT_TRUE(resolved.isStale);
    // A new bookmark made from the resolved path is fresh again, which is how a caller gets rid of
    // a stale one.
    const auto fresh = BookmarkResolver::resolveURL(BookmarkResolver::makeBookmark(resolved.url));
    EXPECT_EQ(fresh.url, renamed);
    EXPECT_FALSE(fresh.isStale);
}

TEST_F(BookmarkTest, DeletedFolderAndGarbageThrow) {
    const auto bookmark = BookmarkResolver::makeBookmark(folder_);
    std::filesystem::remove_all(folder_);
    EXPECT_THROW(BookmarkResolver::resolveURL(bookmark), BookmarkError);
    // The explicit length 7 keeps the leading zero byte, which would otherwise end the string at
    // once. The last text has all its fields but a relative path.
    for (const std::string& garbage :
         {std::string(), std::string("\x00\x01plist", 7), std::string("{\"path\":\"/x\"}"),
          std::string(R"({"version":1,"path":"rel","device":1,"inode":2})")}) {
        EXPECT_THROW(BookmarkResolver::resolveURL(garbage), BookmarkError);
    }
    EXPECT_THROW(BookmarkResolver::makeBookmark(root_.path() / "missing"), BookmarkError);
}

TEST_F(BookmarkTest, AnotherFolderAtTheOldPathIsNeverAdopted) {
    const auto bookmark = BookmarkResolver::makeBookmark(folder_);
    // Moved out of its parent (so its inode stays taken), then a new folder made at the old path.
    std::filesystem::create_directories(root_.path() / "archive");
    std::filesystem::rename(folder_, root_.path() / "archive" / "old");
    std::filesystem::create_directories(folder_);
    try {
        BookmarkResolver::resolveURL(bookmark);
        FAIL() << "adopted the new folder at the old path";
    } catch (const BookmarkError& error) {
        EXPECT_NE(std::string(error.what()).find("can't be found"), std::string::npos) << error.what();
    }

    // Renamed within the parent while a new folder took the old name: the renamed one is followed.
    std::filesystem::remove(folder_);
    // The replacement folder was empty, so the plain remove above could clear the path for the
    // original to move back.
    std::filesystem::rename(root_.path() / "archive" / "old", folder_);
    const auto again = BookmarkResolver::makeBookmark(folder_);
    std::filesystem::rename(folder_, root_.path() / "Renamed");
    // The old path exists again but holds another folder, so a resolver that tried the path alone
    // would return the wrong one.
    std::filesystem::create_directories(folder_);
    const auto resolved = BookmarkResolver::resolveURL(again);
    EXPECT_EQ(resolved.url, root_.path() / "Renamed");
    EXPECT_TRUE(resolved.isStale);
}

}  // namespace
}  // namespace vantrel
