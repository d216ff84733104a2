// The illustration library on temporary trees: what a scan lists and skips, the order, the categories,
// and the custom folder's bookmark with its two failures.
#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "Core/Stores/BookmarkResolver.hpp"
#include "Vantrel/Generator/Illustrations/IllustrationLibrary.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/RecordingFilePicker.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, since an output stream creates a file but not its folder. The
// content is one letter, so a listing here can rest on name and file type alone, not on a
// decodable picture.
void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

class IllustrationLibraryTest : public ::testing::Test {
protected:
    // Members are initialised in the order declared: root reads folder, shipped and custom read
    // root, and settings reads folder. Moving one above what it reads would use an object not yet
    // built.
    QTemporaryDir folder;
    fs::path root = folder.path().toStdString();
    fs::path shipped = root / "resources" / "Illustrations";
    fs::path custom = root / "Mine";
    AppSettings settings{folder.filePath("settings.ini")};
    vantrel::testing::ManualTaskPool pool;

    // Builds the library and settles at once, so a test that lays out its files and settings
    // beforehand sees the first scan finished when this returns.
    std::unique_ptr<IllustrationLibrary> library() {
        auto made = std::make_unique<IllustrationLibrary>(
            IllustrationLibrary::Services{.settings = &settings, .pool = pool, .shippedFolder = shipped});
        settle();
        return made;
    }

    // The order matters: the queued work runs first, then the event loop delivers what that work
    // posted back. The other way round, the results would still be waiting when the test reads
    // them.
    void settle() {
        pool.runAll();
        QCoreApplication::processEvents();
    }

    // Folds name and origin into one string, so a single comparison checks order, display name and
    // bundled flag: a shipped zebra.png reads "zebra (b)", a custom one would read "zebra".
    static std::vector<std::string> names(const std::vector<IllustrationAsset>& assets) {
        std::vector<std::string> result;
        for (const auto& asset : assets)
            result.push_back(asset.displayName + (asset.isBundled ? " (b)" : ""));
        return result;
    }

    // Reads the settings directly instead of asking the library, so a test sees what would outlive
    // the library object; nullopt means nothing is stored.
    std::optional<QString> storedBookmark() const {
        return settings.stringValue(QString::fromLatin1(IllustrationLibrary::userDefaultsBookmarkKey));
    }
};

// Shipped pictures precede custom ones even where the alphabet says otherwise: "zebra (b)" stands
// before "a". Within a group case is ignored, so apple comes before Banana. The category is the
// nearest folder in lower case, Sky/Night/moon.webp giving "night", and people and threed lead the
// otherwise alphabetical categories.
TEST_F(IllustrationLibraryTest, ListsPicturesShippedFirstInCollationOrderWithTheirCategories) {
    touch(shipped / "threed" / "game-controller.png");
    touch(shipped / "zebra.png");
    for (const char* file : {"my_cool-pic.PNG", "Banana.HEIC", "apple.Jpeg", "Sky/Night/moon.webp",
                             "trash/t.svg", "people/p.png", "3d/d.png", "zoo/z.jpg", "animals/a.jpg"})
        touch(custom / file);
    // Never listed: other extensions, hidden files and folders.
    for (const char* file :
         {"anim.gif", "doc.pdf", "noextension", ".hidden.png", ".Trash/gone.png", "people/.cache/p.png"})
        touch(custom / file);
    auto made = library();
    ASSERT_TRUE(made->setCustomFolder(custom));
    settle();

    EXPECT_EQ(names(made->assets()),
              (std::vector<std::string>{"game controller (b)", "zebra (b)", "a", "apple", "Banana", "d",
                                        "moon", "my cool pic", "p", "t", "z"}));
    EXPECT_EQ(made->categories(), (std::vector<std::string>{"people", "threed", "3d", "animals", "night",
                                                            "trash", "uncategorized", "zoo"}));
    // Four files lie directly in a library folder and so count as uncategorized: zebra,
    // my_cool-pic, Banana and apple. The lookup is by exact case, so "Threed" finds nothing
    // although "threed" does.
    const auto threed = made->assets("threed");
    ASSERT_EQ(threed.size(), 1u);
    EXPECT_EQ(threed.front().id, "b:" + (shipped / "threed" / "game-controller.png").string());
    EXPECT_EQ(made->assets("uncategorized").size(), 4u);
    EXPECT_TRUE(made->assets("Threed").empty());
}

// The scanned folder itself lies below the trash folder here, so the check has to look at the
// whole path and not just at the part found by the scan. The leading dot decides: "Trash" without
// it is listed.
TEST_F(IllustrationLibraryTest, APathThroughATrashFolderIsSkippedInAnyCase) {
    touch(root / ".TRASH" / "kept" / "a.png");
    touch(root / "Trash" / "kept" / "b.png");
    EXPECT_TRUE(IllustrationLibrary::scan(root / ".TRASH" / "kept", false).empty());
    EXPECT_EQ(IllustrationLibrary::scan(root / "Trash" / "kept", false).size(), 1u);
}

