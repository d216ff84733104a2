/*
 * Compares the working metadata files with shadow copies of the last known text and checks the
 * resulting list of changes. Each test builds a temporary folder, writes shadow and working files
 * into it and runs the diff over chosen locales and fields. Changes come back with a kind, both
 * texts and a "locale/field" id, while files that cannot be read are reported apart from them.
 */
#include "Core/Metadata/PendingChange.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

const std::vector<FieldType> kAllFields(kAllFieldTypes.begin(), kAllFieldTypes.end());

struct DiffCase {
    const char* label;
    std::optional<std::string> shadow;   // absent: no shadow file
    std::optional<std::string> working;  // absent: no working file
    std::optional<ChangeKind> kind;      // absent: no change
    bool isNewLocale;
};

class MetadataDiffCaseTest : public ::testing::TestWithParam<DiffCase> {
protected:
    // Must stay declared before the folder, whose initializer reads its path; members are built in
    // declaration order.
    testing::TemporaryFolder temp;
    MetadataFolder folder{temp.path()};
};

TEST_P(MetadataDiffCaseTest, ComparesWorkingTextWithTheShadowCopy) {
    const auto& c = GetParam();
    // The locale folder exists in all cases, so "deleted" means a missing file inside a present
    // locale.
    std::filesystem::create_directories(folder.localeURL("en-US"));
    if (c.shadow)
        folder.writeShadow(*c.shadow, "en-US", FieldType::promotionalText);
    if (c.working)
        folder.write(*c.working, "en-US", FieldType::promotionalText);
    const auto changes = MetadataDiff::pendingChanges(folder, std::nullopt, kAllFields);
    if (!c.kind) {
        EXPECT_TRUE(changes.empty());
        return;
    }
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].changeKind(), *c.kind);
    EXPECT_EQ(changes[0].isNewLocale(), c.isNewLocale);
    // A missing file on either side shows up in the change as empty text.
    EXPECT_EQ(changes[0].remote(), c.shadow.value_or(""));
    EXPECT_EQ(changes[0].local(), c.working.value_or(""));
    EXPECT_EQ(changes[0].id(), "en-US/promotionalText");
}

// Whitespace is ignored in one situation: blank text with no shadow file is no change. Once a
// shadow exists, even an empty one, " \n" counts as added and "Hello " as modified. A missing
// shadow is also what marks the locale as new.
INSTANTIATE_TEST_SUITE_P(
    Cases, MetadataDiffCaseTest,
    ::testing::Values(DiffCase{"neverPulledEmpty", std::nullopt, "", std::nullopt, false},
                      DiffCase{"neverPulledBlank", std::nullopt, " \n\t", std::nullopt, false},
                      DiffCase{"neverPulledWord", std::nullopt, "Hello", ChangeKind::added, true},
                      DiffCase{"blankAgainstEmptyShadow", "", " \n", ChangeKind::added, false},
                      DiffCase{"trailingSpace", "Hello", "Hello ", ChangeKind::modified, false},
                      DiffCase{"deleted", "Hello", std::nullopt, ChangeKind::cleared, false},
                      DiffCase{"equal", "Same text", "Same text", std::nullopt, false},
                      // Decomposed and precomposed e-acute are the same text.
                      DiffCase{"canonicallyEqual", "Caf\u00e9", "Cafe\u0301", std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.label); });

class MetadataDiffTest : public ::testing::Test {
protected:
    testing::TemporaryFolder temp;
    MetadataFolder folder{temp.path()};
};

// Against a shadow copy, an unreadable file read as "" would be a "cleared" change.
TEST_F(MetadataDiffTest, UnreadableWorkingFilesAreLeftOutAndListed) {
    const auto name = FieldType::name, subtitle = FieldType::subtitle, keywords = FieldType::keywords;
    for (const auto field : {name, subtitle, keywords})
        folder.writeShadow("Live text", "en-US", field);
    // Three kinds of unreadable file follow: bytes that are not valid UTF-8, a directory where the
    // file should be, and a symbolic link.
    folder.write("\xff\xfe", "en-US", name);
    std::filesystem::create_directories(folder.fileURL("en-US", subtitle));
    std::filesystem::create_symlink(temp.path() / "private.txt", folder.fileURL("en-US", keywords));
    // An ordinary edit beside the unreadable files shows that they do not stop the rest of the
    // locale from being compared.
    folder.write("Edited", "en-US", FieldType::description);

    const auto result = MetadataDiff::diff(folder, std::nullopt, kAllFields);
    ASSERT_EQ(result.changes.size(), 1u);
    EXPECT_EQ(result.changes[0].id(), "en-US/description");
    std::vector<FieldType> listed;
    for (const auto& unreadable : result.unreadable) {
        EXPECT_EQ(unreadable.locale, "en-US");
        EXPECT_FALSE(unreadable.problem.empty());
        listed.push_back(unreadable.field);
    }
    // Unreadable fields are listed in the order of the fields given to the diff.
    EXPECT_EQ(listed, (std::vector<FieldType>{name, subtitle, keywords}));
}

TEST_F(MetadataDiffTest, FreshLocaleFolderHasNoChanges) {
    folder.ensureLocale("ja");
    EXPECT_TRUE(MetadataDiff::pendingChanges(folder, std::nullopt, kAllFields).empty());
}

TEST_F(MetadataDiffTest, OrderIsLocaleThenGivenFields) {
    // The files are written in the opposite locale order, and the diff is given keywords before
    // name, against the declaration order. The result must sort the locales but keep the fields as
    // given.
    for (const auto* locale : {"en-US", "de-DE"}) {
        folder.write("k", locale, FieldType::keywords);
        folder.write("n", locale, FieldType::name);
    }
    const auto changes =
        MetadataDiff::pendingChanges(folder, std::nullopt, {FieldType::keywords, FieldType::name});
    std::vector<std::string> ids;
    for (const auto& change : changes)
        ids.push_back(change.id());
    EXPECT_EQ(ids,
              (std::vector<std::string>{"de-DE/keywords", "de-DE/name", "en-US/keywords", "en-US/name"}));
    // An empty locale list selects nothing, whereas nullopt selects the locales found in the
    // folder.
    EXPECT_TRUE(MetadataDiff::pendingChanges(folder, std::vector<std::string>{}, kAllFields).empty());
}

TEST_F(MetadataDiffTest, OverLimitCountsCharacters) {
    // One character over the name limit of 30. The subtitle below has 30 characters in 540 bytes
    // and must fit.
    folder.write(std::string(31, 'n'), "en-US", FieldType::name);
    std::string thirty;
    for (int i = 0; i < 30; ++i)
        thirty += "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    folder.write(thirty, "en-US", FieldType::subtitle);
    const auto changes = MetadataDiff::pendingChanges(folder, std::nullopt, kAllFields);
    ASSERT_EQ(changes.size(), 2u);
    // Name comes before subtitle in the field list, which fixes these two indexes.
    EXPECT_TRUE(changes[0].isOverLimit());
    EXPECT_FALSE(changes[1].isOverLimit());
}

}  // namespace
}  // namespace vantrel
