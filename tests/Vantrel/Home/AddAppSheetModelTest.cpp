/*
 * Drives the add-app sheet's model without widgets: form edits, the lookup of an app by bundle ID,
 * the import of a key file, and the creation of the record, its own key and its folder. The
 * fixture joins a keychain over in-memory secrets, a fake client, a store in a temporary home and
 * a pool that holds its work until told to run. A typical test edits the fields, starts an action,
 * calls deliver() and then checks the model, the store, the keychain or the log. Answers for the
 * fake client are queued before the lookup that consumes them.
 */
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include <QStandardPaths>

#include "Core/Client/ASCAuth.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Files.hpp"
#include "Vantrel/Home/AddAppSheetModel.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/TemporaryHome.hpp"
#include "tests/support/TestKeys.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using vantrel::testing::CapturedLog;
using vantrel::testing::FakeASCClient;
using vantrel::testing::InMemorySecretBackend;
using vantrel::testing::ManualTaskPool;
using vantrel::testing::TemporaryHome;
using State = AddAppSheetModel::LookupState;
using Apps = std::vector<ASCResource<ASCAppAttributes>>;
using Key = KeychainStore::AccountKey;

// The id doubles as the App Store ID the lookup reports. The name may be absent, as the lookup has
// to cope with that too.
ASCResource<ASCAppAttributes> record(std::string id, std::optional<std::string> name) {
    ASCResource<ASCAppAttributes> app{std::move(id), "apps", {}};
    app.attributes.name = std::move(name);
    return app;
}

class AddAppSheetModelTest : public ::testing::Test {
protected:
    // secrets_ is declared before keychain_, and members are built in declaration order, so the
    // backend exists by the time it is passed on here.
    AddAppSheetModelTest() : keychain_(KeychainStore::defaultService, secrets_) {}

    // The models a test makes share the fixture's keychain, client and pool. The client factory
    // captures this, so a model may not outlive the fixture.
    std::unique_ptr<AddAppSheetModel> makeModel() {
        return std::make_unique<AddAppSheetModel>(
            keychain_,
            [this](ASCAuth) -> std::shared_ptr<const ASCClientProtocol> {
                // Counting here lets a test prove that a lookup ended before any client was made.
                // The credentials passed in are ignored.
                ++clientsMade_;
                return client_;
            },
            pool_);
    }
    // These account names carry no app namespace, which makes the key the application-wide one.
    // The PEM is a real key, because a lookup rejects unusable key text before it makes a client.
    void storeGlobalKey() {
        keychain_.setString("GLOBALKEY", Key::ascKeyID);
        keychain_.setString("ISSUER", Key::ascIssuerID);
        keychain_.setString(signingKey_.pkcs8PEM(), Key::ascPrivateKeyPEM);
    }
    // Runs the queued work and sends the deliveries it queued for the GUI thread: all of them, where
    // one turn of the event loop may leave some for the next.
    void deliver() {
        // The pool goes first, since its work posts the results that the next line hands out. One
        // call covers one round: work queued by such a delivery waits for the next deliver().
        pool_.runAll();
        QCoreApplication::sendPostedEvents();
    }
    // Writes to the store directly, past the model's trimming and duplicate check, so a test can
    // plant a bundle ID with odd spaces or capitals. The id comes from the number of apps already
    // stored: the first app ends in 0, the second in 1.
    ManagedApp stored(std::string name, std::string bundle, std::string slug) {
        ManagedApp app;
        app.id = uuidOf(store_->apps().size());
        app.displayName = std::move(name);
        app.bundleId = std::move(bundle);
        app.slug = std::move(slug);
        store_->insertWithFirstLocale(app);
        return app;
    }
    // The text lacks just the last digit of a UUID, so n has to stay between 0 and 9.
    static std::string uuidOf(std::size_t n) {
        return "00000000-0000-4000-8000-00000000000" + std::to_string(n);
    }

