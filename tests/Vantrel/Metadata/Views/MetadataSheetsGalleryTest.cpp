// Renders every state of the metadata sheets in both schemes to PNG files for a person to look at:
// VANTREL_RENDER_DIR (the build folder's "design-renders" under CTest), named <sheet>-<state>-<scheme>.png.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QStyle>

#include "Core/Client/ASCClient.hpp"
#include "Vantrel/Metadata/Views/AddLocaleSheet.hpp"
#include "Vantrel/Metadata/Views/DiffView.hpp"
#include "Vantrel/Metadata/Views/EnglishExpansionSheet.hpp"
#include "Vantrel/Metadata/Views/GlossaryEditor.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/FakeClaudeClient.hpp"
#include "tests/support/FakePushReviewController.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInMetadataWorld.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::FakeClaudeClient;
using vantrel::testing::FakePushReviewController;
using vantrel::testing::InMemorySecretBackend;
using vantrel::testing::ManualTaskPool;
using vantrel::testing::StandInASC;
using vantrel::testing::StandInMetadataWorld;

class MetadataSheetsGalleryTest : public ::testing::Test {
protected:
    void save(const char* name, QWidget& widget, QSize size) {
        testing::saveSchemeRenders(widget, QString::fromLatin1(name), size);
    }

    // Runs queued tasks and events in turn until the condition holds. It tests the condition
    // first, so nothing runs if it is already true. After 2000 rounds it gives up and returns, so
    // a state that is not reached cannot hang the test.
    static void settle(ManualTaskPool& pool, const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            pool.runAll();
            // Spends at most 5 ms per round on events, so control soon returns to the pool and the
            // condition.
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    // As a fixture member it is in place before the test body creates its first widget and lasts
    // until the body's widgets are gone.
    testing::ScopedDesignStyle style_;
};

// One change of each kind: a value where there was none, 104 characters in a field that allows
// 100, a text cleared to nothing, and a plain edit. The markup in the cleared text shows whether
// the sheet prints it literally.
std::vector<PendingChange> sampleChanges() {
    return {
        PendingChange("de-DE", FieldType::name, "", "Notizen", true),
        PendingChange("en-US", FieldType::keywords, "notes,todo", std::string(104, 'k'), false),
        PendingChange("en-US", FieldType::promotionalText, "Now with folders <b>and</b> tags.", "", false),
        PendingChange("en-US", FieldType::subtitle, "Write it down", "Write it all down", false)};
}

PlatformContext sampleContext() {
    PlatformContext context;
    context.versionString = "2.1";
    context.appStoreState = "PREPARE_FOR_SUBMISSION";
    context.versionId = "v1";
    return context;
}

TEST_F(MetadataSheetsGalleryTest, RendersTheReviewInEveryState) {
    FakePushReviewController controller;
    controller.setContext(sampleContext());
    {
        // The inner scope ends this view before the changes arrive, so one view at a time is
        // attached to the controller.
        DiffView view(controller);
        view.model().shown();
        save("diff-empty", view, QSize(880, 540));
    }
    // The changes are set before the view is built, so it starts out with all four rows.
    controller.setPending(sampleChanges());
    DiffView view(controller);
    view.model().shown();
    save("diff-pending", view, QSize(880, 700));
    // The same view follows the controller from here on: first a push at 2 of 4, then a failure
    // whose message contains markup.
    controller.setStatus({OperationStatus::Kind::pushing, 2, 4, "en-US · keywords"});
    save("diff-pushing", view, QSize(880, 540));
    controller.setStatus({OperationStatus::Kind::failed, 0, 0,
                          "Pushed 2 · 1 failed.\nFirst error: <html>Keywords are invalid.</html>"});
    save("diff-failed", view, QSize(880, 540));
}

TEST_F(MetadataSheetsGalleryTest, RendersTheAddLocaleSheet) {
    // The callback is empty because no locale is added in this test.
    AddLocaleSheet list({"ar-SA", "de-DE", "fr-FR", "ja", "zh-Hans"}, {});
    save("add-locale-list", list, QSize(480, 460));
    list.searchField()->setText(QStringLiteral("fr"));
    save("add-locale-search", list, QSize(480, 460));
    AddLocaleSheet none({}, {});
    save("add-locale-none", none, QSize(480, 460));
}

TEST_F(MetadataSheetsGalleryTest, RendersTheGlossaryEditor) {
    GlossaryEditorModel empty;
    GlossaryEditor emptyEditor(empty);
    // The model is loaded after its editor exists, in the same order for all three editors here.
    empty.loadIfNeeded();
    save("glossary-empty", emptyEditor, QSize(640, 0));
    GlossaryEditorModel filled(
        {{"de-DE", {{"invoice", "Rechnung"}, {"Z", "Zett"}}}, {"fr-FR", {{"invoice", "facture"}}}});
    GlossaryEditor filledEditor(filled);
    filled.loadIfNeeded();
    save("glossary-rows", filledEditor, QSize(640, 0));

    // A save that fails (the app went away meanwhile) keeps the rows and shows why.
    vantrel::testing::TemporaryHome home;
    // The database file lies under the temporary home, apart from the user's own data.
    auto store = std::make_shared<CoreStore>(home.home() / "store.sqlite");
    ManagedApp app;
    app.id = "3f0c7c1e-0000-4000-8000-000000000001";
    app.slug = "notes";
    app.displayName = "Notes";
    app.bundleId = "com.example.notes";
    app.glossary = {{"de-DE", {{"invoice", "Rechnung"}}}};
    store->insert(app);
    GlossaryEditorModel stored;
    StoreChanges changes;
    // Ties the model to the app's stored record by its id, so edits in the editor are written to
    // the store.
    GlossaryBinding binding(store, changes, app.id, stored);
    GlossaryEditor storedEditor(stored, &binding);
    stored.loadIfNeeded();
    // The order matters: the rows must be loaded while the app still exists, and the app must be
    // gone before add() tries to save.
    store->deleteApp(app.id);
    stored.setDraftSource("tax");
    stored.setDraftTarget("Steuer");
    stored.add();
    save("glossary-save-failed", storedEditor, QSize(640, 0));
}

TEST_F(MetadataSheetsGalleryTest, RendersTheEnglishExpansionInEveryStep) {
    vantrel::testing::TemporaryHome home;
    vantrel::testing::ScopedEnvironment loopback("VANTREL_ALLOW_LOOPBACK_HTTP", "1");
    StandInASC standIn;
    JSON document = StandInMetadataWorld::appWithLocales(1);
    // The version has en-US and en-GB but no en-AU, while the reply further down also suggests
    // keywords for en-AU.
    document["apps"][0]["versions"][0]["localizations"] =
        JSON::array({{{"id", "vl-us"}, {"locale", "en-US"}}, {{"id", "vl-gb"}, {"locale", "en-GB"}}});
    StandInMetadataWorld world(document);
    world.install(standIn);
    auto secrets = std::make_shared<InMemorySecretBackend>();
    auto claude = std::make_shared<FakeClaudeClient>();
    ManualTaskPool pool;

    EnglishExpansionModel::Services services{.pool = pool};
    // The lambda holds its own share of the fake client, so the client lives as long as the
    // services do.
    services.makeAIStack = [claude] {
        return ASOClaudeStack::Components{claude, "fake-model", nullptr, nullptr};
    };
    services.loadContext = [](std::stop_token) { return AppContext{}; };
    // The secrets go to an in-memory backend, so the test does not touch the user's real keychain.
    services.keychain = KeychainStore(KeychainStore::defaultService, home.dataHome() / "Pondrel", secrets);
    services.clients = [&standIn](ASCAuth auth) -> std::shared_ptr<const ASCClientProtocol> {
        return std::make_shared<ASCClient>(standIn.makeClient(std::move(auth), 0));
    };
    ManagedApp app;
    app.id = "3f0c7c1e-0000-4000-8000-000000000001";
    app.displayName = "Notes";
    app.appStoreId = "100";

    EnglishExpansionSheet sheet(app, std::string("notes,journal,todo list,planner,checklist,reminders,diary"),
                                services);
    auto& model = sheet.model();
    save("expansion-input", sheet, QSize(720, 600));
    // The answer has to be queued before generate(), whose request will consume it.
    claude->reply(R"({"entries":[{"locale":"en-US","keywordsField":"notes,todo,planner,checklist"},
        {"locale":"en-GB","keywordsField":"diary,colour,organiser,journal,to do,memo,jotter,planner,notebook,organise,list"},
        {"locale":"en-AU","keywordsField":"notebook,organiser,memo"}],
        "rationale":"Keep notes and planner everywhere; British spellings go to en-GB and en-AU."})");
    model.generate();
    // The pool has not run yet, so the sheet is still waiting for the answer. The "applying"
    // picture below is taken in the same way.
    save("expansion-generating", sheet, QSize(720, 600));
    settle(pool, [&] { return model.step() == EnglishExpansionModel::Step::review; });
    save("expansion-review", sheet, QSize(720, 900));

    model.applyToASC();  // no key stored
    settle(pool, [&] { return model.applyState().kind == EnglishExpansionModel::ApplyState::Kind::failed; });
    save("expansion-apply-failed", sheet, QSize(720, 900));

    // These three values are what the first attempt lacked. They are stored now, so the second
    // call to applyToASC can get through.
    services.keychain.setString(StandInASC::keyID, KeychainStore::AccountKey::ascKeyID);
    services.keychain.setString(StandInASC::issuerID, KeychainStore::AccountKey::ascIssuerID);
    services.keychain.setString(standIn.privateKeyPEM(), KeychainStore::AccountKey::ascPrivateKeyPEM);
    model.applyToASC();
    save("expansion-applying", sheet, QSize(720, 900));
    settle(pool,
           [&] { return model.applyState().kind == EnglishExpansionModel::ApplyState::Kind::finished; });
    save("expansion-applied", sheet, QSize(720, 900));

    // A reply in plain words instead of the expected JSON brings the model to its failed step.
    claude->reply("Sorry, I can't help with that.");
    model.back();
    model.generate();
    settle(pool, [&] { return model.step() == EnglishExpansionModel::Step::failed; });
    save("expansion-failed", sheet, QSize(720, 600));
}

}  // namespace
}  // namespace vantrel::app
