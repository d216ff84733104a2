// The glossary table: conversion both ways, add and remove, row edits that settle, outside changes,
// and the binding that stores the value in the data store.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Vantrel/Metadata/GlossaryBinding.hpp"
#include "Vantrel/Metadata/GlossaryEditorModel.hpp"
#include "tests/support/StoreNews.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using Entry = GlossaryEditorModel::Entry;

// An entry without its id, so expectations can compare content and order while ids are checked
// separately where they matter.
struct Row {
    std::string locale, source, target;
    friend bool operator==(const Row&, const Row&) = default;
};

// Keeps the order of the entries, so comparing the result also checks the sorting.
std::vector<Row> rows(const std::vector<Entry>& entries) {
    std::vector<Row> out;
    for (const auto& e : entries)
        out.push_back({e.locale, e.source, e.target});
    return out;
}

// GoogleTest finds this by argument-dependent lookup and uses it to print rows in failure
// messages.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.locale << " " << row.source << "→" << row.target;
}

// Comparison is by code point and not alphabetical: "Z" (U+005A) comes before "a" (U+0061). The
// "it" locale has no pairs and so yields no row.
TEST(GlossaryEditorModelTest, RowsComeInLocaleThenSourceCodePointOrder) {
    const Glossary glossary{
        {"fr-FR", {{"b", "B"}, {"a", "A"}}}, {"de-DE", {{"a", "Ä"}, {"Z", "Zett"}}}, {"it", {}}};
    EXPECT_EQ(rows(GlossaryEditorModel::makeEntries(glossary)),
              (std::vector<Row>{
                  {"de-DE", "Z", "Zett"}, {"de-DE", "a", "Ä"}, {"fr-FR", "a", "A"}, {"fr-FR", "b", "B"}}));
}

// The name becomes the suffix of the generated test, so it must be unique and use characters
// GoogleTest accepts in test names.
struct ToGlossaryCase {
    const char* name;
    std::vector<Row> entries;
    Glossary expected;
};

class GlossaryConversionTest : public ::testing::TestWithParam<ToGlossaryCase> {};

// All entries share the id "id" on purpose: the result depends on locale, source and target, and
// on the order of the rows.
TEST_P(GlossaryConversionTest, EntriesBecomeTrimmedNFCPairs) {
    std::vector<Entry> entries;
    for (const auto& row : GetParam().entries)
        entries.push_back({"id", row.locale, row.source, row.target});
    EXPECT_EQ(GlossaryEditorModel::makeGlossary(entries), GetParam().expected);
}