    // Comes first because store_ takes its path from it; as it is also destroyed last, the folder
    // outlives the fixture's hold on the store.
    TemporaryHome home_;
    std::shared_ptr<InMemorySecretBackend> secrets_ = std::make_shared<InMemorySecretBackend>();
    KeychainStore keychain_;
    std::shared_ptr<FakeASCClient> client_ = std::make_shared<FakeASCClient>();
    int clientsMade_ = 0;
    ManualTaskPool pool_;
    vantrel::testing::TestSigningKey signingKey_;
    std::shared_ptr<CoreStore> store_ = std::make_shared<CoreStore>(home_.home() / "store.sqlite");
};

// The two results are independent: a form can be ready for creation while the own key is
// incomplete, and the other way round.
struct EnablementCase {
    AddAppSheetModel::Fields fields;
    bool canCreate;
    bool customComplete;
};

class AddAppEnablementTest : public ::testing::TestWithParam<EnablementCase> {};

TEST_P(AddAppEnablementTest, TrimsSpacesAndTabsButNotTheKeyText) {
    TemporaryHome home;
    ManualTaskPool pool;
    // No lookup runs in these cases, so an empty client factory will do.
    AddAppSheetModel model(
        KeychainStore(KeychainStore::defaultService, std::make_shared<InMemorySecretBackend>()), {}, pool);
    model.edit([&](auto& f) { f = GetParam().fields; });
    EXPECT_EQ(model.canCreate(), GetParam().canCreate);
    EXPECT_EQ(model.customCredentialsComplete(), GetParam().customComplete);
}

// The switch for the own key stays at its default here, so the key fields affect only whether the
// credentials are complete, not whether the app can be created.
AddAppSheetModel::Fields fieldsWith(std::string name, std::string bundle, std::string key, std::string issuer,
                                    std::string pem) {
    AddAppSheetModel::Fields f;
    f.displayName = std::move(name);
    f.bundleId = std::move(bundle);
    f.customKeyID = std::move(key);
    f.customIssuerID = std::move(issuer);
    f.customPrivateKeyPEM = std::move(pem);
    return f;
}

// In the second case a name of space and tab is blank, yet a key text of one space counts as
// present. In the third the bundle ID and the issuer are blank once trimmed, so both results are
// false. In the fourth a line feed is not trimmed, so it passes as a name, while the empty key
// text leaves the credentials incomplete.
INSTANTIATE_TEST_SUITE_P(
    Fields, AddAppEnablementTest,
    ::testing::Values(EnablementCase{fieldsWith("Lumen", "com.x.lumen", "K", "I", "P"), true, true},
                      EnablementCase{fieldsWith(" \t", "com.x.lumen", "K", "I", " "), false, true},
                      EnablementCase{fieldsWith("Lumen", "\t", " K ", "\t", "P"), false, false},
                      EnablementCase{fieldsWith("\n", "com.x", "K", "I", ""), true, false}));

TEST_F(AddAppSheetModelTest, DefaultFolderFollowsTheNameAndFallsBackToUntitled) {
    auto model = makeModel();
    const fs::path documents =
        fs::path(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString());
    model->edit([](auto& f) { f.displayName = "Lumen Notes"; });
    EXPECT_EQ(model->defaultFolderURL(), documents / "Pondrel" / "lumen-notes");
    // Punctuation and spaces leave nothing to build a folder name from, so the fixed name steps
    // in; without it the path would end at the parent folder.
    model->edit([](auto& f) { f.displayName = " !?, "; });
    EXPECT_EQ(model->defaultFolderURL(), documents / "Pondrel" / "untitled");
}

TEST_F(AddAppSheetModelTest, LookupWithoutAKeyOrBundleID) {
    auto model = makeModel();
    model->lookUpAppStoreID();
    EXPECT_EQ(model->lookupStatus().state, State::idle);  // blank bundle ID: nothing happens

    // With a bundle ID but no stored key the lookup gets one step further and says that it is not
    // configured.
    model->edit([](auto& f) { f.bundleId = " com.x.lumen "; });
    model->lookUpAppStoreID();
    EXPECT_EQ(model->lookupStatus().state, State::unconfigured);

    // An own key without its text is no key, even with an application-wide one stored.
    storeGlobalKey();
    model->edit([](auto& f) {
        f.useCustomCredentials = true;
        f.customKeyID = "K";
        f.customIssuerID = "I";
    });
    model->lookUpAppStoreID();
    EXPECT_EQ(model->lookupStatus().state, State::unconfigured);
    // None of the three lookups got as far as making a client.
    EXPECT_EQ(clientsMade_, 0);
}

