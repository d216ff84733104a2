// The App Store Connect key form against the loopback App Store Connect, which checks every token.
#include <fstream>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "Core/Client/CurlHTTPClient.hpp"
#include "Vantrel/Foundation/EventBus.hpp"
#include "Vantrel/Foundation/NotificationNames.hpp"
#include "Vantrel/Settings/ASCSettingsViewModel.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::CapturedLog;
using vantrel::testing::InMemorySecretBackend;
using vantrel::testing::ManualTaskPool;
using vantrel::testing::ScopedEnvironment;
using vantrel::testing::StandInASC;
using vantrel::testing::TemporaryHome;
using Key = KeychainStore::AccountKey;
using Kind = ASCSettingsViewModel::ValidationStatus::Kind;

// ---- Hints and file names -------------------------------------------------------------------------

struct HintCase {
    QString input;
    std::optional<QString> expected;
};

const QString keyShape = QStringLiteral("Key IDs are 10 letters and digits, like 2X9AB7C4DE.");
const QString looksLikeIssuer =
    QStringLiteral("That looks like the Issuer ID. The Key ID is the 10-character code in the key's row.");
const QString issuerShape = QStringLiteral("Issuer IDs look like 57246542-96fe-1a63-e053-0824d011072a.");
const QString looksLikeKey =
    QStringLiteral("That looks like the Key ID. The Issuer ID is the long one above the table of keys.");

class KeyIDHintTest : public ::testing::TestWithParam<HintCase> {};

TEST_P(KeyIDHintTest, NamesTheShapeOfTheKeyID) {
    EXPECT_EQ(ASCSettingsViewModel::keyIDHintFor(GetParam().input), GetParam().expected);
}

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
    ASCSettingsViewModelTest() : keychain_(KeychainStore::defaultService, secrets_) {}

    ASCSettingsViewModel::Dependencies dependencies(TaskPool& pool) {
        return {keychain_, &settings_, defaultASCClientFactory(CurlHTTPClient::shared(), server_.baseURL()),
                server_.baseURL(), &pool};
    }
    std::unique_ptr<ASCSettingsViewModel> makeModel() {
        return std::make_unique<ASCSettingsViewModel>(dependencies(pool_));
    }
    // The stand-in's key in the form, as a user would enter it.
    void enterStandInKey(ASCSettingsViewModel& model,
                         const QString& fileName = QStringLiteral("AuthKey_STANDIN42K.p8")) {
        const QString path = folder_.filePath(fileName);
        std::ofstream(path.toStdString()) << server_.privateKeyPEM();
        model.importPrivateKey(path);
        model.setKeyID(QString::fromLatin1(StandInASC::keyID));
        model.setIssuerID(QString::fromLatin1(StandInASC::issuerID));
    }
    void storeOldKey() {
        keychain_.setString("OLDKEY0001", Key::ascKeyID);
        keychain_.setString("old-team-issuer", Key::ascIssuerID);
        keychain_.setString(oldPEM_, Key::ascPrivateKeyPEM);
        keychain_.setString("85012345", Key::ascVendorNumber);
    }
    std::string stored(const char* account) const { return keychain_.getString(account).value_or(""); }
    void check(ASCSettingsViewModel& model) {
        model.validateAndSave();
        pool_.runAll();
        QCoreApplication::processEvents();
    }
    void TearDown() override { EXPECT_EQ(server_.tokenFaults(), std::vector<std::string>{}); }

    TemporaryHome home_;
    QTemporaryDir folder_;
    ScopedEnvironment loopback_{"VANTREL_ALLOW_LOOPBACK_HTTP", std::string("1")};
    std::shared_ptr<InMemorySecretBackend> secrets_ = std::make_shared<InMemorySecretBackend>();
    KeychainStore keychain_;
    AppSettings settings_{folder_.filePath("settings.ini")};
    StandInASC server_;
    ManualTaskPool pool_;
    std::string oldPEM_ = vantrel::testing::TestSigningKey().pkcs8PEM();
};

TEST_F(ASCSettingsViewModelTest, AKeyAppStoreConnectAcceptsIsStoredWithItsSampleApp) {
    server_.serveFixture("GET", "/v1/apps", "apps.json");
    auto model = makeModel();
    enterStandInKey(*model);
    model->setKeyID(QStringLiteral(" STANDIN42K\n"));
    QSignalSpy posted(&EventBus::instance(), &EventBus::posted);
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
    ASSERT_EQ(posted.count(), 1);
    EXPECT_EQ(posted[0][0].toString(), QString::fromLatin1(NotificationNames::credentialsChanged));
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, "limit=1");
    // The private key is in the keyring, not in the file.
    std::ifstream file(keychain_.fileURL());
    const std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents.find("PRIVATE"), std::string::npos);
}

