// The App Store Connect key form against the loopback App Store Connect, which checks every token.
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "Core/Client/ASCAuth.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Vantrel/Settings/ASCSettingsViewModel.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/TemporaryHome.hpp"
#include "tests/support/ThreadRecordingSecretBackend.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::CapturedLog;
using vantrel::testing::InMemorySecretBackend;
using vantrel::testing::ManualTaskPool;
using vantrel::testing::ScopedEnvironment;
using vantrel::testing::StandInASC;
using vantrel::testing::TemporaryHome;
using vantrel::testing::ThreadRecordingSecretBackend;
using Key = KeychainStore::AccountKey;
using Kind = ASCSettingsViewModel::ValidationStatus::Kind;

// ---- Hints and file names -------------------------------------------------------------------------

struct HintCase {
    QString input;
    // No value means "no hint" in the two hint tests and "no key ID found" in the file name test.
    std::optional<QString> expected;
};

// The cases compare whole strings, so these four texts must follow the view model's wording to the
// letter.
const QString keyShape = QStringLiteral("Key IDs are 10 letters and digits, like 2X9AB7C4DE.");
const QString looksLikeIssuer =
    QStringLiteral("That looks like the Issuer ID. The Key ID is the 10-character code in the key's row.");
const QString issuerShape = QStringLiteral("Issuer IDs look like 57246542-96fe-1a63-e053-0824d011072a.");
const QString looksLikeKey =
    QStringLiteral("That looks like the Key ID. The Issuer ID is the long one above the table of keys.");

class KeyIDHintTest : public ::testing::TestWithParam<HintCase> {};

// Surrounding whitespace is ignored and lower case is accepted, so pasted text with a trailing
// newline gets no hint.
TEST_P(KeyIDHintTest, NamesTheShapeOfTheKeyID) {
    EXPECT_EQ(ASCSettingsViewModel::keyIDHintFor(GetParam().input), GetParam().expected);
}

// The two hyphenated inputs mark the border: the 36-character one is taken for an issuer ID, while
// the one of exactly 20 characters gets the general message about the shape.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyIDHintTest,
    ::testing::Values(HintCase{"", std::nullopt}, HintCase{"   ", std::nullopt},
                      HintCase{"2X9AB7C4DE", std::nullopt}, HintCase{" 2X9AB7C4DE\n", std::nullopt},
                      HintCase{"2x9ab7c4de", std::nullopt},
                      HintCase{QString::fromUtf8("ÄÖÜ9AB7C4D"), std::nullopt},  // letters beyond ASCII
                      HintCase{"2X9AB7C4D", keyShape},                          // nine characters
                      HintCase{"2X9AB-C4DE", keyShape},                         // ten, one a hyphen
                      HintCase{"57246542-96fe-1a63-e053-0824d011072a", looksLikeIssuer},
                      HintCase{"12345678-1234-567890", keyShape}));  // hyphenated, exactly 20

class IssuerIDHintTest : public ::testing::TestWithParam<HintCase> {};

TEST_P(IssuerIDHintTest, NamesTheShapeOfTheIssuerID) {
    EXPECT_EQ(ASCSettingsViewModel::issuerIDHintFor(GetParam().input), GetParam().expected);
}

// Hyphens are required and case is not: the same 32 digits without hyphens get the shape hint. In
// the last case a single final "g", which is no hexadecimal digit, is enough to fail.
INSTANTIATE_TEST_SUITE_P(Cases, IssuerIDHintTest,
                         ::testing::Values(HintCase{"", std::nullopt}, HintCase{" \t", std::nullopt},
                                           HintCase{"57246542-96fe-1a63-e053-0824d011072a", std::nullopt},
                                           HintCase{"57246542-96FE-1A63-E053-0824D011072A", std::nullopt},
                                           HintCase{"2X9AB7C4DE", looksLikeKey},
                                           HintCase{"5724654296fe1a63e0530824d011072a", issuerShape},
                                           HintCase{"57246542-96fe-1a63-e053-0824d011072g", issuerShape}));

class KeyFileNameTest : public ::testing::TestWithParam<HintCase> {};

TEST_P(KeyFileNameTest, TakesTheKeyIDFromAppleFileNames) {
    EXPECT_EQ(ASCSettingsViewModel::keyIDFromFileName(GetParam().input), GetParam().expected);
}