TEST_F(AddAppSheetModelTest, LookupUsesTheGlobalKeyWhenOwnKeyIsOffAndFillsOnlyAnEmptyID) {
    storeGlobalKey();
    auto model = makeModel();
    model->edit([](auto& f) {
        // The tab and the space may not reach the request: the filter checked below is the bare
        // "com.x.lumen". The key ID typed next has no effect while the own key is switched off.
        f.bundleId = "\tcom.x.lumen ";
        f.customKeyID = "IGNORED";
    });
    client_->enqueueAnswer("getApps", Apps{record("1500", "Lumen")});
    model->lookUpAppStoreID();
    // The state changes during the call itself, before the pool has run anything, so the sheet can
    // show progress at once.
    EXPECT_EQ(model->lookupStatus().state, State::looking);
    deliver();
    EXPECT_EQ(model->lookupStatus(), (AddAppSheetModel::LookupStatus{State::found, "1500", "Lumen", {}}));
    // The field was empty, so the found ID goes into it.
    EXPECT_EQ(model->fields().appStoreId, "1500");
    ASSERT_EQ(client_->callCount("getApps"), 1u);
    EXPECT_EQ(client_->calls("getApps")[0].arguments["filterBundleId"].get<std::string>(), "com.x.lumen");

    // A single space is enough to count as typed: the test for an empty field looks at the raw
    // text, not the trimmed one. The status still reports 1600 while the field keeps its space.
    model->edit([](auto& f) { f.appStoreId = " "; });  // typed by the user: stays
    client_->enqueueAnswer("getApps", Apps{record("1600", std::nullopt)});
    model->lookUpAppStoreID();
    deliver();
    EXPECT_EQ(model->lookupStatus(),
              (AddAppSheetModel::LookupStatus{State::found, "1600", std::nullopt, {}}));
    EXPECT_EQ(model->fields().appStoreId, " ");

    // An empty list is a valid answer, so it ends as not found; the failed request further down
    // ends as failed and carries a message.
    client_->enqueueAnswer("getApps", Apps{});
    model->lookUpAppStoreID();
    deliver();
    EXPECT_EQ(model->lookupStatus().state, State::notFound);

    client_->enqueueFailure("getApps", ASCError::httpStatus(500, std::nullopt));
    model->lookUpAppStoreID();
    deliver();
    EXPECT_EQ(model->lookupStatus().state, State::failed);
    EXPECT_FALSE(model->lookupStatus().message.empty());
}

TEST_F(AddAppSheetModelTest, AFoundAppGivesItsPrimaryLocaleAsTheSourceLocale) {
    storeGlobalKey();
    auto model = makeModel();
    model->edit([](auto& f) {
        f.displayName = "Brolly";
        f.bundleId = "com.x.brolly";
    });
    // The locale reaches the form first and the created record from there.
    auto found = record("1700", "Brolly");
    found.attributes.primaryLocale = "en-GB";
    client_->enqueueAnswer("getApps", Apps{found});
    model->lookUpAppStoreID();
    deliver();
    EXPECT_EQ(model->fields().sourceLocale, "en-GB");
    EXPECT_EQ(model->create(store_).sourceLocale, "en-GB");

    // The App Store ID typed is another app's: the found one says nothing of it.
    auto other = makeModel();
    // 42 differs from the found 1700, so the source locale stays at its default, en-US.
    other->edit([](auto& f) {
        f.bundleId = "com.x.other";
        f.appStoreId = "42";
    });
    client_->enqueueAnswer("getApps", Apps{found});
    other->lookUpAppStoreID();
    deliver();
    EXPECT_EQ(other->fields().sourceLocale, "en-US");
}

