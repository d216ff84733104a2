#include <gtest/gtest.h>

#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Foundation/Files.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"
#include "tests/support/TemporaryHome.hpp"
#include "tests/support/TestKeys.hpp"

namespace vantrel {
namespace {

using Account = KeychainStore::AccountKey;

const testing::TestSigningKey& sharedKey() {
    static testing::TestSigningKey key;
    return key;
}

class CredentialsLoaderTest : public ::testing::Test {
protected:
    testing::TemporaryHome home_;
    std::shared_ptr<testing::InMemorySecretBackend> secrets_ =
        std::make_shared<testing::InMemorySecretBackend>();
    KeychainStore store_{KeychainStore::defaultService, home_.dataHome(), secrets_};
    ASCCredentialsLoader loader_{store_};
    const std::string ns_ = "ws-0b7c6e1a-2f55-4c1e-9a0e-4f1c2d3b4a59";
};

ASCError loadError(const ASCCredentialsLoader& loader, const std::optional<std::string>& nameSpace) {
    try {
        loader.loadAuth(nameSpace);
    } catch (const ASCError& error) {
        return error;
    }
    ADD_FAILURE() << "loaded";
    return ASCError::cancelled();
}

TEST_F(CredentialsLoaderTest, AKeyIsTakenWholeFromTheNamespaceOrTheGlobalEntries) {
    store_.setString("GLOBALKEY", Account::ascKeyID);
    store_.setString("global-issuer", Account::ascIssuerID);
    store_.setString("\n  " + sharedKey().pkcs8PEM() + "  \n", Account::ascPrivateKeyPEM);
    store_.setString("GLOBALVENDOR", Account::ascVendorNumber);

    // Nothing of its own: the global key, and the raw texts stay as stored, white space included.
    EXPECT_EQ(loader_.loadAuth(ns_).keyID(), "GLOBALKEY");
    EXPECT_EQ(loader_.loadRaw(ns_).privateKeyPEM, "\n  " + sharedKey().pkcs8PEM() + "  \n");

    // One or two values of its own would sign with one key's id and another key's private key.
    store_.setString("WSKEY", ns_ + "." + Account::ascKeyID);
    EXPECT_EQ(loadError(loader_, ns_), ASCError::partialCredentials());
    store_.setString("ws-issuer", ns_ + "." + Account::ascIssuerID);
    EXPECT_EQ(loadError(loader_, ns_), ASCError::partialCredentials());
    EXPECT_THROW(loader_.loadRaw(ns_), ASCError);
    EXPECT_FALSE(loader_.hasOverride(ns_));
    EXPECT_FALSE(loader_.loadOverrideOnly(ns_));

    store_.setString(sharedKey().sec1PEM(), ns_ + "." + Account::ascPrivateKeyPEM);
    EXPECT_EQ(loader_.loadRaw(ns_),
              (ASCCredentialsLoader::RawCredentials{"WSKEY", "ws-issuer", sharedKey().sec1PEM()}));
    // The vendor number still falls back on its own.
    EXPECT_EQ(loader_.loadVendorNumber(ns_), "GLOBALVENDOR");
    // An empty namespace is the global key.
    EXPECT_EQ(loader_.loadAuth("").keyID(), "GLOBALKEY");
    EXPECT_EQ(loader_.loadAuth(std::nullopt).keyID(), "GLOBALKEY");
    EXPECT_TRUE(loader_.hasOverride(ns_));
}

TEST_F(CredentialsLoaderTest, IncompleteOrUnreadableKeysAreRefused) {
    EXPECT_EQ(loadError(loader_, std::nullopt), ASCError::missingCredentials());
    EXPECT_THROW(loader_.loadRaw(ns_), ASCError);
    store_.setString("K", Account::ascKeyID);
    store_.setString("I", Account::ascIssuerID);
    EXPECT_EQ(loadError(loader_, ns_), ASCError::missingCredentials());
    EXPECT_NE(ASCError::partialCredentials().description().find("incomplete"), std::string::npos);
    store_.setString(" \n\t", Account::ascPrivateKeyPEM);
    EXPECT_EQ(loadError(loader_, ns_), ASCError::invalidPrivateKey("PEM is empty"));
    store_.setString("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----",
                     Account::ascPrivateKeyPEM);
    EXPECT_EQ(loadError(loader_, ns_).kind(), ASCError::Kind::invalidPrivateKey);
}

TEST_F(CredentialsLoaderTest, OverridesAreReadSavedAndClearedWithoutTouchingTheRest) {
    loader_.saveAuth("K1", "I1", sharedKey().pkcs8PEM(), std::nullopt);
    loader_.saveAuth("K2", "I2", sharedKey().sec1PEM(), ns_);
    loader_.saveVendorNumber("8675309", ns_);
    EXPECT_TRUE(loader_.hasOverride(ns_));
    EXPECT_EQ(loader_.loadOverrideOnly(ns_),
              (ASCCredentialsLoader::RawCredentials{"K2", "I2", sharedKey().sec1PEM()}));
    EXPECT_EQ(loader_.loadVendorNumberOverrideOnly(ns_), "8675309");
    EXPECT_EQ(loader_.loadVendorNumber(std::nullopt), "");

    // An empty issuer keeps the stored one.
    loader_.saveAuth("K3", "", sharedKey().sec1PEM(), ns_);
    EXPECT_EQ(loader_.loadRaw(ns_).issuerID, "I2");

    loader_.clearOverride(ns_);
    EXPECT_FALSE(loader_.hasOverride(ns_));
    EXPECT_EQ(loader_.loadVendorNumberOverrideOnly(ns_), "8675309");
    EXPECT_EQ(loader_.loadVendorNumber(ns_), "8675309");
    EXPECT_EQ(loader_.loadAuth(ns_).keyID(), "K1");
    // The key text itself went to the secret backend, never into the file.
    const auto file = files::readFileIfExists(store_.fileURL());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->find("PRIVATE KEY"), std::string::npos);
}

// With the keyring away, removing the Key ID and Issuer ID first and then failing on the private key
// left a key that read as incomplete at every load.
TEST_F(CredentialsLoaderTest, AClearRemovesTheKeyWholeOrNotAtAll) {
    loader_.saveAuth("K2", "I2", sharedKey().sec1PEM(), ns_);
    loader_.saveVendorNumber("8675309", ns_);
    secrets_->setAvailable(false);
    EXPECT_THROW(loader_.clearOverride(ns_), KeychainStore::KeychainError);
    secrets_->setAvailable(true);
    EXPECT_EQ(loader_.loadOverrideOnly(ns_),
              (ASCCredentialsLoader::RawCredentials{"K2", "I2", sharedKey().sec1PEM()}));

    loader_.clearOverride(ns_);
    for (const char* account : {Account::ascKeyID, Account::ascIssuerID, Account::ascPrivateKeyPEM})
        EXPECT_FALSE(store_.getString(ns_ + "." + account)) << account;
    EXPECT_EQ(loader_.loadVendorNumberOverrideOnly(ns_), "8675309");
    loader_.clearVendorNumberOverride(ns_);
    EXPECT_EQ(loader_.loadVendorNumberOverrideOnly(ns_), "");
}

TEST_F(CredentialsLoaderTest, AnErrorOfAnAppsOwnKeyPointsAtItsBlock) {
    const std::string app = ASCCredentialsLoader::appNameSpace("5A1B0C2D-0000-4000-8000-00000000ABCD");
    const ASCError rejected = ASCError::httpStatus(401, std::nullopt);
    EXPECT_EQ(loader_.forKeyOf(rejected, app), rejected);  // the global key is taken
    loader_.saveAuth("K", "I", "PEM", app);
    loader_.saveAuth("K", "I", "PEM", ns_);
    EXPECT_EQ(loader_.forKeyOf(rejected, app), rejected.ofAppsOwnKey());
    EXPECT_EQ(loader_.forKeyOf(rejected, ns_), rejected);  // a workspace's key
    EXPECT_EQ(loader_.forKeyOf(rejected, std::nullopt), rejected);
}

TEST_F(CredentialsLoaderTest, LoadedClientSignsWithTheStoredKey) {
    loader_.saveAuth("KEYID", "ISSUER", sharedKey().pkcs8PEM(), std::nullopt);
    auto http = std::make_shared<testing::ScriptedHTTPClient>(
        std::vector<testing::ScriptedExchange>{{401, "", {}, {}}});
    const ASCClient client = loader_.loadClient(ns_, http, "https://asc.test");
    EXPECT_EQ(client.baseURL(), "https://asc.test");
    EXPECT_THROW(client.getApps(std::nullopt, std::nullopt), ASCError);
    const auto sent = http->requests().at(0);
    const std::string token = sent.header("Authorization")->substr(7);
    EXPECT_EQ(testing::checkASCToken(token, sharedKey(), {"KEYID", "ISSUER"}), "");
}

TEST(CredentialsNameSpaceTest, AnAppsKeyLivesUnderItsIdInLowerCase) {
    // Ids come upper-cased from some writers; one spelling keeps the app's key findable by all.
    EXPECT_EQ(ASCCredentialsLoader::appNameSpace("5A1B0C2D-0000-4000-8000-00000000ABCD"),
              "app-5a1b0c2d-0000-4000-8000-00000000abcd");
    EXPECT_EQ(ASCCredentialsLoader::appNameSpace("5a1b0c2d-0000-4000-8000-00000000abcd"),
              "app-5a1b0c2d-0000-4000-8000-00000000abcd");
}

}  // namespace
}  // namespace vantrel