// Adding a listed pipe as an image layer once blocked the GUI thread for good.
TEST_F(IllustrationLibraryTest, ListsOnlyWhatIsOrLeadsToARegularFile) {
    touch(custom / "plain.png");
    touch(root / "elsewhere" / "target.png");
    // A link to a regular file is listed under the link's own name, "linked", not under "target".
    fs::create_symlink(root / "elsewhere" / "target.png", custom / "linked.png");
    // The target is never created, so following this link ends nowhere.
    fs::create_symlink(custom / "gone.png", custom / "dangling.png");
    // Opening a pipe for reading blocks until somebody writes to it, so its type has to be found
    // without opening it. The link to it below must be judged by where it leads, not by being a
    // link.
    ASSERT_EQ(mkfifo((custom / "pipe.png").c_str(), 0600), 0);
    fs::create_symlink(custom / "pipe.png", custom / "to-pipe.png");
    auto made = library();
    ASSERT_TRUE(made->setCustomFolder(custom));
    settle();
    EXPECT_EQ(names(made->assets()), (std::vector<std::string>{"linked", "plain"}));
}

TEST_F(IllustrationLibraryTest, WithNothingShippedOrStoredTheLibraryIsEmpty) {
    auto made = library();
    EXPECT_TRUE(made->assets().empty());
    EXPECT_TRUE(made->categories().empty());
    EXPECT_EQ(made->lastError(), std::nullopt);
    EXPECT_EQ(made->customFolderURL(), std::nullopt);
}

// The bookmark is made while the folder is called Before, and the rename moves that same folder,
// so the bookmark still resolves but counts as stale. Construction alone must store a fresh one,
// with no call from the user.
TEST_F(IllustrationLibraryTest, AStaleBookmarkIsMadeAnewAndTheFolderUsed) {
    touch(root / "Before" / "one.png");
    settings.setValue(QString::fromLatin1(IllustrationLibrary::userDefaultsBookmarkKey),
                      QString::fromStdString(BookmarkResolver::makeBookmark(root / "Before")));
    const auto before = storedBookmark();
    fs::rename(root / "Before", root / "After");

    auto made = library();
    EXPECT_EQ(made->customFolderURL(), root / "After");
    EXPECT_NE(storedBookmark(), before);
    EXPECT_FALSE(BookmarkResolver::resolveURL(storedBookmark()->toStdString()).isStale);
    EXPECT_EQ(names(made->assets()), std::vector<std::string>{"one"});
}

// Text that can't be resolved stays in the settings and costs just the custom folder: the shipped
// picture is still listed. A later failure replaces the message of the earlier one, and a
// successful choice clears it.
TEST_F(IllustrationLibraryTest, BookmarkFailuresAreReportedUntilAFolderIsTaken) {
    settings.setValue(QString::fromLatin1(IllustrationLibrary::userDefaultsBookmarkKey),
                      QStringLiteral("not a bookmark"));
    touch(shipped / "threed" / "rocket.png");
    auto made = library();
    ASSERT_TRUE(made->lastError());
    EXPECT_TRUE(made->lastError()->startsWith(QStringLiteral("Could not resolve saved library folder: ")));
    EXPECT_EQ(storedBookmark(), QStringLiteral("not a bookmark"));
    EXPECT_EQ(made->assets().size(), 1u);

    EXPECT_FALSE(made->setCustomFolder(root / "missing"));
    EXPECT_TRUE(made->lastError()->startsWith(QStringLiteral("Could not save folder bookmark: ")));
    EXPECT_EQ(made->customFolderURL(), std::nullopt);

    // The folder has to exist before it is chosen; the "missing" one above shows that no bookmark
    // can be made otherwise.
    fs::create_directories(custom);
    EXPECT_TRUE(made->setCustomFolder(custom));
    EXPECT_EQ(made->lastError(), std::nullopt);
    EXPECT_EQ(made->customFolderURL(), custom);
    settle();
}

// A picker without an answer stands for a cancelled panel: the request is recorded, chooseFolder
// returns false and no bookmark is written.
TEST_F(IllustrationLibraryTest, TheFolderPanelAsksForALibraryAndACancelChangesNothing) {
    auto made = library();
    vantrel::testing::RecordingFilePicker picker;
    EXPECT_FALSE(made->chooseFolder(picker));
    ASSERT_EQ(picker.requests.size(), 1u);
    EXPECT_EQ(picker.requests.front().acceptLabel, QStringLiteral("Use as illustration library"));
    EXPECT_EQ(made->customFolderURL(), std::nullopt);
    EXPECT_EQ(storedBookmark(), std::nullopt);

    touch(custom / "x.png");
    picker.answer = QString::fromStdString(custom.string());
    EXPECT_TRUE(made->chooseFolder(picker));
    settle();
    EXPECT_EQ(names(made->assets()), std::vector<std::string>{"x"});
    // Forgetting removes the stored bookmark as well as the listed pictures, so the folder doesn't
    // return with the next library.
    made->forgetCustomFolder();
    settle();
    EXPECT_TRUE(made->assets().empty());
    EXPECT_EQ(storedBookmark(), std::nullopt);
}

}  // namespace
}  // namespace vantrel::app