TEST_F(AddAppSheetModelTest, AnUnusableOwnKeyFailsWithoutAsking) {
    CapturedLog log("AddApp");
    auto model = makeModel();
    // All three parts of the key are filled in, so this is not the unconfigured case: the key text
    // itself cannot be used.
    model->edit([](auto& f) {
        f.bundleId = "com.x.lumen";
        f.useCustomCredentials = true;
        f.customKeyID = "K";
        f.customIssuerID = "I";
        f.customPrivateKeyPEM = "-----BEGIN SECRET-----";
    });
    model->lookUpAppStoreID();
    // Checked without deliver(): the failure is known before any work is queued.
    EXPECT_EQ(model->lookupStatus().state, State::failed);
    EXPECT_EQ(clientsMade_, 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("ASC lookup failed: "));
    // The log may give the reason but never the key text.
    EXPECT_EQ(log.lines()[0].find("SECRET"), std::string::npos);
}

TEST_F(AddAppSheetModelTest, OnlyTheLatestLookupDecides) {
    storeGlobalKey();
    auto model = makeModel();
    model->edit([](auto& f) { f.bundleId = "com.x.old"; });
    client_->enqueueAnswer("getApps", Apps{record("1", "Old")});
    model->lookUpAppStoreID();
    // Taken between the two lookups to show that the first is still waiting when the second
    // starts.
    auto oldLookup = pool_.queued();
    model->edit([](auto& f) { f.bundleId = "com.x.new"; });
    // The fake hands out its answers in order: the old lookup gets the app "Old", the new one an
    // empty list. If the old answer were not dropped, the App Store ID would end up as "1".
    client_->enqueueAnswer("getApps", Apps{});
    model->lookUpAppStoreID();
    ASSERT_EQ(oldLookup, 1u);
    deliver();  // the old answer arrives first, is dropped, the new one decides
    EXPECT_EQ(model->lookupStatus().state, State::notFound);
    EXPECT_EQ(model->fields().appStoreId, "");
}

TEST_F(AddAppSheetModelTest, ImportsAUsableKeyFileAndRefusesOthersWithTheReason) {
    CapturedLog log("AddApp");
    auto model = makeModel();
    // Everything but the key text is filled in, so canSubmit() below depends on the import alone.
    model->edit([](auto& f) {
        f.displayName = "Lumen";
        f.bundleId = "com.x.lumen";
        f.useCustomCredentials = true;
        f.customKeyID = "K";
        f.customIssuerID = "I";
    });
    // An RSA key and a text file named like a key: the Settings form refuses both, so must the sheet,
    // or the app is created with a key every request of it fails on.
    const fs::path rsa = home_.home() / "AuthKey_RSA.p8";
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the import reads it.
    std::ofstream(rsa) << vantrel::testing::rsaPrivateKeyPEM();
    const fs::path notes = home_.home() / "AuthKey_NOTES.p8";
    std::ofstream(notes) << "PEM TEXT";
    // Both names end in .p8, so the refusal has to come from the content. Each file brings its own
    // reason, and neither leaves a key or a file name in the form.
    for (const auto& [file, reason] : {std::pair{rsa, std::string("the key is not an elliptic-curve key")},
                                       std::pair{notes, std::string("no PEM private key could be read")}}) {
        model->importPrivateKey(file);
        EXPECT_TRUE(model->fields().customPrivateKeyPEM.empty()) << file;
        EXPECT_TRUE(model->fields().customPrivateKeyFileName.empty());
        EXPECT_TRUE(model->fields().customPrivateKeyProblem.starts_with("Could not read .p8 file: "));
        EXPECT_NE(model->fields().customPrivateKeyProblem.find(reason), std::string::npos)
            << model->fields().customPrivateKeyProblem;
        EXPECT_FALSE(model->canSubmit());
    }

    const fs::path key = home_.home() / "AuthKey_ABC.p8";
    std::ofstream(key) << signingKey_.pkcs8PEM();
    model->importPrivateKey(key);
    EXPECT_EQ(model->fields().customPrivateKeyPEM, signingKey_.pkcs8PEM());
    EXPECT_EQ(model->fields().customPrivateKeyFileName, "AuthKey_ABC.p8");
    // A successful import also clears the problem the refused files left behind.
    EXPECT_TRUE(model->fields().customPrivateKeyProblem.empty());
    EXPECT_TRUE(model->canSubmit());

    const fs::path binary = home_.home() / "other.p8";
    // The byte 0xFF cannot occur in UTF-8, so this file fails before it is looked at as a key.
    std::ofstream(binary) << "\xff\xfe";
    model->importPrivateKey(binary);
    EXPECT_EQ(model->fields().customPrivateKeyProblem, "Could not read .p8 file: the file is not UTF-8 text");
    model->importPrivateKey(home_.home() / "missing.p8");
    // A failed import after a good one reports its problem but keeps the key and the file name
    // loaded earlier.
    EXPECT_EQ(model->fields().customPrivateKeyFileName, "AuthKey_ABC.p8");
    // One line for each refusal: RSA, text, binary and missing file. The successful import logs
    // nothing.
    EXPECT_EQ(log.lines().size(), 4u);

    // Neither a FIFO named like a key (opening it would wait for a writer) nor a file larger than any
    // key is read.
    const fs::path fifo = home_.home() / "AuthKey_FIFO.p8";
    // An assertion, because without the FIFO the import would be refused for a missing file and
    // the test would prove nothing about pipes.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    model->importPrivateKey(fifo);
    const fs::path large = home_.home() / "AuthKey_LARGE.p8";
    // One byte over the limit, the smallest size that has to be refused.
    std::ofstream(large) << std::string(ASCAuth::keyFileLimit + 1, 'k');
    model->importPrivateKey(large);
    EXPECT_EQ(model->fields().customPrivateKeyPEM, signingKey_.pkcs8PEM());
    EXPECT_EQ(model->fields().customPrivateKeyFileName, "AuthKey_ABC.p8");
    // The four earlier refusals and these two.
    EXPECT_EQ(log.lines().size(), 6u);
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find("MII"), std::string::npos) << "no key text in the log";
}