TEST_F(ASCSettingsViewModelTest, ATeamWithoutAppsVerifiesAndUnchangedValuesPostNothing) {
    server_.serveDocument("GET", "/v1/apps", JSON::parse(R"({"data": [], "links": {"self": "x"}})"));
    auto model = makeModel();
    enterStandInKey(*model);
    check(*model);
    EXPECT_EQ(model->status(), ASCSettingsViewModel::ValidationStatus::valid(std::nullopt));

    QSignalSpy posted(&EventBus::instance(), &EventBus::posted);
    check(*model);  // the saved key tested again
    EXPECT_EQ(model->status().kind, Kind::valid);
    EXPECT_EQ(posted.count(), 0);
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
        EXPECT_FALSE(model->status().message.contains(QStringLiteral("Nothing was changed")));
        EXPECT_EQ(stored(Key::ascKeyID), "");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], "Validation failed: " + model->status().message.toStdString());
        EXPECT_EQ(log.lines()[0].find("PRIVATE KEY"), std::string::npos);
    }
    // A different key while one is stored: the stored one is named and stays.
    storeOldKey();
    server_.enqueue("GET", "/v1/apps", StandInASC::errorDocument(401, "NOT_AUTHORIZED", "bad key"));
    auto model = makeModel();
    model->clearForNewKey();
    enterStandInKey(*model);
    check(*model);
    ASSERT_EQ(model->status().kind, Kind::invalid);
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
    model->load();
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
    secrets_->setAvailable(false);
    check(*model);
    ASSERT_EQ(model->status().kind, Kind::invalid);
    EXPECT_TRUE(model->status().message.endsWith(QStringLiteral("Vantrel is still using key OLDKEY0001.")));
    secrets_->setAvailable(true);
    EXPECT_EQ(stored(Key::ascKeyID), "OLDKEY0001");
    EXPECT_EQ(stored(Key::ascIssuerID), "old-team-issuer");
    EXPECT_EQ(stored(Key::ascPrivateKeyPEM), oldPEM_);
    EXPECT_EQ(stored(Key::ascVendorNumber), "85012345");
    EXPECT_FALSE(settings_.contains(ASCSettingsViewModel::fileNameKey));
}

TEST_F(ASCSettingsViewModelTest, FieldsEditedDuringTheCheckAreNotStored) {
    server_.serveFixture("GET", "/v1/apps", "apps.json");
    auto model = makeModel();
    enterStandInKey(*model);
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
    EXPECT_TRUE(model->hasUnsavedChanges());
}

TEST_F(ASCSettingsViewModelTest, AnIncompleteFormSendsNothing) {
    auto model = makeModel();
    enterStandInKey(*model);
    model->setIssuerID(QStringLiteral("   "));
    EXPECT_FALSE(model->canValidate());
    check(*model);
    EXPECT_EQ(model->status(), ASCSettingsViewModel::ValidationStatus::invalid(
                                   QString::fromLatin1(ASCSettingsViewModel::fillInMessage)));
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ASCSettingsViewModelTest, ClosingMidCheckStoresNothing) {
    vantrel::testing::ScriptedAnswer slow;
    slow.body = server_.fixture("apps.json");
    slow.delay = std::chrono::milliseconds(1500);
    server_.serve("GET", "/v1/apps", slow);
    auto model = std::make_unique<ASCSettingsViewModel>(dependencies(WorkerPool::shared()));
    enterStandInKey(*model);
    model->validateAndSave();
    model->cancelValidation();
    EXPECT_EQ(model->status().kind, Kind::idle);
    testing::processUntil([] { return false; }, std::chrono::milliseconds(2000));
    EXPECT_EQ(model->status().kind, Kind::idle);
    EXPECT_EQ(keychain_.getString(Key::ascKeyID), std::nullopt);
    EXPECT_FALSE(model->hasSavedKey());
}

TEST_F(ASCSettingsViewModelTest, ImportingKeepsAGoodKeyAndRefusesOtherFiles) {
    auto model = makeModel();
    enterStandInKey(*model, QStringLiteral("AuthKey_2X9AB7C4DE.p8"));
    EXPECT_TRUE(model->hasPrivateKey());
    EXPECT_EQ(model->keyID(), QStringLiteral("STANDIN42K"));  // typed after the import
    model->setKeyID({});
    const QString keyPath = folder_.filePath(QStringLiteral("AuthKey_2X9AB7C4DE.p8"));
    model->importPrivateKey(keyPath);
    EXPECT_EQ(model->keyID(), QStringLiteral("2X9AB7C4DE"));
    EXPECT_TRUE(model->keyIDCameFromFileName());
    EXPECT_EQ(model->privateKeyFileName(), QStringLiteral("AuthKey_2X9AB7C4DE.p8"));

    for (const std::string& contents :
         {std::string("just some notes\n"), std::string(), std::string("\xff\xfe")}) {
        const QString path = folder_.filePath(QStringLiteral("notes.p8"));
        std::ofstream(path.toStdString(), std::ios::trunc) << contents;
        model->importPrivateKey(path);
        ASSERT_EQ(model->status().kind, Kind::invalid);
        EXPECT_TRUE(model->status().message.startsWith(QStringLiteral("Could not read .p8 file: ")));
        EXPECT_TRUE(model->hasPrivateKey());
        EXPECT_EQ(model->privateKeyFileName(), QStringLiteral("AuthKey_2X9AB7C4DE.p8"));
    }
    model->importPrivateKey(keyPath);
    EXPECT_EQ(model->status().kind, Kind::idle);
}

TEST_F(ASCSettingsViewModelTest, ClearingForANewKeyKeepsTheStoredOneUntilLoadBringsItBack) {
    storeOldKey();
    settings_.setValue(ASCSettingsViewModel::fileNameKey, QStringLiteral("AuthKey_OLDKEY0001.p8"));
    auto model = makeModel();
    model->clearForNewKey();
    EXPECT_TRUE(model->keyID().isEmpty());
    EXPECT_FALSE(model->hasPrivateKey());
    EXPECT_TRUE(model->hasSavedKey());
    model->load();
    EXPECT_EQ(model->keyID(), QStringLiteral("OLDKEY0001"));
    EXPECT_EQ(model->issuerID(), QStringLiteral("old-team-issuer"));
    EXPECT_TRUE(model->hasPrivateKey());
    EXPECT_EQ(model->privateKeyFileName(), QStringLiteral("AuthKey_OLDKEY0001.p8"));
    EXPECT_FALSE(model->hasUnsavedChanges());
}

}  // namespace
}  // namespace vantrel::app