// The prefix is case-sensitive and the ID must have exactly ten characters, so 3 and 11 give
// nothing. What follows the ID may vary: the " (1)" of a repeated download is accepted, and so is
// a missing extension.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFileNameTest,
    ::testing::Values(HintCase{"AuthKey_2X9AB7C4DE.p8", QStringLiteral("2X9AB7C4DE")},
                      HintCase{"AuthKey_2X9AB7C4DE (1).p8", QStringLiteral("2X9AB7C4DE")},
                      HintCase{"AuthKey_2X9AB7C4DE", QStringLiteral("2X9AB7C4DE")},
                      HintCase{"authkey_2X9AB7C4DE.p8", std::nullopt},
                      HintCase{"AuthKey_ABC.p8", std::nullopt},
                      HintCase{"AuthKey_2X9AB7C4DEF.p8", std::nullopt}, HintCase{"key.p8", std::nullopt}));

// ---- The form against the stand-in ------------------------------------------------------------------

class ASCSettingsViewModelTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so `secrets_` has to stay above `keychain_` or
    // the keychain would take an unbuilt pointer.
    ASCSettingsViewModelTest() : keychain_(KeychainStore::defaultService, secrets_) {}

    // The pool is the caller's choice: `pool_` runs tasks when the test says so, the shared worker
    // pool runs them on real threads. The result points into the fixture, so a model must not
    // outlive it.
    ASCSettingsViewModel::Dependencies dependencies(TaskPool& pool) {
        return {.keychain = keychain_,
                .userDefaults = &settings_,
                .clients = defaultASCClientFactory(CurlHTTPClient::shared(), server_.baseURL()),
                .baseURL = server_.baseURL(),
                .pool = pool,
                .changes = &changes_};
    }
    // A model whose read of the stored key has arrived.
    std::unique_ptr<ASCSettingsViewModel> makeModel() {
        // The constructor already queues the read of the stored key, so the model is still loading
        // until the next line has run.
        auto model = std::make_unique<ASCSettingsViewModel>(dependencies(pool_));
        finishReads();
        return model;
    }
    // Runs the reads (and checks) waiting on the manual pool and delivers their results.
    void finishReads() {
        // Running a task does not yet change the model: its result travels as an event, so both
        // steps are needed, in this order.
        pool_.runAll();
        QCoreApplication::processEvents();
    }
    // The stand-in's key in the form, as a user would enter it.
    void enterStandInKey(ASCSettingsViewModel& model,
                         const QString& fileName = QStringLiteral("AuthKey_STANDIN42K.p8")) {
        const QString path = folder_.filePath(fileName);
        // The stream is a temporary, closed at the end of the statement, so the import below finds
        // the complete file.
        std::ofstream(path.toStdString()) << server_.privateKeyPEM();
        model.importPrivateKey(path);
        // Set after the import, which can fill this field from the file name; in the other order
        // the typed ID could be replaced.
        model.setKeyID(QString::fromLatin1(StandInASC::keyID));
        model.setIssuerID(QString::fromLatin1(StandInASC::issuerID));
    }
    void storeOldKey() {
        keychain_.setString("OLDKEY0001", Key::ascKeyID);
        keychain_.setString("old-team-issuer", Key::ascIssuerID);
        keychain_.setString(oldPEM_, Key::ascPrivateKeyPEM);
        keychain_.setString("85012345", Key::ascVendorNumber);
    }
    // A missing entry and an empty one look alike here; tests that need to prove absence call
    // getString themselves.
    std::string stored(const char* account) const { return keychain_.getString(account).value_or(""); }
    // Suits models built on `pool_`, where the whole check runs inside this call. On the worker
    // pool the result comes in its own time and has to be awaited with processUntil.
    void check(ASCSettingsViewModel& model) {
        model.validateAndSave();
        pool_.runAll();
        QCoreApplication::processEvents();
    }
    // A check of the stand-in's key whose answer comes `delay` later, cancelled at once.
    std::unique_ptr<ASCSettingsViewModel> cancelledDuringTheRequest(std::chrono::milliseconds delay) {
        vantrel::testing::ScriptedAnswer slow;
        slow.body = server_.fixture("apps.json");
        slow.delay = delay;
        server_.serve("GET", "/v1/apps", slow);
        // Real workers are needed here: on the manual pool the delayed request would run inside
        // runAll, leaving no moment at which to cancel it.
        auto model = std::make_unique<ASCSettingsViewModel>(dependencies(WorkerPool::shared()));
        // A check asked for while the stored key is still being read is ignored, so the read has
        // to finish first.
        EXPECT_TRUE(testing::processUntil([&] { return !model->isLoading(); }));
        enterStandInKey(*model);
        model->validateAndSave();
        model->cancelValidation();
        return model;
    }
    void TearDown() override { EXPECT_EQ(server_.tokenFaults(), std::vector<std::string>{}); }

    // Declared first so that the temporary home is in place before the keychain and settings are
    // built, and goes after they are gone.
    TemporaryHome home_;
    QTemporaryDir folder_;
    ScopedEnvironment loopback_{"VANTREL_ALLOW_LOOPBACK_HTTP", std::string("1")};
    std::shared_ptr<InMemorySecretBackend> secrets_ = std::make_shared<InMemorySecretBackend>();
    KeychainStore keychain_;
    AppSettings settings_{folder_.filePath("settings.ini")};
    StandInASC server_;
    ManualTaskPool pool_;
    StoreChanges changes_;
    std::string oldPEM_ = vantrel::testing::TestSigningKey().pkcs8PEM();
};