struct DuplicateCase {
    std::string bundle;
    bool duplicate;
};

// The fixture already derives from the test base class, so only the parameter interface is added
// to it.
class AddAppDuplicateTest : public AddAppSheetModelTest,
                            public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(AddAppDuplicateTest, BundleIDsCompareIgnoringCaseAndSurroundingSpaces) {
    // The stored bundle ID has a leading space and a capital X, so the match needs both sides
    // normalised, not just the typed one.
    const auto existing = stored("Lumen", " com.X.Lumen", "lumen");
    auto model = makeModel();
    model->edit([&](auto& f) {
        f.displayName = "Another";
        f.bundleId = GetParam().bundle;
    });
    if (!GetParam().duplicate) {
        EXPECT_NO_THROW(model->create(store_));
        return;
    }
    // Caught by hand, not with EXPECT_THROW, because the fields and the text of the error are
    // checked as well.
    try {
        model->create(store_);
        FAIL() << "no duplicate reported";
    } catch (const AddAppSheetModel::DuplicateAppError& error) {
        EXPECT_EQ(error.existingID, existing.id);
        // The error quotes the stored spelling with its leading space, not what was typed.
        EXPECT_EQ(error.bundleId, " com.X.Lumen");
        EXPECT_EQ(
            std::string(error.what()),
            "\"Lumen\" ( com.X.Lumen) is already in your workspace. Adding it again would create a second "
            "copy sharing the same metadata folder.");
    }
    EXPECT_EQ(store_->apps().size(), 1u);
}

// The second value becomes com.x.lumen once trimmed and lowered, the same as the stored one. The
// third merely begins with it, so it has to count as a different app.
INSTANTIATE_TEST_SUITE_P(Bundles, AddAppDuplicateTest,
                         ::testing::Values(DuplicateCase{"com.x.lumen", true},
                                           DuplicateCase{"\tCOM.X.LUMEN  ", true},
                                           DuplicateCase{"com.x.lumen2", false}));

