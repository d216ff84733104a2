// Runs against the real Secret Service of the session (scripts/test starts one in a private bus);
// skipped with the reason when none is reachable.
#include "Core/Stores/LibsecretBackend.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Core/Foundation/Crypto.hpp"
#include "Core/Stores/KeychainStore.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

class LibsecretBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto reason = LibsecretBackend::unavailableReason()) {
            // scripts/with-keyring promises a keyring; there a missing one is a failure, not a skip.
            const char* required = std::getenv("VANTREL_REQUIRE_SECRET_SERVICE");
            if (required && std::string(required) == "1")
                FAIL() << "No Secret Service: " << *reason;
            GTEST_SKIP() << "No Secret Service to test against: " << *reason
                         << ". Run under scripts/test (dbus-run-session with an unlocked gnome-keyring).";
        }
    }
    // A service name of its own, so parallel test runs never share items.
    std::string service_ = "com.quenlow.pondrel.test-" + crypto::uuidV4();
    LibsecretBackend backend_;
};

TEST_F(LibsecretBackendTest, StoresLooksUpReplacesAndRemovesOneItemPerAccount) {
    EXPECT_EQ(backend_.lookup(service_, "asc-private-key-pem"), std::nullopt);
    backend_.store(service_, "asc-private-key-pem", "s:first");
    backend_.store(service_, "ws-1.asc-private-key-pem", "s:scoped");
    backend_.store(service_, "asc-private-key-pem", "s:second");
    EXPECT_EQ(backend_.lookup(service_, "asc-private-key-pem"), "s:second");
    EXPECT_EQ(backend_.lookup(service_, "ws-1.asc-private-key-pem"), "s:scoped");
    EXPECT_EQ(backend_.lookup("com.quenlow.pondrel.other", "asc-private-key-pem"), std::nullopt);

    backend_.remove(service_, "asc-private-key-pem");
    backend_.remove(service_, "asc-private-key-pem");  // absent is fine
    EXPECT_EQ(backend_.lookup(service_, "asc-private-key-pem"), std::nullopt);
    EXPECT_EQ(backend_.lookup(service_, "ws-1.asc-private-key-pem"), "s:scoped");
    backend_.remove(service_, "ws-1.asc-private-key-pem");
}

TEST_F(LibsecretBackendTest, CredentialStoreKeepsSecretsInTheKeyringAndMigratesPlainOnes) {
    testing::TemporaryFolder base;
    KeychainStore store(service_, base.path(), std::make_shared<LibsecretBackend>());
    std::filesystem::create_directories(store.directory());
    std::ofstream(store.fileURL()) << "{\"anthropic-api-key\":\"s:" << crypto::base64("sk-plain") << "\"}";

    const std::string pem = "-----BEGIN PRIVATE KEY-----\nABC\n-----END PRIVATE KEY-----\n";
    store.setString(pem, "asc-private-key-pem");

    std::stringstream file;
    file << std::ifstream(store.fileURL()).rdbuf();
    EXPECT_EQ(file.str(), "{}");
    EXPECT_EQ(backend_.lookup(service_, "asc-private-key-pem"), "s:" + crypto::base64(pem));
    EXPECT_EQ(store.getString("asc-private-key-pem"), pem);
    EXPECT_EQ(store.getString("anthropic-api-key"), "sk-plain");

    store.deleteAccount("asc-private-key-pem");
    store.deleteAccount("anthropic-api-key");
    EXPECT_EQ(backend_.lookup(service_, "asc-private-key-pem"), std::nullopt);
    EXPECT_EQ(backend_.lookup(service_, "anthropic-api-key"), std::nullopt);
}

// Without any session bus the backend says so at once, and the store refuses the secret clearly.
TEST(LibsecretWithoutABus, StoringASecretFailsAndReadingFindsNothing) {
    testing::ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    testing::ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
    testing::TemporaryFolder base;
    KeychainStore store(KeychainStore::defaultService, base.path(), std::make_shared<LibsecretBackend>());
    EXPECT_TRUE(LibsecretBackend::unavailableReason().has_value());
    try {
        store.setString("-----BEGIN PRIVATE KEY-----", "asc-private-key-pem");
        FAIL() << "stored a secret without a Secret Service";
    } catch (const KeychainStore::KeychainError& error) {
        EXPECT_NE(error.description().find("no D-Bus session bus"), std::string::npos) << error.description();
        EXPECT_NE(error.description().find("environment variables"), std::string::npos);
    }
    EXPECT_EQ(store.getString("asc-private-key-pem"), std::nullopt);
    store.setString("KID", "asc-key-id");  // plain accounts still work
    EXPECT_EQ(store.getString("asc-key-id"), "KID");
}

}  // namespace
}  // namespace vantrel