TEST_F(ASCSettingsViewModelTest, AKeyAppStoreConnectAcceptsIsStoredWithItsSampleApp) {
    server_.serveFixture("GET", "/v1/apps", "apps.json");
    auto model = makeModel();
    enterStandInKey(*model);
    // Replaces the clean ID with a padded one, to show that the trimmed value is what gets
    // checked, stored and shown.
    model->setKeyID(QStringLiteral(" STANDIN42K\n"));
    // Created after the initial read, so the count below belongs to the check alone.
    QSignalSpy posted(&changes_, &StoreChanges::credentialsChanged);
    check(*model);

    EXPECT_EQ(model->status(),
              ASCSettingsViewModel::ValidationStatus::valid(QStringLiteral("com.example.tidepool")));
    EXPECT_EQ(model->keyID(), QStringLiteral("STANDIN42K"));  // trimmed in the field too
    EXPECT_EQ(stored(Key::ascKeyID), "STANDIN42K");
    EXPECT_EQ(stored(Key::ascIssuerID), StandInASC::issuerID);
    EXPECT_EQ(stored(Key::ascPrivateKeyPEM), server_.privateKeyPEM());
    EXPECT_EQ(settings_.stringValue(ASCSettingsViewModel::fileNameKey),
              QStringLiteral("AuthKey_STANDIN42K.p8"));
    EXPECT_TRUE(model->hasSavedKey());
    EXPECT_FALSE(model->hasUnsavedChanges());
    // Several entries are written but listeners hear of it once, for the save as a whole.
    EXPECT_EQ(posted.count(), 1);
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u);
    // One app is enough to prove the key and to supply the sample shown with the result, so the
    // request asks for no more.
    EXPECT_EQ(requests[0].query, "limit=1");
    // The private key is in the keyring, not in the file.
    std::ifstream file(keychain_.fileURL());
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents.find("PRIVATE"), std::string::npos);
}

TEST_F(ASCSettingsViewModelTest, ATeamWithoutAppsVerifiesAndUnchangedValuesPostNothing) {
    // An accepted request with an empty list still proves the key; there is just no bundle ID to
    // show, hence the valid status without a value below.
    server_.serveDocument("GET", "/v1/apps", JSON::parse(R"({"data": [], "links": {"self": "x"}})"));
    auto model = makeModel();
    enterStandInKey(*model);
    check(*model);
    EXPECT_EQ(model->status(), ASCSettingsViewModel::ValidationStatus::valid(std::nullopt));

    // Created after the first check, whose save did announce a change.
    QSignalSpy posted(&changes_, &StoreChanges::credentialsChanged);
    check(*model);  // the saved key tested again
    EXPECT_EQ(model->status().kind, Kind::valid);
    EXPECT_EQ(posted.count(), 0);
    // The second check asked the server again: unchanged values skip the announcement, not the
    // test of the key.
    EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(ASCSettingsViewModelTest, ARefusedKeyTellsWhichStoredKeyStaysInUse) {
    server_.serveDocument("GET", "/v1/apps", JSON::parse(R"({"data": []})"));
    // First set-up: the bare description.
    {
        server_.enqueue("GET", "/v1/apps", StandInASC::errorDocument(401, "NOT_AUTHORIZED", "bad key"));
        auto model = makeModel();
        enterStandInKey(*model);
        CapturedLog log("ASCSettings");
        check(*model);
        ASSERT_EQ(model->status().kind, Kind::invalid);
        // The client's own description of the refusal, unchanged.
        EXPECT_TRUE(model->status().message.contains(QStringLiteral("NOT_AUTHORIZED")));
        // With nothing stored before, there is no key to fall back on, so the sentence about it is
        // left out.
        EXPECT_FALSE(model->status().message.contains(QStringLiteral("Nothing was changed")));
        EXPECT_EQ(stored(Key::ascKeyID), "");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], "Validation failed: " + model->status().message.toStdString());
        // The key text was part of the refused form, so the log line is checked for it as well.
        EXPECT_EQ(log.lines()[0].find("PRIVATE KEY"), std::string::npos);
    }
    // A different key while one is stored: the stored one is named and stays.
    storeOldKey();
    server_.enqueue("GET", "/v1/apps", StandInASC::errorDocument(401, "NOT_AUTHORIZED", "bad key"));
    auto model = makeModel();
    // Empties the form but not the store, which is how a user begins to replace a working key.
    model->clearForNewKey();
    enterStandInKey(*model);
    check(*model);
    ASSERT_EQ(model->status().kind, Kind::invalid);
    // Compares the end of the message because the client's description of the refusal comes first.
    EXPECT_TRUE(model->status().message.endsWith(
        QStringLiteral(" Nothing was changed — Vantrel is still using key OLDKEY0001.")));
    EXPECT_EQ(stored(Key::ascKeyID), "OLDKEY0001");
    EXPECT_EQ(stored(Key::ascPrivateKeyPEM), oldPEM_);
    EXPECT_EQ(model->savedKeyID(), QStringLiteral("OLDKEY0001"));
}