TEST_F(AddAppSheetModelTest, CreatesTheRecordWithAUniqueSlugAndSetsUpItsFolder) {
    // With "lumen" and "lumen-2" taken, the first free slug for a third app of that name is
    // "lumen-3".
    stored("Lumen", "com.x.a", "lumen");
    stored("Lumen", "com.x.b", "lumen-2");
    auto model = makeModel();
    model->edit([](auto& f) {
        f.displayName = " Lumen ";
        f.bundleId = " com.x.c\t";
        f.appStoreId = " 42 ";
    });
    const ManagedApp app = model->create(store_);
    EXPECT_EQ(app.slug, "lumen-3");
    // Read back from the store, so the trimmed values are known to be saved and not just returned.
    const auto saved = store_->app(app.id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->displayName, "Lumen");
    EXPECT_EQ(saved->bundleId, "com.x.c");
    EXPECT_EQ(saved->appStoreId, "42");
    EXPECT_EQ(saved->sourceLocale, "en-US");
    // The record arrives with one locale, its source locale.
    ASSERT_EQ(store_->locales(app.id).size(), 1u);
    EXPECT_EQ(store_->locales(app.id)[0].code, "en-US");
    EXPECT_TRUE(secrets_->items().empty());  // no own key unless asked for

    // create() has returned the record by now, but the folder and its bookmark are made by queued
    // work and do not exist until this runs.
    deliver();
    // The default folder is named after the display name alone, so the test takes its parent and
    // adds the slug actually given, which keeps apps of the same name in separate folders.
    const fs::path folder = model->defaultFolderURL().parent_path() / "lumen-3";
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));  // the pulls fill their own sub-folders
    EXPECT_FALSE(store_->app(app.id)->metadataFolderBookmark.empty());
}

TEST_F(AddAppSheetModelTest, SavesTheOwnKeyBeforeTheRecordAndCreatesNothingWhenThatFails) {
    auto model = makeModel();
    model->edit([&](auto& f) {
        f.displayName = "Lumen";
        f.bundleId = "com.x.lumen";
        f.useCustomCredentials = true;
        f.customKeyID = " K ";
        f.customIssuerID = "I";
        f.customPrivateKeyPEM = "PEM";
        // Blank once trimmed, so no vendor number may be stored for the app.
        f.customVendorNumber = "  ";
    });
    // With the backend refusing secrets the key cannot be saved, so create() throws before it adds
    // a record or queues the folder work.
    secrets_->setAvailable(false);
    EXPECT_ANY_THROW(model->create(store_));
    EXPECT_TRUE(store_->apps().empty());
    EXPECT_EQ(pool_.queued(), 0u);

    // The same model and form work on a second try, so the failure left nothing that blocks it.
    secrets_->setAvailable(true);
    const ManagedApp app = model->create(store_);
    // An app's own key is filed under a namespace made from its id, apart from the
    // application-wide one.
    const std::string nameSpace = "app-" + app.id;
    EXPECT_EQ(keychain_.getString(KeychainStore::accountName(Key::ascKeyID, nameSpace)), "K");
    EXPECT_EQ(keychain_.getString(KeychainStore::accountName(Key::ascPrivateKeyPEM, nameSpace)), "PEM");
    EXPECT_FALSE(keychain_.getString(KeychainStore::accountName(Key::ascVendorNumber, nameSpace)));
}

TEST_F(AddAppSheetModelTest, TheBookmarkOfADeletedAppIsSkipped) {
    CapturedLog log("AddApp.bg");
    auto model = makeModel();
    model->edit([](auto& f) {
        f.displayName = "Lumen";
        f.bundleId = "com.x.lumen";
    });
    const ManagedApp app = model->create(store_);
    // Deletes the app while its folder work is still queued. When that work runs it finds no
    // record, and it has to log this and stop, not bring the app back.
    store_->deleteApp(app.id);
    deliver();
    EXPECT_TRUE(store_->apps().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0],
              "Bookmark write skipped — app " + app.id + " gone (user deleted before background finished).");
}

