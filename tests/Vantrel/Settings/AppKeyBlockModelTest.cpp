// An app's own key: stored whole or not at all, put back when a write fails, and the App Store ID
// lookup after a save.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Core/Client/ASCClient.hpp"
#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Files.hpp"
#include "Vantrel/Settings/AppKeyBlockModel.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/RecordingFilePicker.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StoredApps.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using testing::processUntil;

constexpr const char* appID = "3f0c7c1e-0000-4000-8000-00000000000b";
const std::string ns = std::string("app-") + appID;

class AppKeyBlockModelTest : public ::testing::Test {
protected:
    vantrel::testing::ScopedEnvironment loopback{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    vantrel::testing::TemporaryFolder folder;
    vantrel::testing::StandInASC asc;
    std::shared_ptr<vantrel::testing::InMemorySecretBackend> secrets =
        std::make_shared<vantrel::testing::InMemorySecretBackend>();
    KeychainStore keychain{KeychainStore::defaultService, folder.path() / "keys", secrets};
    std::shared_ptr<CoreStore> store = std::make_shared<CoreStore>(folder.path() / "vantrel.store");
    StoreChanges changes;

    AppKeyBlockModelTest() {
        vantrel::testing::insertApp(*store, appID, "Tips <Beta>", "", " com.example.tips ");
    }

    AppKeyBlockModel::Services services() {
        return {.store = store,
                .keychain = keychain,
                .clients =
                    [this](const std::string&) {
                        return std::shared_ptr<const ASCClientProtocol>(
                            std::make_shared<ASCClient>(asc.makeClient(0)));
                    },
                .pool = WorkerPool::shared(),
                .changes = &changes};
    }
    std::string stored(const char* account) const {
        return keychain.getString(ns + "." + account).value_or("");
    }
    void storeKey(const std::string& k, const std::string& i, const std::string& p) const {
        ASCCredentialsLoader(keychain).saveAuth(k, i, p, ns);
    }
};

TEST_F(AppKeyBlockModelTest, AFormThatWouldLeaveAPartialKeyIsRefused) {
    AppKeyBlockModel model(appID, services());
    model.load();
    model.setUseCustom(true);
    EXPECT_EQ(model.saveStatus(), "Fill the fields below and Save to override the default.");
    model.keyID = "KEY1";
    model.issuerID = "ISSUER";
    model.save();
    EXPECT_EQ(model.saveStatus(), "Save failed: " + ASCError::partialCredentials().description());
    EXPECT_NE(model.saveStatus()->find("the app's Settings tab"), std::string::npos);
    EXPECT_EQ(stored("asc-key-id"), "");
}

TEST_F(AppKeyBlockModelTest, AStoredPartialKeyShowsCustomWithTheWarning) {
    storeKey("KEY1", "ISSUER", "");
    AppKeyBlockModel model(appID, services());
    model.load();
    EXPECT_TRUE(model.useCustom());
    EXPECT_EQ(model.keyID, "KEY1");
    EXPECT_EQ(model.notice(), ASCError::partialCredentials().description());
}

TEST_F(AppKeyBlockModelTest, AWriteFailingMidwayPutsTheOldKeyBack) {
    storeKey("OLDKEY", "OLDISSUER", "OLDPEM");
    AppKeyBlockModel model(appID, services());
    model.load();
    EXPECT_TRUE(model.hasStoredPrivateKey());
    EXPECT_TRUE(model.pem.empty());
    model.keyID = " NEWKEY ";
    model.issuerID = "NEWISSUER";
    model.pem = "NEWPEM";
    secrets->setAvailable(false);
    model.save();
    secrets->setAvailable(true);
    EXPECT_EQ(model.saveStatus()->rfind("Save failed: ", 0), 0u);
    EXPECT_EQ(stored("asc-key-id"), "OLDKEY");
    EXPECT_EQ(stored("asc-issuer-id"), "OLDISSUER");
    EXPECT_EQ(stored("asc-private-key-pem"), "OLDPEM");
}

// With the keyring away the switch to Default once removed the Key ID and Issuer ID and failed on the
// private key, leaving a key that read as incomplete at every load.
TEST_F(AppKeyBlockModelTest, AFailedClearStaysInCustomWithTheKeyWhole) {
    storeKey("KEY1", "ISSUER", "PEM");
    AppKeyBlockModel model(appID, services());
    model.load();
    secrets->setAvailable(false);
    model.setUseCustom(false);
    secrets->setAvailable(true);
    EXPECT_TRUE(model.useCustom());
    EXPECT_EQ(model.saveStatus()->rfind("Couldn't clear the override: ", 0), 0u);
    EXPECT_EQ(stored("asc-key-id"), "KEY1");
    EXPECT_EQ(stored("asc-issuer-id"), "ISSUER");
    EXPECT_EQ(stored("asc-private-key-pem"), "PEM");
    model.load();
    EXPECT_FALSE(model.notice());

    std::vector<std::string> posted;
    QObject::connect(&changes, &StoreChanges::credentialsChanged, &model,
                     [&] { posted.push_back("credentials"); });
    model.setUseCustom(false);
    EXPECT_FALSE(model.useCustom());
    EXPECT_EQ(model.defaultStatus(), "Override cleared. Using default.");
    EXPECT_EQ(stored("asc-key-id"), "");
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(AppKeyBlockModelTest, ASaveLooksUpTheAppStoreIDByTheTrimmedBundleID) {
    asc.serveDocument(
        "GET", "/v1/apps",
        JSON{{"data", JSON::array({{{"type", "apps"},
                                    {"id", "777"},
                                    {"attributes", {{"name", "Tips"}, {"bundleId", "com.example.tips"}}}}})},
             {"links", {{"self", "x"}}}});
    AppKeyBlockModel model(appID, services());
    model.load();
    model.setUseCustom(true);
    model.keyID = "K";
    model.issuerID = "I";
    model.pem = "\n\nPEM\n\n";
    model.vendorNumber = " 8812 ";
    model.save();
    EXPECT_EQ(model.saveStatus(), "Saved. Looking up App Store ID…");
    EXPECT_EQ(stored("asc-private-key-pem"), "PEM");
    EXPECT_EQ(ASCCredentialsLoader(keychain).loadVendorNumberOverrideOnly(ns), "8812");
    ASSERT_TRUE(processUntil([&] { return model.saveStatus() != "Saved. Looking up App Store ID…"; }));
    EXPECT_EQ(model.saveStatus(), "Saved. App Store ID resolved → 777.");
    EXPECT_EQ(store->app(appID)->appStoreId, "777");
    EXPECT_NE(asc.requests().at(0).query.find("filter%5BbundleId%5D=com.example.tips"), std::string::npos)
        << asc.requests().at(0).query;
}

// An emptied vendor number once kept the old one in effect behind "Saved.".
TEST_F(AppKeyBlockModelTest, AnEmptiedVendorNumberGivesTheGlobalOneBackAndDefaultKeepsIt) {
    const ASCCredentialsLoader loader(keychain);
    loader.saveVendorNumber("100", std::nullopt);
    auto app = *store->app(appID);
    app.appStoreId = "555";  // no lookup after the saves
    store->save(app);
    AppKeyBlockModel model(appID, services());
    model.load();
    model.setUseCustom(true);
    model.keyID = "K";
    model.issuerID = "I";
    model.pem = "PEM";
    model.vendorNumber = "8812";
    model.save();
    EXPECT_EQ(loader.loadVendorNumber(ns), "8812");
    model.setUseCustom(false);
    EXPECT_EQ(loader.loadVendorNumberOverrideOnly(ns), "8812");  // the switch keeps it

    model.setUseCustom(true);
    model.keyID = "K";
    model.issuerID = "I";
    model.pem = "PEM";
    model.vendorNumber = "  ";
    model.save();
    EXPECT_EQ(model.saveStatus(), "Saved.");
    EXPECT_EQ(loader.loadVendorNumberOverrideOnly(ns), "");
    EXPECT_EQ(loader.loadVendorNumber(ns), "100");
    model.load();
    EXPECT_EQ(model.vendorNumber, "");
}

// A lookup with this block's key that fails points at this block, not at the global key's pane; one
// with the global key (nothing of the app's own saved) points at that pane.
TEST_F(AppKeyBlockModelTest, ALookupFailurePointsAtThePlaceOfTheKeyInUse) {
    const ASCError rejected = ASCError::httpStatus(401, std::nullopt);
    for (const bool ownKey : {true, false}) {
        SCOPED_TRACE(ownKey ? "own key" : "global key");
        ASCCredentialsLoader(keychain).clearOverride(ns);
        AppKeyBlockModel::Services failing = services();
        failing.clients = [&](const std::string&) -> std::shared_ptr<const ASCClientProtocol> {
            throw rejected;
        };
        AppKeyBlockModel model(appID, std::move(failing));
        model.load();
        if (ownKey) {
            model.keyID = "K";
            model.issuerID = "I";
            model.pem = "PEM";
        }
        model.save();
        ASSERT_TRUE(processUntil([&] { return model.saveStatus() != "Saved. Looking up App Store ID…"; }));
        EXPECT_EQ(model.saveStatus(),
                  "Saved, but lookup failed: " + (ownKey ? rejected.ofAppsOwnKey() : rejected).description());
        EXPECT_EQ(model.saveStatus()->find("Settings → App Store Connect") == std::string::npos, ownKey);
    }
}

TEST_F(AppKeyBlockModelTest, TheLookupKeepsAnAppStoreIDSetMeanwhile) {
    asc.serveDocument(
        "GET", "/v1/apps",
        JSON{{"data", JSON::array({{{"type", "apps"}, {"id", "777"}, {"attributes", JSON::object()}}})},
             {"links", {{"self", "x"}}}});
    AppKeyBlockModel model(appID, services());
    model.load();
    model.keyID = "K";
    model.issuerID = "I";
    model.pem = "PEM";
    model.save();
    auto app = *store->app(appID);
    app.appStoreId = "555";
    store->save(app);
    ASSERT_TRUE(processUntil([&] { return model.saveStatus() != "Saved. Looking up App Store ID…"; }));
    EXPECT_EQ(store->app(appID)->appStoreId, "555");
    EXPECT_EQ(model.saveStatus(), "Saved.");
}

TEST_F(AppKeyBlockModelTest, APickedKeyFileFillsTheEditorAsReadAndAnUnreadableOneChangesNothing) {
    AppKeyBlockModel model(appID, services());
    model.load();
    model.pem = "typed";
    vantrel::testing::RecordingFilePicker picker;
    const auto write = [&](const char* name, const std::string& bytes) {
        const auto path = folder.path() / name;
        files::writeFileAtomically(path, bytes);
        return QString::fromStdString(path.string());
    };
    picker.answer = write("bad.p8", std::string("\xff\xfe key", 6));
    model.pickPrivateKeyFile(picker);
    EXPECT_EQ(model.pem, "typed") << "a file that is not UTF-8 replaced the editor's text";
    picker.answer = QString::fromStdString((folder.path() / "missing.p8").string());
    model.pickPrivateKeyFile(picker);
    EXPECT_EQ(model.pem, "typed");
    picker.answer.reset();
    model.pickPrivateKeyFile(picker);
    EXPECT_EQ(model.pem, "typed");

    picker.answer = write("AuthKey.p8", "\n-----BEGIN PRIVATE KEY-----\nabc\n-----END PRIVATE KEY-----\n");
    model.pickPrivateKeyFile(picker);
    EXPECT_EQ(model.pem, "\n-----BEGIN PRIVATE KEY-----\nabc\n-----END PRIVATE KEY-----\n");
    EXPECT_EQ(stored(KeychainStore::AccountKey::ascPrivateKeyPEM), "") << "picking stored the key";
    ASSERT_FALSE(picker.requests.empty());
    EXPECT_EQ(picker.requests.back().nameFilter, "All files (*)");
}

}  // namespace
}  // namespace vantrel::app
