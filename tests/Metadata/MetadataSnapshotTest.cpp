/*
 * Writes small locale folders to a temporary directory, reads them into a snapshot and checks what
 * it reports for a locale and field. The fixture owns the directory and the folder object; a test
 * fills the folder first and then calls read(), since a cell describes the files as read() found
 * them. A table drives the status and count cases, and separate tests cover unreadable entries,
 * preview cutting and locale order.
 */
#include "Core/Metadata/MetadataSnapshot.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using Status = MetadataSnapshot::CellStatus;

class MetadataSnapshotTest : public ::testing::Test {
protected:
    testing::TemporaryFolder temp;
    // Built from temp.path(), so it must stay declared after temp.
    MetadataFolder folder{temp.path()};
};

struct CellCase {
    // Becomes the suffix of the test name, so it must be unique and hold only letters, digits or
    // underscores, as GoogleTest requires.
    const char* label;
    FieldType field;
    std::optional<std::string> text;  // absent: no file
    Status status;
    // Counted in user-visible characters: the emoji case is 19 bytes and 5 code points but expects
    // 2.
    std::size_t count;
};

class MetadataSnapshotCellTest : public MetadataSnapshotTest,
                                 public ::testing::WithParamInterface<CellCase> {};

TEST_P(MetadataSnapshotCellTest, StatusAndCountFollowTheWorkingFile) {
    const auto& c = GetParam();
    // The locale folder exists in every case, so "missing" gets notPulled from the absent file,
    // not from an absent folder.
    std::filesystem::create_directories(folder.localeURL("en-US"));
    if (c.text)
        folder.write(*c.text, "en-US", c.field);
    const auto cell = MetadataSnapshot::read(folder).cell("en-US", c.field);
    EXPECT_EQ(cell.status, c.status);
    EXPECT_EQ(cell.charCount, c.count);
    EXPECT_EQ(cell.maxLength, maxLength(c.field));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MetadataSnapshotCellTest,
    ::testing::Values(
        CellCase{"missing", FieldType::name, std::nullopt, Status::notPulled, 0},
        CellCase{"empty", FieldType::name, "", Status::empty, 0},
        CellCase{"blank", FieldType::name, " \n", Status::ok, 2},
        CellCase{"atLimit", FieldType::keywords, std::string(100, 'k'), Status::ok, 100},
        CellCase{"overLimit", FieldType::keywords, std::string(101, 'k'), Status::overLimit, 101},
        // A flag and a family emoji are one character each.
        CellCase{"emoji", FieldType::name, "\U0001F1EF\U0001F1F5\U0001F468\u200D\U0001F469", Status::ok, 2}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(MetadataSnapshotTest, UnreadableWorkingFilesShowAsUnreadableNotEmpty) {
    folder.write("\xff", "en-US", FieldType::name);
    // Three ways to be unreadable: a byte that is not valid UTF-8, a directory where the file
    // belongs, and a symbolic link. The link's target is never created here.
    std::filesystem::create_directories(folder.fileURL("en-US", FieldType::subtitle));
    std::filesystem::create_symlink(temp.path() / "private.txt",
                                    folder.fileURL("en-US", FieldType::keywords));
    const auto snapshot = MetadataSnapshot::read(folder);
    for (const auto field : {FieldType::name, FieldType::subtitle, FieldType::keywords}) {
        const auto cell = snapshot.cell("en-US", field);
        EXPECT_EQ(cell.status, Status::unreadable) << rawValue(field);
        EXPECT_FALSE(cell.problem.empty());
    }
}

TEST_F(MetadataSnapshotTest, PreviewIsCutAtCharacterBoundaries) {
    std::string description;
    for (int i = 0; i < 500; ++i)
        description += "\U0001F44D\U0001F3FD";  // thumbs up with a skin tone: one character
    folder.write(description, "de-DE", FieldType::description);
    folder.write("short", "de-DE", FieldType::name);
    const auto snapshot = MetadataSnapshot::read(folder, std::nullopt, 120);
    const auto cell = snapshot.cell("de-DE", FieldType::description);
    EXPECT_EQ(cell.charCount, 500u);
    // Thumb and skin tone take 4 bytes each, so 120 characters are 960 bytes. The count above
    // still covers the whole text, not the preview.
    EXPECT_EQ(cell.preview, description.substr(0, 120 * 8));
    EXPECT_EQ(snapshot.cell("de-DE", FieldType::name).preview, "short");
}

TEST_F(MetadataSnapshotTest, LocalesComeInPriorityOrder) {
    for (const auto* code : {"ja", "en-GB", "de-DE", "en-US", "en-AU"})
        folder.ensureLocale(code);
    EXPECT_EQ(MetadataSnapshot::read(folder).locales(),
              (std::vector<std::string>{"en-US", "en-AU", "en-GB", "de-DE", "ja"}));
}

TEST_F(MetadataSnapshotTest, GivenLocaleWithoutFolderIsNotPulledAndSortedIntoPlace) {
    folder.ensureLocale("fr-FR");
    // en-US is passed second and has no folder, yet it must be listed first and its cells must
    // still exist.
    const auto snapshot = MetadataSnapshot::read(folder, std::vector<std::string>{"fr-FR", "en-US"});
    EXPECT_EQ(snapshot.locales(), (std::vector<std::string>{"en-US", "fr-FR"}));
    for (const auto field : kAllFieldTypes)
        EXPECT_EQ(snapshot.cell("en-US", field).status, Status::notPulled);
    // A locale outside the snapshot still yields a cell carrying the field's limit.
    EXPECT_EQ(snapshot.cell("xx", FieldType::keywords).maxLength, 100u);
}

}  // namespace
}  // namespace vantrel