TEST_F(ASCSettingsViewModelTest, AKeyOfAnotherTeamRemovesTheOldVendorNumber) {
    server_.serveFixture("GET", "/v1/apps", "apps.json");
    storeOldKey();
    auto model = makeModel();
    EXPECT_EQ(model->vendorNumber(), QStringLiteral("85012345"));
    model->clearForNewKey();
    enterStandInKey(*model);
    check(*model);
    ASSERT_EQ(model->status().kind, Kind::valid);
    EXPECT_TRUE(model->vendorNumber().isEmpty());
    EXPECT_TRUE(model->vendorClearedForNewTeam());
    EXPECT_EQ(keychain_.getString(Key::ascVendorNumber), std::nullopt);
    // Reading again shows that the number is gone from the store and was not just blanked in the
    // field.
    model->load();
    finishReads();
    EXPECT_TRUE(model->vendorNumber().isEmpty());

    // Entering the new team's number clears the notice; emptying the field removes it again.
    model->setVendorNumber(QStringLiteral(" 99000111 "));
    model->saveVendorNumber();
    EXPECT_EQ(stored(Key::ascVendorNumber), "99000111");
    EXPECT_FALSE(model->vendorClearedForNewTeam());
    model->setVendorNumber({});
    model->saveVendorNumber();
    EXPECT_EQ(keychain_.getString(Key::ascVendorNumber), std::nullopt);
}

TEST_F(ASCSettingsViewModelTest, AFailingKeyringWriteLeavesTheOldKeyWhole) {
    server_.serveFixture("GET", "/v1/apps", "apps.json");
    storeOldKey();
    auto model = makeModel();
    model->clearForNewKey();
    enterStandInKey(*model);
    // Switched off after the read and before the check, so the server accepts the key and the
    // write is the step that fails.
    secrets_->setAvailable(false);
    check(*model);
    ASSERT_EQ(model->status().kind, Kind::invalid);
    EXPECT_TRUE(model->status().message.endsWith(QStringLiteral("Vantrel is still using key OLDKEY0001.")));
    // The stored private key can be read back only while the backend is available.
    secrets_->setAvailable(true);
    // All four entries are compared because a partial save would pair a new ID with an old private
    // key, and such a pair cannot sign in.
    EXPECT_EQ(stored(Key::ascKeyID), "OLDKEY0001");
    EXPECT_EQ(stored(Key::ascIssuerID), "old-team-issuer");
    EXPECT_EQ(stored(Key::ascPrivateKeyPEM), oldPEM_);
    EXPECT_EQ(stored(Key::ascVendorNumber), "85012345");
    // storeOldKey does not write this setting, so finding it would mean the failed save had
    // recorded the new file's name.
    EXPECT_FALSE(settings_.contains(ASCSettingsViewModel::fileNameKey));
}

TEST_F(ASCSettingsViewModelTest, FieldsEditedDuringTheCheckAreNotStored) {
    server_.serveFixture("GET", "/v1/apps", "apps.json");
    auto model = makeModel();
    enterStandInKey(*model);
    // The check takes its values now but waits in the manual pool, so the edits below fall between
    // submitting the form and testing it.
    model->validateAndSave();
    EXPECT_FALSE(model->canValidate());
    model->setKeyID(QStringLiteral("TYPEDLATER"));
    model->setIssuerID(QStringLiteral("typed-later"));
    pool_.runAll();
    QCoreApplication::processEvents();
    ASSERT_EQ(model->status().kind, Kind::valid);
    EXPECT_EQ(stored(Key::ascKeyID), StandInASC::keyID);
    EXPECT_EQ(stored(Key::ascIssuerID), StandInASC::issuerID);
    EXPECT_EQ(model->savedKeyID(), QString::fromLatin1(StandInASC::keyID));
    EXPECT_EQ(model->keyID(), QStringLiteral("TYPEDLATER"));
    // The field holds TYPEDLATER and the store STANDIN42K, so the later edit counts as a change
    // still to be saved.
    EXPECT_TRUE(model->hasUnsavedChanges());
}

