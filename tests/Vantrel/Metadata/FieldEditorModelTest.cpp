/*
 * Runs FieldEditorModel against real text files under a temporary root, through a
 * MetadataController built by the shared fixture. The usual path is to seed the files and their
 * shadows, build the controller, open a model on one source, target and field, then edit and save.
 * Results are checked twice, in the model's own state and by reading the folder back. The order
 * matters: the model takes its texts when it is constructed, so whatever a test wants it to load
 * must be on disk by then.
 */
#include <QSignalSpy>

#include "Core/AI/ClaudeError.hpp"
#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Metadata/FieldEditorModel.hpp"
#include "tests/Vantrel/Metadata/MetadataControllerSupport.hpp"

namespace vantrel::app::testing {
namespace {

using EditorStatus = FieldEditorModel::Status;

// Each test starts from one editable context with an unchanged en-US text and a de-DE text that
// differs from its shadow, unless it builds its own app.
class FieldEditorModelTest : public MetadataControllerFixture {
protected:
    const PlatformContext next{ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.1",
                               "PREPARE_FOR_SUBMISSION", "v1"};
    // Builds a new handle on each call, so assertions read what is on disk now and not something
    // the model or controller holds.
    MetadataFolder folder() const { return MetadataFolder(root).scoped(next); }

    // Contexts and texts are written before makeController, so the controller starts with them in
    // place. The en-US file equals its shadow, while de-DE reads "Jetzt mit Ordnern." against a
    // shadow of "Jetzt mit Mappen.", which leaves one local change waiting from the start.
    std::unique_ptr<MetadataController> controller() {
        const ManagedApp app = makeApp();
        ContextsStore(root).save({next}, "IOS-editable");
        folder().write("Now with folders.", "en-US", FieldType::promotionalText);
        folder().writeShadow("Now with folders.", "en-US", FieldType::promotionalText);
        folder().write("Jetzt mit Ordnern.", "de-DE", FieldType::promotionalText);
        folder().writeShadow("Jetzt mit Mappen.", "de-DE", FieldType::promotionalText);
        return makeController(app);
    }
    // The source locale is fixed at en-US; tests vary the target and the field.
    static TranslationPipeline::Item item(std::string target = "de-DE",
                                          FieldType field = FieldType::promotionalText) {
        return {"en-US", std::move(target), field};
    }
};

TEST_F(FieldEditorModelTest, LoadsTheThreeTextsAndSavesTheEdit) {
    auto metadata = controller();
    FieldEditorModel model(item(), metadata.get());
    // The source comes from the en-US file, the target from the de-DE file and the remote text
    // from the de-DE shadow.
    EXPECT_EQ(model.sourceText(), "Now with folders.");
    EXPECT_EQ(model.targetText(), "Jetzt mit Ordnern.");
    EXPECT_EQ(model.remoteText(), "Jetzt mit Mappen.");
    EXPECT_FALSE(model.isDirty());
    EXPECT_TRUE(model.canRetranslate());

    model.setTargetText(*model.remoteText());  // reset to the last-pulled value
    // Dirty is measured against the text loaded from the file, not against the shadow, so going
    // back to the pulled value still counts as an edit to save.
    EXPECT_TRUE(model.isDirty());
    EXPECT_TRUE(model.canSave());
    EXPECT_TRUE(model.save());
    EXPECT_FALSE(model.isDirty());
    EXPECT_EQ(folder().read("de-DE", FieldType::promotionalText), "Jetzt mit Mappen.");
    EXPECT_TRUE(metadata->pending().empty());  // the file matches the shadow again
    EXPECT_EQ(model.status(), EditorStatus::idle());
}

TEST_F(FieldEditorModelTest, ALineBreakKeepsOnlyTheOneLineFieldsFromBeingSaved) {
    auto metadata = controller();
    // The flag says whether a text with a line break may be saved in that field.
    const std::pair<FieldType, bool> fields[] = {
        {FieldType::name, false},       {FieldType::subtitle, false},       {FieldType::keywords, false},
        {FieldType::description, true}, {FieldType::promotionalText, true}, {FieldType::releaseNotes, true},
    };
    for (const auto& [field, saves] : fields) {
        for (const char* text : {"Notes\nPro", "Notes\r\nPro"}) {
            // A new model for each text loads what the previous round saved, so in the multi-line
            // fields the second text is again a change from the baseline.
            FieldEditorModel model(item("de-DE", field), metadata.get());
            model.setTargetText(text);
            EXPECT_EQ(model.canSave(), saves) << fileName(field) << " " << text;
            EXPECT_EQ(model.save(), saves) << fileName(field);
            // For the one-line fields this expects the refused text to be absent from disk; for
            // the others it must be there unchanged, including its carriage return.
            EXPECT_EQ(folder().read("de-DE", field) == text, saves) << fileName(field);
        }
    }
}

TEST_F(FieldEditorModelTest, AMissingTargetStartsCleanAndSavingCreatesIt) {
    auto metadata = controller();
    FieldEditorModel model(item("ja"), metadata.get());
    // A missing file loads as empty text and is not an error, and with no shadow there is no
    // remote text at all rather than an empty one.
    EXPECT_EQ(model.targetText(), "");
    EXPECT_FALSE(model.isDirty());
    EXPECT_FALSE(model.remoteText());
    model.setTargetText("フォルダ付き");
    ASSERT_TRUE(model.save());
    EXPECT_EQ(folder().read("ja", FieldType::promotionalText), "フォルダ付き");
    // The seeded de-DE edit is pending too, so the test searches for a ja change instead of
    // expecting it to be the sole one.
    const auto& pending = metadata->pending();
    EXPECT_TRUE(
        std::any_of(pending.begin(), pending.end(), [](auto& change) { return change.locale() == "ja"; }));
}

TEST_F(FieldEditorModelTest, AnUnreadableTargetShowsTheErrorAndCannotBeSaved) {
    auto metadata = controller();
    const auto file = folder().fileURL("fr-FR", FieldType::promotionalText);
    fs::create_directories(file);  // a folder where the text belongs
    FieldEditorModel model(item("fr-FR"), metadata.get());
    EXPECT_EQ(model.status().kind, EditorStatus::Kind::error);
    EXPECT_TRUE(model.status().message.starts_with("Could not read: ")) << model.status().message;
    // The edit would otherwise make the model saveable. Refusing it keeps a text that could not be
    // read from being replaced by one typed without seeing it.
    model.setTargetText("Nouveau");
    EXPECT_FALSE(model.canSave());
    EXPECT_FALSE(model.save());
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(FieldEditorModelTest, AFailedSaveKeepsTheTextAndTheOldBaseline) {
    auto metadata = controller();
    FieldEditorModel model(item(), metadata.get());
    model.setTargetText("Neu.");
    const auto file = folder().fileURL("de-DE", FieldType::promotionalText);
    // The file has to go first, because a directory cannot be created over a regular file of the
    // same name.
    fs::remove(file);
    fs::create_directories(file / "blocked");  // a non-empty folder cannot be replaced
    EXPECT_FALSE(model.save());
    EXPECT_TRUE(model.status().message.starts_with("Could not save: ")) << model.status().message;
    EXPECT_EQ(model.targetText(), "Neu.");
    // A failed save leaves the baseline at the loaded text, so the edit still counts as unsaved
    // and can be tried again.
    EXPECT_TRUE(model.isDirty());
}

TEST_F(FieldEditorModelTest, WithoutAFolderTheEditorIsEmptyAndSaveFailsKeepingTheText) {
    ManagedApp app = makeApp("100", false);
    // The blank slug is stored before the controller is built. The model then opens with empty
    // texts, and the missing folder is reported once a save is tried.
    app.slug = " ";
    store->save(app);
    auto metadata = makeController(app);
    FieldEditorModel model(item(), metadata.get());
    EXPECT_EQ(model.sourceText(), "");
    EXPECT_FALSE(model.canRetranslate());
    model.setTargetText("typed");
    EXPECT_FALSE(model.save());
    EXPECT_EQ(model.status(), EditorStatus::error("Could not save: Metadata folder unavailable."));
    EXPECT_EQ(model.targetText(), "typed");
}

TEST_F(FieldEditorModelTest, SaveWritesTheFolderTheTextCameFromAfterTheSelectionMoved) {
    const PlatformContext live{ASCPlatform::iOS, AppStoreVersionStateClass::live, "2.0", "READY_FOR_SALE",
                               "v0"};
    auto metadata = controller();
    const MetadataFolder liveFolder = MetadataFolder(root).scoped(live);
    liveFolder.write("Live-Text.", "de-DE", FieldType::promotionalText);
    ContextsStore(root).save({next, live}, "IOS-editable");
    // The controller was built while the list held one context, so it has to reload to learn about
    // the live one.
    metadata->loadPersistedContexts();
    ASSERT_EQ(metadata->selectedContext()->id(), "IOS-editable");
    // The model is opened while the editable context is selected, and that is the folder it must
    // keep using after the selection moves.
    FieldEditorModel model(item(), metadata.get());

    metadata->selectContext(live);  // a review check moved the selection meanwhile
    model.setTargetText("Für 2.1.");
    EXPECT_TRUE(model.save());
    EXPECT_EQ(folder().read("de-DE", FieldType::promotionalText), "Für 2.1.");
    EXPECT_EQ(liveFolder.read("de-DE", FieldType::promotionalText), "Live-Text.");

    // Its folder gone, Save fails and keeps the text rather than writing elsewhere.
    fs::remove_all(folder().rootURL());
    model.setTargetText("Noch einmal.");
    EXPECT_FALSE(model.save());
    EXPECT_EQ(model.status(), EditorStatus::error("Could not save: Metadata folder unavailable."));
    EXPECT_EQ(model.targetText(), "Noch einmal.");
    // The failed save must not recreate the removed folder either.
    EXPECT_FALSE(fs::exists(folder().rootURL()));
    EXPECT_EQ(liveFolder.read("de-DE", FieldType::promotionalText), "Live-Text.");
}

TEST_F(FieldEditorModelTest, ARetranslationReplacesTheTextAndLeavesItClean) {
    auto metadata = controller();
    FieldEditorModel model(item(), metadata.get());
    // The first attempt fails: the error's description becomes the status and the target text
    // stays as it was.
    claude->fail(ClaudeError::rateLimited(std::nullopt));
    model.retranslate();
    ASSERT_TRUE(processUntil([&] { return model.status().kind != EditorStatus::Kind::translating; }));
    EXPECT_EQ(model.status(), EditorStatus::error(ClaudeError::rateLimited(std::nullopt).description()));
    EXPECT_EQ(model.targetText(), "Jetzt mit Ordnern.");

    // An unsaved edit does not survive a successful retranslation, which replaces the text and
    // moves the baseline with it.
    model.setTargetText("typed meanwhile");
    claude->reply("Jetzt mit Ordnern!");
    model.retranslate();
    // The status changes inside the call, before the event loop runs, so a second retranslation is
    // blocked straight away.
    EXPECT_EQ(model.status(), EditorStatus::translating());
    EXPECT_FALSE(model.canRetranslate());
    ASSERT_TRUE(processUntil([&] { return model.status().kind != EditorStatus::Kind::translating; }));
    EXPECT_EQ(model.status(), EditorStatus::idle());
    EXPECT_EQ(model.targetText(), "Jetzt mit Ordnern!");
    EXPECT_FALSE(model.isDirty());
    EXPECT_EQ(folder().read("de-DE", FieldType::promotionalText), "Jetzt mit Ordnern!");
}

TEST_F(FieldEditorModelTest, CountsCharactersAsGraphemesAgainstTheFieldsLimit) {
    auto metadata = controller();
    FieldEditorModel model(item(), metadata.get());
    // The thumb and its skin tone are two code points but one grapheme, so 169 + 1 = 170, exactly
    // the limit and still allowed.
    model.setTargetText(std::string(169, 'a') + "👍🏽");
    EXPECT_EQ(model.characterCount(), 170u);
    EXPECT_FALSE(model.isOverLimit());
    // The letter and its combining accent add one grapheme, giving 171 and crossing the limit.
    model.setTargetText(model.targetText() + "e\u0301");
    EXPECT_EQ(model.characterCount(), 171u);
    EXPECT_TRUE(model.isOverLimit());

    // Source and target are the same locale, so there is nothing to translate.
    FieldEditorModel same({"en-US", "en-US", FieldType::promotionalText}, metadata.get());
    EXPECT_FALSE(same.canRetranslate());
    metadata->selectContext(next);
    // A source of nothing but whitespace counts as empty for retranslation.
    folder().write(" \n ", "en-US", FieldType::keywords);
    FieldEditorModel blank(item("de-DE", FieldType::keywords), metadata.get());
    EXPECT_FALSE(blank.canRetranslate());
}

}  // namespace
}  // namespace vantrel::app::testing