TEST_F(AddAppSheetModelTest, CreatingWithAnOwnKeyShowsEachStepAndEndsWithTheApp) {
    auto model = makeModel();
    model->edit([&](auto& f) {
        f.displayName = "Lumen";
        f.bundleId = "com.x.lumen";
        f.useCustomCredentials = true;
        f.customKeyID = "K";
        f.customIssuerID = "I";
        f.customPrivateKeyPEM = "PEM";
    });
    std::vector<std::string> steps;
    std::vector<std::string> created;
    QObject::connect(model.get(), &AddAppSheetModel::creatingChanged,
                     [&] { steps.push_back(model->isCreating() ? model->creationStep() : "done"); });
    QObject::connect(model.get(), &AddAppSheetModel::created,
                     [&](const ManagedApp& app) { created.push_back(app.id); });
    model->startCreate(store_);
    EXPECT_TRUE(model->isCreating());
    EXPECT_TRUE(store_->apps().empty());  // the key is saved first, on a worker
    // The second call neither queues work nor throws: the count stays at one.
    model->startCreate(store_);           // ignored while creating
    EXPECT_EQ(pool_.queued(), 1u);
    // The first round saves the key on the pool; its delivery then adds the record and queues the
    // folder work, which is why a second round is needed.
    deliver();  // the key and the record
    EXPECT_EQ(store_->apps().size(), 1u);
    deliver();  // the folder
    // Announced once, and only after the folder is done, so a listener gets an app that already
    // has its bookmark.
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(steps, (std::vector<std::string>{"Saving the API key\u2026",
                                               "Creating the metadata folder\u2026", "done"}));
    const auto app = store_->app(created[0]);
    ASSERT_TRUE(app);
    EXPECT_FALSE(app->metadataFolderBookmark.empty());
    EXPECT_EQ(keychain_.getString(KeychainStore::accountName(Key::ascKeyID, "app-" + app->id)), "K");
}

TEST_F(AddAppSheetModelTest, StartCreateRefusesAFormThatCannotBeSubmitted) {
    // The lambdas all have different types, so std::function is what lets them share one array.
    const std::function<void(AddAppSheetModel::Fields&)> forms[] = {
        [](auto&) {},  // untouched
        [](auto& f) {
            f.displayName = " ";
            f.bundleId = "com.x.lumen";
        },
        [](auto& f) {
            f.displayName = "Lumen";
            f.bundleId = "com.x.lumen";
            f.useCustomCredentials = true;  // no key loaded
            f.customKeyID = "K";
            f.customIssuerID = "I";
        },
    };
    for (const auto& form : forms) {
        auto model = makeModel();
        model->edit(form);
        EXPECT_FALSE(model->canSubmit());
        // The model itself has to refuse, whatever the sheet's button allows. It does so quietly,
        // without an exception.
        model->startCreate(store_);
        EXPECT_FALSE(model->isCreating());
        // Runs anything that might have been queued after all, so the empty store below is real
        // proof.
        deliver();
        EXPECT_TRUE(store_->apps().empty());
    }
}

TEST_F(AddAppSheetModelTest, AFailedKeySaveWhileCreatingIsReportedAndCreatesNothing) {
    auto model = makeModel();
    model->edit([&](auto& f) {
        f.displayName = "Lumen";
        f.bundleId = "com.x.lumen";
        f.useCustomCredentials = true;
        f.customKeyID = "K";
        f.customIssuerID = "I";
        f.customPrivateKeyPEM = "PEM";
    });
    secrets_->setAvailable(false);
    // The key is saved on a worker, so its failure cannot be thrown at the caller of startCreate()
    // as create() does; it comes as a signal, after deliver().
    QString failure;
    QObject::connect(model.get(), &AddAppSheetModel::createFailed,
                     [&](const QString& text) { failure = text; });
    model->startCreate(store_);
    deliver();
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_FALSE(model->isCreating());
    EXPECT_TRUE(store_->apps().empty());
    EXPECT_TRUE(secrets_->items().empty());
    // The Key ID and Issuer ID written before the keyring refused the private key are gone too.
    const std::string file = files::readFileIfExists(keychain_.fileURL()).value_or("");
    EXPECT_EQ(file.find("app-"), std::string::npos) << file;

    // The bundle ID matches the form's once spaces and case are set aside. The duplicate check
    // runs inside the call, before any key is saved, so this error does reach the caller directly,
    // even though the backend is still unavailable.
    stored("Lumen", "COM.X.LUMEN ", "lumen");
    EXPECT_THROW(model->startCreate(store_), AddAppSheetModel::DuplicateAppError);
    EXPECT_FALSE(model->isCreating());
}

}  // namespace
}  // namespace vantrel::app