TEST_F(ASCSettingsViewModelTest, AnIncompleteFormSendsNothing) {
    auto model = makeModel();
    enterStandInKey(*model);
    // Whitespace alone counts as missing, although the field is not empty.
    model->setIssuerID(QStringLiteral("   "));
    EXPECT_FALSE(model->canValidate());
    // Called although canValidate() is false: validateAndSave has to refuse by itself and not rely
    // on a disabled button.
    check(*model);
    EXPECT_EQ(model->status(), ASCSettingsViewModel::ValidationStatus::invalid(
                                   QString::fromLatin1(ASCSettingsViewModel::fillInMessage)));
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ASCSettingsViewModelTest, ClosingMidCheckStoresNothing) {
    auto model = cancelledDuringTheRequest(std::chrono::milliseconds(1500));
    EXPECT_EQ(model->status().kind, Kind::idle);
    // The condition is never met, so this simply runs the event loop for the full 2000 ms. The
    // answer is due after 1500 ms, so a late result would have arrived by then.
    testing::processUntil([] { return false; }, std::chrono::milliseconds(2000));
    EXPECT_EQ(model->status().kind, Kind::idle);
    EXPECT_EQ(keychain_.getString(Key::ascKeyID), std::nullopt);
    EXPECT_FALSE(model->hasSavedKey());
}

// A keyring whose writes wait, as behind an unlock prompt, until the test lets them through.
class HoldingSecretBackend final : public SecretBackend {
public:
    // Reads are not held, so a model can finish loading while writes are still blocked.
    std::optional<std::string> lookup(const std::string& service, const std::string& account) const override {
        return inner_.lookup(service, account);
    }
    void store(const std::string& service, const std::string& account,
               const std::string& value) const override {
        std::unique_lock guard(lock_);
        held_ = true;
        changed_.notify_all();
        // Waiting releases the mutex, which lets holding() and open() run while a write is held.
        changed_.wait(guard, [&] { return open_; });
        // Runs with the mutex still locked, so writes from several threads reach the inner backend
        // one at a time.
        inner_.store(service, account, value);
    }
    void remove(const std::string& service, const std::string& account) const override {
        inner_.remove(service, account);
    }
    // True from the arrival of the first write until open() is called, and false from then on.
    bool holding() const {
        std::lock_guard guard(lock_);
        return held_ && !open_;
    }
    void open() const {
        std::lock_guard guard(lock_);
        // There is no way back: once opened, later writes of the same save pass without waiting.
        open_ = true;
        changed_.notify_all();
    }

private:
    InMemorySecretBackend inner_;
    // Mutable because the backend's interface declares its methods const, and they still have to
    // lock and record state.
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    mutable bool held_ = false;
    mutable bool open_ = false;
};