// Trimming happens before keys are compared, so "a" and "a " are one key and the later row's "2"
// wins. A source that trims to nothing drops the row, but a target that does so is kept as an
// empty string. Case is significant, so "Invoice" and "invoice" stay apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlossaryConversionTest,
    ::testing::Values(
        ToGlossaryCase{
            "trimmed", {{"de-DE", "  invoice\n", "Rechnung "}}, {{"de-DE", {{"invoice", "Rechnung"}}}}},
        ToGlossaryCase{"blankSourceDropped", {{"de-DE", " \t", "x"}}, {}},
        ToGlossaryCase{"emptyTargetKept", {{"de-DE", "invoice", "  "}}, {{"de-DE", {{"invoice", ""}}}}},
        ToGlossaryCase{"laterWins", {{"de-DE", "a", "1"}, {"de-DE", "a ", "2"}}, {{"de-DE", {{"a", "2"}}}}},
        ToGlossaryCase{"caseMatters",
                       {{"de-DE", "Invoice", "R"}, {"de-DE", "invoice", "r"}},
                       {{"de-DE", {{"Invoice", "R"}, {"invoice", "r"}}}}},
        // "e" + combining acute and the precomposed "é" are one phrase, kept composed.
        ToGlossaryCase{"canonicallyEqualMerge",
                       {{"fr-FR", "cafe\xCC\x81", "1"}, {"fr-FR", "caf\xC3\xA9", "2"}},
                       {{"fr-FR", {{"caf\xC3\xA9", "2"}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts with one "invoice" pair in each of two locales. The rows do not exist until a test calls
// loadIfNeeded, and by locale order row 0 is then German and row 1 French.
class GlossaryEditTest : public ::testing::Test {
protected:
    GlossaryEditTest()
        : model_(Glossary{{"de-DE", {{"invoice", "Rechnung"}}}, {"fr-FR", {{"invoice", "facture"}}}}) {}

    GlossaryEditorModel model_;
};

TEST_F(GlossaryEditTest, ShowingDerivesRowsAndWritesNothing) {
    QSignalSpy edits(&model_, &GlossaryEditorModel::glossaryEdited);
    EXPECT_TRUE(model_.entries().empty());
    // The second call must change nothing: still two rows, and no edit signal that would lead to a
    // save just because the table was shown.
    model_.loadIfNeeded();
    model_.loadIfNeeded();
    EXPECT_EQ(model_.entries().size(), 2u);
    EXPECT_EQ(edits.count(), 0);
    EXPECT_EQ(model_.draftLocale(), "de-DE");
}

TEST_F(GlossaryEditTest, AddTrimsKeepsTheLocaleAndReplacesAnExistingPair) {
    model_.loadIfNeeded();
    QSignalSpy edits(&model_, &GlossaryEditorModel::glossaryEdited);
    model_.setDraftSource("  tax\n");
    model_.setDraftTarget("Steuer ");
    EXPECT_TRUE(model_.canAdd());
    model_.add();
    EXPECT_EQ(model_.glossary().at("de-DE").at("tax"), "Steuer");
    EXPECT_EQ(model_.draftSource(), "");
    EXPECT_EQ(model_.draftTarget(), "");
    EXPECT_EQ(model_.draftLocale(), "de-DE");
    // "tax" sorts after "invoice" within de-DE and ahead of the fr-FR row, so the new row lands at
    // index 1 and not at the end.
    EXPECT_EQ(rows(model_.entries())[1], (Row{"de-DE", "tax", "Steuer"}));

    // Adding an existing phrase updates that row in place, so its id must survive the change of
    // target.
    const std::string kept = model_.entries()[0].id;
    model_.setDraftSource("invoice");
    model_.setDraftTarget("Faktura");
    model_.add();
    EXPECT_EQ(model_.entries().size(), 3u);  // replaced, not added
    EXPECT_EQ(model_.entries()[0].id, kept);
    EXPECT_EQ(model_.glossary().at("de-DE").at("invoice"), "Faktura");
    // One signal for each add, whether it created a row or replaced one.
    EXPECT_EQ(edits.count(), 2);

    // A blank source makes add do nothing, and the drafts are cleared after a successful add, not
    // here.
    model_.setDraftSource("   ");
    model_.setDraftTarget("x");
    EXPECT_FALSE(model_.canAdd());
    model_.add();
    EXPECT_EQ(model_.draftTarget(), "x");  // ignored, typed text stays
}

TEST_F(GlossaryEditTest, RemovingTheLastRowOfALocaleDropsTheLocale) {
    model_.loadIfNeeded();
    // Dropping the French pair must not leave an empty "fr-FR" map behind, because the comparison
    // below is exact.
    model_.remove(model_.entries()[1].id);  // fr-FR invoice
    EXPECT_EQ(model_.glossary(), (Glossary{{"de-DE", {{"invoice", "Rechnung"}}}}));
}

TEST_F(GlossaryEditTest, TypingWritesBackWithoutNewRowsAndCommittingSettles) {
    model_.loadIfNeeded();
    QSignalSpy resets(&model_, &GlossaryEditorModel::entriesReset);
    const std::string id = model_.entries()[0].id;
    // Target edits reach the glossary at once, without waiting for a commit. The rows are not
    // rebuilt meanwhile, so the id stays valid between keystrokes.
    model_.editTarget(id, "Rechnung ");
    model_.editTarget(id, "Rechnungs");
    EXPECT_EQ(model_.glossary().at("de-DE").at("invoice"), "Rechnungs");
    EXPECT_EQ(model_.entries()[0].id, id);  // the row (and its field's focus) stays
    EXPECT_EQ(resets.count(), 0);

    // Clearing a source removes its pair; the row goes once the edit is committed.
    model_.editSource(model_.entries()[1].id, "");
    // The pair was the last one in fr-FR, so the whole locale is gone from the glossary while its
    // row is still shown.
    EXPECT_EQ(model_.glossary().count("fr-FR"), 0u);
    EXPECT_EQ(model_.entries().size(), 2u);
    model_.commitRowEdit();
    // The commit finds two rows for one stored pair and rebuilds the list, which drops the cleared
    // row.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rows(model_.entries()), (std::vector<Row>{{"de-DE", "invoice", "Rechnungs"}}));

    model_.commitRowEdit();  // already settled: the rows stay
    EXPECT_EQ(resets.count(), 1);
}

// Editing a row into another row's phrase once merged them silently, dropping one target: both rows
// now stay, named as clashing, and nothing is stored until the user resolves it.
TEST_F(GlossaryEditTest, EditingASourceIntoAnothersKeepsBothRowsUntilResolved) {
    model_.setGlossary({{"de-DE", {{"a", "1"}, {"b", "2"}}}, {"fr-FR", {{"b", "3"}}}});
    model_.loadIfNeeded();
    QSignalSpy edits(&model_, &GlossaryEditorModel::glossaryEdited);
    QSignalSpy clashes(&model_, &GlossaryEditorModel::clashesChanged);
    // Ids are taken before any edit, so the test follows each row by id and not by position.
    const auto a = model_.entries()[0].id;
    const auto b = model_.entries()[1].id;
    const auto french = model_.entries()[2].id;
    // Sources are compared after trimming, so "b " clashes with "b", and both rows are marked, not
    // just the edited one.
    model_.editSource(a, "b ");
    EXPECT_TRUE(model_.clashes(a));
    EXPECT_TRUE(model_.clashes(b));
    EXPECT_FALSE(model_.clashes(french));  // another locale's phrase is no clash
    EXPECT_GE(clashes.count(), 1);
    // An edit to the other clashing row is held back as well. Even the commit stores nothing and
    // keeps the rows as typed, trailing space included.
    model_.editTarget(b, "22");
    model_.commitRowEdit();
    EXPECT_EQ(rows(model_.entries()),
              (std::vector<Row>{{"de-DE", "b ", "1"}, {"de-DE", "b", "22"}, {"fr-FR", "b", "3"}}));
    EXPECT_EQ(model_.glossary(), (Glossary{{"de-DE", {{"a", "1"}, {"b", "2"}}}, {"fr-FR", {{"b", "3"}}}}));
    EXPECT_EQ(edits.count(), 0);

    // Resolving the clash stores everything held back in one edit: "a" becomes "c" with target
    // "1", and the earlier "22" for "b" goes in with it.
    model_.editSource(a, "c");
    EXPECT_FALSE(model_.clashes(a));
    EXPECT_EQ(model_.glossary(), (Glossary{{"de-DE", {{"b", "22"}, {"c", "1"}}}, {"fr-FR", {{"b", "3"}}}}));
    EXPECT_EQ(edits.count(), 1);
}

// Rows away from a clash are stored while it stands; the clashing pair keeps its stored value.
TEST_F(GlossaryEditTest, AddsAndRemovalsDuringAClashAreStored) {
    model_.setGlossary(
        {{"de-DE", {{"Note", "Notiz"}, {"Notes", "Notizen"}}}, {"it", {{"Notes", "Appunti"}}}});
    model_.loadIfNeeded();
    QSignalSpy edits(&model_, &GlossaryEditorModel::glossaryEdited);
    // Row 1 is German "Notes". Editing its source to "Note" makes it clash with row 0, while the
    // Italian "Notes" is not involved.
    const auto notes = model_.entries()[1].id;
    model_.editSource(notes, "Note");
    ASSERT_TRUE(model_.clashes(notes));

    model_.setDraftLocale("fr-FR");
    model_.setDraftSource("Journal");
    model_.setDraftTarget("Journal intime");
    model_.add();
    EXPECT_EQ(edits.count(), 1);
    // The new French pair is stored, but de-DE keeps both pairs as they were before the clash and
    // not as the rows now read.
    EXPECT_EQ(model_.glossary(), (Glossary{{"de-DE", {{"Note", "Notiz"}, {"Notes", "Notizen"}}},
                                           {"fr-FR", {{"Journal", "Journal intime"}}},
                                           {"it", {{"Notes", "Appunti"}}}}));
    model_.remove(model_.entries().back().id);  // the Italian row
    EXPECT_EQ(model_.glossary(), (Glossary{{"de-DE", {{"Note", "Notiz"}, {"Notes", "Notizen"}}},
                                           {"fr-FR", {{"Journal", "Journal intime"}}}}));
    // Neither the add nor the removal may rebuild the rows in a way that loses the unresolved
    // edit, so the id must still name the clashing row.
    EXPECT_TRUE(model_.clashes(notes));

    // The old key "Notes" disappears and its target moves to "Notizbuch", since the stored pair
    // now follows the row again.
    model_.editSource(notes, "Notizbuch");  // resolved: the edited row is stored as it now reads
    EXPECT_EQ(model_.glossary(), (Glossary{{"de-DE", {{"Note", "Notiz"}, {"Notizbuch", "Notizen"}}},
                                           {"fr-FR", {{"Journal", "Journal intime"}}}}));
}

TEST_F(GlossaryEditTest, AnOutsideChangeReplacesTheRows) {
    model_.loadIfNeeded();
    QSignalSpy edits(&model_, &GlossaryEditorModel::glossaryEdited);
    // A glossary set from outside replaces the rows without an edit signal, so it is not mistaken
    // for something the user typed.
    model_.setGlossary({{"ja", {{"invoice", "請求書"}}}});
    EXPECT_EQ(rows(model_.entries()), (std::vector<Row>{{"ja", "invoice", "請求書"}}));
    EXPECT_EQ(edits.count(), 0);
}

// Runs the binding against a real store in a temporary home, with one app already inserted.
class GlossaryBindingTest : public ::testing::Test {
protected:
    GlossaryBindingTest() {
        app_.id = "3f0c7c1e-0000-4000-8000-000000000001";
        app_.slug = "notes";
        app_.displayName = "Notes";
        app_.bundleId = "com.example.notes";
        app_.brandVoice = "calm";
        app_.glossary = {{"de-DE", {{"invoice", "Rechnung"}}}};
        store_->insert(app_);
    }

    vantrel::testing::TemporaryHome home_;
    // Declared after home_ because its initializer needs the directory; members are destroyed in
    // reverse, so the fixture lets go of the store before the directory object goes.
    std::shared_ptr<CoreStore> store_ = std::make_shared<CoreStore>(home_.home() / "store.sqlite");
    StoreChanges changes_;
    ManagedApp app_;
    // A fixed clock value, so the saved updatedAt can be compared exactly.
    const TimePoint now_ = TimePoint(std::chrono::seconds(1'800'000'000));
};

TEST_F(GlossaryBindingTest, SavesEditsIntoAFreshCopyOfTheApp) {
    GlossaryEditorModel editor;
    // Constructing the binding already hands the app's glossary to the editor, before any rows are
    // loaded.
    GlossaryBinding binding(store_, changes_, app_.id, editor, [this] { return now_; });
    EXPECT_EQ(editor.glossary(), app_.glossary);
    editor.loadIfNeeded();
    EXPECT_EQ(store_->app(app_.id)->updatedAt, app_.updatedAt);  // showing saved nothing

    // Another writer changes a field meanwhile; the glossary save keeps it.
    auto other = *store_->app(app_.id);
    other.brandVoice = "playful";
    // The change is saved without announcing it through changes_, so the binding has to read the
    // app again when it saves. Writing back an older copy would turn "playful" into "calm".
    store_->save(other);

    editor.setDraftSource("tax");
    editor.setDraftTarget("Steuer");
    editor.add();
    const auto stored = store_->app(app_.id);
    EXPECT_EQ(stored->glossary.at("de-DE").at("tax"), "Steuer");
    EXPECT_EQ(stored->updatedAt, now_);
    EXPECT_EQ(stored->brandVoice, "playful");
    EXPECT_FALSE(binding.error());
}

TEST_F(GlossaryBindingTest, AFailedSaveKeepsTheRowsAndShowsTheError) {
    GlossaryEditorModel editor;
    GlossaryBinding binding(store_, changes_, app_.id, editor, [this] { return now_; });
    editor.loadIfNeeded();
    QSignalSpy errors(&binding, &GlossaryBinding::errorChanged);
    // With the app gone there is nothing to save into, which makes the next edit fail.
    store_->deleteApp(app_.id);
    editor.setDraftSource("tax");
    editor.setDraftTarget("Steuer");
    editor.add();
    ASSERT_TRUE(binding.error());
    EXPECT_EQ(errors.count(), 1);
    // The original row and the new one both stay, so a failed save does not throw away what was
    // typed.
    EXPECT_EQ(editor.entries().size(), 2u);
}

TEST_F(GlossaryBindingTest, AStoreChangeFromElsewhereReachesTheEditor) {
    GlossaryEditorModel editor;
    GlossaryBinding binding(store_, changes_, app_.id, editor);
    editor.loadIfNeeded();
    auto other = *store_->app(app_.id);
    other.glossary = {{"fr-FR", {{"invoice", "facture"}}}};
    store_->save(other);
    // Saved first, announced second: the new glossary must already be in the store when the
    // binding hears of the change.
    changes_.committed(vantrel::testing::batchOf("ManagedApp"));
    EXPECT_EQ(rows(editor.entries()), (std::vector<Row>{{"fr-FR", "invoice", "facture"}}));
}

}  // namespace
}  // namespace vantrel::app