TEST_F(ASCSettingsViewModelTest, CancelDuringTheKeyWriteReturnsAtOnceAndTheWriteIsReported) {
    server_.serveFixture("GET", "/v1/apps", "apps.json");
    const auto keyring = std::make_shared<HoldingSecretBackend>();
    auto dependencies = this->dependencies(WorkerPool::shared());
    // The model writes to this keychain and not to the fixture's, so stored() would not see the
    // result and the checks below go through `dependencies`.
    dependencies.keychain = KeychainStore(KeychainStore::defaultService, keyring);
    auto model = std::make_unique<ASCSettingsViewModel>(dependencies);
    ASSERT_TRUE(testing::processUntil([&] { return !model->isLoading(); }));
    enterStandInKey(*model);
    int posted = 0;
    // The model is the context object, so the connection ends with it.
    QObject::connect(&changes_, &StoreChanges::credentialsChanged, model.get(), [&] { ++posted; });

    model->validateAndSave();
    // From here the check is past the server's answer and inside the write, where cancelling can
    // no longer prevent the save.
    ASSERT_TRUE(testing::processUntil([&] { return keyring->holding(); }));
    // Lets the write through should Cancel wait for it, so a fault shows as a failure, not a hang.
    std::atomic<bool> returned{false};
    std::thread unlocker([&] {
        // At most 3000 waits of 10 ms, about 30 seconds; normally the loop ends as soon as
        // cancelValidation has returned.
        for (int i = 0; i < 3000 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        keyring->open();
    });
    model->cancelValidation();
    // Has to be read before `returned` is set, because that flag lets the other thread open the
    // keyring. True here means that Cancel came back while the write was still blocked.
    const bool returnedWhileHeld = keyring->holding();
    returned = true;
    // A thread that is still joinable when destroyed ends the program, so it is joined before any
    // check. After the join the keyring is open and the write can finish.
    unlocker.join();
    EXPECT_TRUE(returnedWhileHeld) << "Cancel waited for the keyring";

    ASSERT_TRUE(testing::processUntil([&] { return model->status().kind != Kind::validating; }));
    // The write could not be taken back, so the outcome is reported as valid and not as a
    // cancelled, idle form.
    EXPECT_EQ(model->status().kind, Kind::valid);
    EXPECT_EQ(dependencies.keychain.getString(Key::ascKeyID), StandInASC::keyID);
    EXPECT_EQ(dependencies.keychain.getString(Key::ascPrivateKeyPEM), server_.privateKeyPEM());
    EXPECT_TRUE(model->hasSavedKey());
    EXPECT_EQ(posted, 1);
}

TEST_F(ASCSettingsViewModelTest, ACheckCancelledBeforeTheWriteStoresNothingAndANewOneRuns) {
    auto model = cancelledDuringTheRequest(std::chrono::milliseconds(300));
    EXPECT_EQ(model->status().kind, Kind::idle);
    // Started at once, while the cancelled request may still be waiting for its answer 300 ms
    // away.
    model->validateAndSave();
    EXPECT_EQ(model->status().kind, Kind::validating);
    ASSERT_TRUE(testing::processUntil([&] { return model->status().kind != Kind::validating; }));
    // The form still holds the key entered earlier, so the new check succeeds without any further
    // input.
    EXPECT_EQ(model->status().kind, Kind::valid);
    EXPECT_EQ(keychain_.getString(Key::ascKeyID), StandInASC::keyID);
}

TEST_F(ASCSettingsViewModelTest, ImportingKeepsAGoodKeyAndRefusesOtherFiles) {
    auto model = makeModel();
    // The file name carries a different ID from the one typed, so the checks can tell which source
    // filled the field.
    enterStandInKey(*model, QStringLiteral("AuthKey_2X9AB7C4DE.p8"));
    EXPECT_TRUE(model->hasPrivateKey());
    EXPECT_EQ(model->keyID(), QStringLiteral("STANDIN42K"));  // typed after the import
    // With the field emptied, the next import may take the ID from the file name.
    model->setKeyID({});
    const QString keyPath = folder_.filePath(QStringLiteral("AuthKey_2X9AB7C4DE.p8"));
    model->importPrivateKey(keyPath);
    EXPECT_EQ(model->keyID(), QStringLiteral("2X9AB7C4DE"));
    EXPECT_TRUE(model->keyIDCameFromFileName());
    EXPECT_EQ(model->privateKeyFileName(), QStringLiteral("AuthKey_2X9AB7C4DE.p8"));

    // Plain text, an empty file and bytes that are not valid UTF-8 each have to be refused.
    for (const std::string& contents :
         {std::string("just some notes\n"), std::string(), std::string("\xff\xfe")}) {
        const QString path = folder_.filePath(QStringLiteral("notes.p8"));
        std::ofstream(path.toStdString(), std::ios::trunc) << contents;
        model->importPrivateKey(path);
        ASSERT_EQ(model->status().kind, Kind::invalid);
        EXPECT_TRUE(model->status().message.startsWith(QStringLiteral("Could not read .p8 file: ")));
        // A refused file must not replace the key imported before it, nor the file name shown for
        // it.
        EXPECT_TRUE(model->hasPrivateKey());
        EXPECT_EQ(model->privateKeyFileName(), QStringLiteral("AuthKey_2X9AB7C4DE.p8"));
    }
    // A successful import also clears the error left by the refused files.
    model->importPrivateKey(keyPath);
    EXPECT_EQ(model->status().kind, Kind::idle);

    // A FIFO named like a key would hold the window until something wrote to it; a file larger than any
    // key is not read whole.
    const QString fifo = folder_.filePath(QStringLiteral("AuthKey_2X9AB7C4DF.p8"));
    ASSERT_EQ(::mkfifo(fifo.toStdString().c_str(), 0600), 0);
    const QString large = folder_.filePath(QStringLiteral("AuthKey_2X9AB7C4DG.p8"));
    // Begins with a valid key, so its size is the reason for refusal: the added newlines alone
    // reach the limit and the key text takes the file past it.
    std::ofstream(large.toStdString()) << server_.privateKeyPEM() << std::string(ASCAuth::keyFileLimit, '\n');
    for (const QString& path : {fifo, large}) {
        model->importPrivateKey(path);
        EXPECT_EQ(model->status(), ASCSettingsViewModel::ValidationStatus::invalid(
                                       QStringLiteral("Could not read .p8 file: the file could not be read")))
            << path.toStdString();
        // The good key's name still stands after both refusals.
        EXPECT_EQ(model->privateKeyFileName(), QStringLiteral("AuthKey_2X9AB7C4DE.p8"));
    }
}

TEST_F(ASCSettingsViewModelTest, ClearingForANewKeyKeepsTheStoredOneUntilLoadBringsItBack) {
    storeOldKey();
    settings_.setValue(ASCSettingsViewModel::fileNameKey, QStringLiteral("AuthKey_OLDKEY0001.p8"));
    auto model = makeModel();
    model->clearForNewKey();
    EXPECT_TRUE(model->keyID().isEmpty());
    EXPECT_FALSE(model->hasPrivateKey());
    // The form is empty but the store is untouched, and hasSavedKey speaks for the store.
    EXPECT_TRUE(model->hasSavedKey());
    model->load();
    finishReads();
    EXPECT_EQ(model->keyID(), QStringLiteral("OLDKEY0001"));
    EXPECT_EQ(model->issuerID(), QStringLiteral("old-team-issuer"));
    EXPECT_TRUE(model->hasPrivateKey());
    EXPECT_EQ(model->privateKeyFileName(), QStringLiteral("AuthKey_OLDKEY0001.p8"));
    EXPECT_FALSE(model->hasUnsavedChanges());
}

// ---- Reading the stored key -------------------------------------------------------------------------

TEST_F(ASCSettingsViewModelTest, TheStoredKeyArrivesAfterTheReadOffTheGUIThread) {
    storeOldKey();
    settings_.setValue(ASCSettingsViewModel::fileNameKey, QStringLiteral("AuthKey_OLDKEY0001.p8"));
    // Built directly and not through makeModel, which would finish the read before the loading
    // state could be seen.
    auto model = std::make_unique<ASCSettingsViewModel>(dependencies(pool_));
    QSignalSpy state(model.get(), &ASCSettingsViewModel::stateChanged);
    EXPECT_TRUE(model->isLoading());
    EXPECT_TRUE(model->keyID().isEmpty());
    EXPECT_FALSE(model->hasSavedKey());
    EXPECT_FALSE(model->canValidate());
    EXPECT_EQ(pool_.queued(), 1u);  // the four entries in one task

    finishReads();
    EXPECT_FALSE(model->isLoading());
    // At least one signal is required; the exact number is left open.
    EXPECT_GE(state.count(), 1);
    EXPECT_EQ(model->keyID(), QStringLiteral("OLDKEY0001"));
    EXPECT_EQ(model->issuerID(), QStringLiteral("old-team-issuer"));
    EXPECT_EQ(model->vendorNumber(), QStringLiteral("85012345"));
    EXPECT_TRUE(model->hasPrivateKey());
    EXPECT_EQ(model->privateKeyFileName(), QStringLiteral("AuthKey_OLDKEY0001.p8"));
    EXPECT_EQ(model->savedKeyID(), QStringLiteral("OLDKEY0001"));
    EXPECT_TRUE(model->hasSavedKey());
    // The fields were filled from the store, so they must not count as edits.
    EXPECT_FALSE(model->hasUnsavedChanges());
    EXPECT_TRUE(model->canValidate());
}

TEST_F(ASCSettingsViewModelTest, TheGUIThreadReadsNoKeyringEntry) {
    const auto keyring = std::make_shared<ThreadRecordingSecretBackend>();
    auto dependencies = this->dependencies(WorkerPool::shared());
    dependencies.keychain = KeychainStore(KeychainStore::defaultService, keyring);
    dependencies.keychain.setString("OLDKEY0001", Key::ascKeyID);
    dependencies.keychain.setString(oldPEM_, Key::ascPrivateKeyPEM);
    // Taken after the test's own writes, so lookups they may have caused on this thread stay out
    // of the count.
    const std::size_t before = keyring->lookupThreads().size();
    auto model = std::make_unique<ASCSettingsViewModel>(dependencies);
    EXPECT_EQ(keyring->lookupThreads().size(), before);
    ASSERT_TRUE(testing::processUntil([&] { return !model->isLoading(); }));
    // Loading again must keep off this thread just as the first read does.
    model->load();
    ASSERT_TRUE(testing::processUntil([&] { return !model->isLoading(); }));
    EXPECT_EQ(model->keyID(), QStringLiteral("OLDKEY0001"));
    const auto threads = keyring->lookupThreads();
    ASSERT_GE(threads.size(), before + 2);  // the private key's entry, once per read
    // Looks at the lookups after the baseline: none may carry the id of the test's thread, which
    // stands for the GUI thread here.
    EXPECT_EQ(std::count(threads.begin() + static_cast<std::ptrdiff_t>(before), threads.end(),
                         std::this_thread::get_id()),
              0);
}

TEST_F(ASCSettingsViewModelTest, EditsMadeDuringTheReadAreKeptAndTheSavedCopiesStillArrive) {
    storeOldKey();
    // The key's fields edited: the stored key is not put over them, the vendor number still arrives.
    {
        auto model = std::make_unique<ASCSettingsViewModel>(dependencies(pool_));
        // One edited field shields the whole key: issuer and private key stay empty, since filling
        // them in would mix a typed ID with another key's parts.
        model->setKeyID(QStringLiteral("TYPEDFIRST"));
        finishReads();
        EXPECT_EQ(model->keyID(), QStringLiteral("TYPEDFIRST"));
        EXPECT_TRUE(model->issuerID().isEmpty());
        EXPECT_FALSE(model->hasPrivateKey());
        EXPECT_EQ(model->vendorNumber(), QStringLiteral("85012345"));
        // The saved copy arrives in spite of the edit, which is what lets the form tell that it
        // has unsaved changes.
        EXPECT_EQ(model->savedKeyID(), QStringLiteral("OLDKEY0001"));
        EXPECT_TRUE(model->hasUnsavedChanges());
    }
    // A different key asked for during the read, and a vendor number typed.
    {
        auto model = std::make_unique<ASCSettingsViewModel>(dependencies(pool_));
        model->clearForNewKey();
        // The vendor number is guarded separately from the key, so here both keep what the user
        // did during the read.
        model->setVendorNumber(QStringLiteral("99000111"));
        finishReads();
        EXPECT_TRUE(model->keyID().isEmpty());
        EXPECT_FALSE(model->hasPrivateKey());
        EXPECT_EQ(model->vendorNumber(), QStringLiteral("99000111"));
        EXPECT_TRUE(model->hasSavedKey());
    }
    // Edits before a load count for nothing: the load brings the stored key back.
    auto model = makeModel();
    model->setKeyID(QStringLiteral("TYPEDFIRST"));
    model->load();
    finishReads();
    EXPECT_EQ(model->keyID(), QStringLiteral("OLDKEY0001"));
    EXPECT_FALSE(model->hasUnsavedChanges());
}

TEST_F(ASCSettingsViewModelTest, ANewerLoadSupersedesAPendingOne) {
    storeOldKey();
    auto model = std::make_unique<ASCSettingsViewModel>(dependencies(pool_));
    // Runs just the first read; its result is left waiting in the event queue.
    ASSERT_TRUE(pool_.runNext());  // the first read has the old key...
    keychain_.setString("NEWKEY0002", Key::ascKeyID);
    model->load();
    QCoreApplication::processEvents();  // ...and arrives before the second one ran
    // The outdated result has been delivered and dropped: the fields stay empty and the model goes
    // on waiting for the second read.
    EXPECT_TRUE(model->isLoading());
    EXPECT_TRUE(model->keyID().isEmpty());
    finishReads();
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(model->keyID(), QStringLiteral("NEWKEY0002"));
    EXPECT_EQ(model->savedKeyID(), QStringLiteral("NEWKEY0002"));
}

TEST_F(ASCSettingsViewModelTest, NothingIsCheckedOrStoredWhileTheReadIsPending) {
    storeOldKey();
    server_.serveFixture("GET", "/v1/apps", "apps.json");
    auto model = std::make_unique<ASCSettingsViewModel>(dependencies(pool_));
    QSignalSpy status(model.get(), &ASCSettingsViewModel::statusChanged);
    enterStandInKey(*model);
    // Filling in the form may itself change the status, so the count starts afresh just before the
    // call under test.
    status.clear();
    model->validateAndSave();
    EXPECT_EQ(status.count(), 0);  // no "Fill in" message for a form that is only being read
    EXPECT_EQ(model->status().kind, Kind::idle);
    finishReads();
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_EQ(stored(Key::ascKeyID), "OLDKEY0001");
    // The read done, the entered key is a change against the stored one and can be checked.
    EXPECT_TRUE(model->hasUnsavedChanges());
    EXPECT_TRUE(model->canValidate());
}

TEST_F(ASCSettingsViewModelTest, AKeyringThatCannotBeReadGivesNoPrivateKeyAndEndsTheRead) {
    storeOldKey();
    // Switched off before the model exists, so its very first read meets the failure.
    secrets_->setAvailable(false);
    auto model = makeModel();
    EXPECT_FALSE(model->isLoading());
    // The key ID and the vendor number still arrive: the failing backend costs the form its
    // private key and nothing else checked here.
    EXPECT_EQ(model->keyID(), QStringLiteral("OLDKEY0001"));
    EXPECT_EQ(model->vendorNumber(), QStringLiteral("85012345"));
    EXPECT_FALSE(model->hasPrivateKey());
    // Without the private key the form is incomplete, so no check can be started from it.
    EXPECT_FALSE(model->canValidate());
}

}  // namespace
}  // namespace vantrel::app
