#include "Core/Stores/KeychainStore.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/JSON.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using Error = KeychainStore::KeychainError;

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

void spit(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class KeychainStoreTest : public ::testing::Test {
protected:
    testing::TemporaryFolder base_;
    std::shared_ptr<testing::InMemorySecretBackend> secrets_ =
        std::make_shared<testing::InMemorySecretBackend>();
    KeychainStore store_{KeychainStore::defaultService, base_.path(), secrets_};

    JSON fileJSON() const { return parseJSON(slurp(store_.fileURL())); }
    void writeFile(const std::string& bytes) const { spit(store_.fileURL(), bytes); }
};

TEST_F(KeychainStoreTest, LivesInPondrelServiceFolder) {
    EXPECT_EQ(store_.directory(), base_.path() / "Pondrel" / "com.quenlow.pondrel");
    EXPECT_EQ(store_.fileURL().filename(), "credentials.json");
    EXPECT_FALSE(std::filesystem::exists(store_.directory()));  // construction touches nothing
}

TEST(KeychainStoreDefaults, DefaultFolderIsTheSharedSupportFolder) {
    testing::TemporaryHome home;
    KeychainStore store;
    EXPECT_EQ(store.directory(), home.dataHome() / "Pondrel" / "com.quenlow.pondrel");
}

struct ValueFormCase {
    std::string name;
    std::string stored;
    std::optional<std::string> asString;  // absent: reads as absent
    bool stringThrows;
    std::optional<std::string> asData;
};

class KeychainValueForms : public KeychainStoreTest, public ::testing::WithParamInterface<ValueFormCase> {};

TEST_P(KeychainValueForms, DecodeAsSpecified) {
    const auto& c = GetParam();
    writeFile(compactJSON(JSON{{"asc-key-id", c.stored}}));
    if (c.stringThrows) {
        try {
            (void)store_.getString("asc-key-id");
            FAIL() << "expected dataConversionFailed";
        } catch (const Error& error) {
            EXPECT_EQ(error.kind(), Error::Kind::dataConversionFailed);
            EXPECT_EQ(error.description(), "Failed to convert string to UTF-8 data");
        }
    } else {
        EXPECT_EQ(store_.getString("asc-key-id"), c.asString);
    }
    EXPECT_EQ(store_.getData("asc-key-id"), c.asData);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeychainValueForms,
    ::testing::Values(ValueFormCase{"TextForm", "s:aGVsbG8=", "hello", false, std::nullopt},
                      ValueFormCase{"BytesForm", "aGVsbG8=", "hello", false, "hello"},
                      ValueFormCase{"EmptyText", "s:", "", false, std::nullopt},
                      ValueFormCase{"TextFormNotBase64", "s:***", std::nullopt, true, std::nullopt},
                      ValueFormCase{"BytesFormNotBase64", "***", std::nullopt, false, std::nullopt},
                      // Valid base64 of bytes that are not UTF-8.
                      ValueFormCase{"TextFormNotUTF8", "s:/w==", std::nullopt, true, std::nullopt},
                      ValueFormCase{"BytesFormNotUTF8", "/w==", std::nullopt, false, std::string("\xff")}),
    [](const auto& info) { return info.param.name; });

TEST_F(KeychainStoreTest, FirstWriteCreatesPrivateFoldersAndFile) {
    EXPECT_EQ(store_.getString("asc-key-id"), std::nullopt);
    EXPECT_EQ(store_.getData("asc-key-id"), std::nullopt);

    const mode_t saved = ::umask(0);  // modes must not depend on the caller's umask
    store_.setString("KEY123", "asc-key-id");
    ::umask(saved);

    EXPECT_EQ(modeOf(base_.path() / "Pondrel"), 0700u);
    EXPECT_EQ(modeOf(store_.directory()), 0700u);
    EXPECT_EQ(modeOf(store_.fileURL()), 0600u);
    EXPECT_EQ(fileJSON(), (JSON{{"asc-key-id", "s:" + crypto::base64("KEY123")}}));
    EXPECT_EQ(slurp(store_.fileURL()).find('\n'), std::string::npos);  // compact
    EXPECT_EQ(store_.getString("asc-key-id"), "KEY123");
    for (const auto& entry : std::filesystem::directory_iterator(store_.directory())) {
        const auto name = entry.path().filename().string();
        EXPECT_TRUE(name == "credentials.json" || name == ".credentials.lock") << "left behind: " << name;
    }
}

TEST_F(KeychainStoreTest, ExistingFolderKeepsItsMode) {
    std::filesystem::create_directories(store_.directory());
    ::chmod(store_.directory().c_str(), 0750);
    store_.setString("x", "asc-key-id");
    EXPECT_EQ(modeOf(store_.directory()), 0750u);
}

TEST_F(KeychainStoreTest, EmptyValueNeverReplacesAStoredOne) {
    store_.setString("KEY", "asc-key-id");
    const auto before = slurp(store_.fileURL());
    store_.setString("", "asc-key-id");
    EXPECT_EQ(slurp(store_.fileURL()), before);
    EXPECT_EQ(store_.getString("asc-key-id"), "KEY");

    store_.setString("", "asc-issuer-id");
    EXPECT_EQ(fileJSON()["asc-issuer-id"], "s:");
    EXPECT_EQ(store_.getString("asc-issuer-id"), "");
}

TEST_F(KeychainStoreTest, BytesAndTextCrossReads) {
    store_.setData("plain text", "asc-vendor-number");
    EXPECT_EQ(store_.getString("asc-vendor-number"), "plain text");
    store_.setString("text", "asc-key-id");
    EXPECT_EQ(store_.getData("asc-key-id"), std::nullopt);
}

TEST_F(KeychainStoreTest, DeleteRewritesEvenWhenAbsent) {
    store_.deleteAccount("asc-key-id");
    EXPECT_EQ(fileJSON(), JSON::object());

    store_.setString("a", "asc-key-id");
    store_.setString("b", "asc-issuer-id");
    store_.deleteAccount("asc-key-id");
    EXPECT_EQ(store_.getString("asc-key-id"), std::nullopt);
    EXPECT_EQ(store_.getString("asc-issuer-id"), "b");
}

TEST_F(KeychainStoreTest, GlobalAndNamespacedEntriesAreIndependent) {
    const std::string ns = "ws-c3a1f2b4-5d6e-4f70-8a9b-0c1d2e3f4a5b";
    const auto scoped = KeychainStore::accountName("asc-key-id", ns);
    EXPECT_EQ(scoped, ns + ".asc-key-id");
    store_.setString("global", "asc-key-id");
    store_.setString("scoped", scoped);
    store_.deleteAccount("asc-key-id");
    EXPECT_EQ(store_.getString(scoped), "scoped");
    EXPECT_EQ(store_.getString("asc-key-id"), std::nullopt);
}

TEST(KeychainAccountNames, NamespaceComposition) {
    EXPECT_EQ(KeychainStore::accountName("asc-key-id", std::nullopt), "asc-key-id");
    EXPECT_EQ(KeychainStore::accountName("asc-key-id", std::string()), "asc-key-id");
    EXPECT_EQ(KeychainStore::accountName("asc-key-id", std::string("app-1")), "app-1.asc-key-id");
}

TEST(KeychainAccountNames, SecretAccounts) {
    for (const char* secret : {"asc-private-key-pem", "anthropic-api-key", "ws-abc.asc-private-key-pem",
                               "app-1.anthropic-api-key"}) {
        EXPECT_TRUE(KeychainStore::isSecretAccount(secret)) << secret;
    }
    for (const char* plain : {"asc-key-id", "anthropic-model", "asc-private-key-path", ".asc-private-key-pem",
                              "xasc-private-key-pem", "asc-private-key-pem.x", ""}) {
        EXPECT_FALSE(KeychainStore::isSecretAccount(plain)) << plain;
    }
}

// A file that exists but cannot be decoded reads as empty and is never replaced by a write.
class KeychainBrokenFile : public KeychainStoreTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(KeychainBrokenFile, ReadsAsEmptyAndIsNeverLost) {
    writeFile(GetParam());
    EXPECT_EQ(store_.getString("asc-key-id"), std::nullopt);
    for (auto write : std::vector<std::function<void()>>{
             [&] { store_.setString("KEY", "asc-key-id"); }, [&] { store_.setData("x", "asc-key-id"); },
             [&] { store_.deleteAccount("asc-key-id"); },
             [&] { store_.setString("PEM", "asc-private-key-pem"); }}) {
        try {
            write();
            FAIL() << "a write replaced an undecodable file";
        } catch (const Error& error) {
            EXPECT_EQ(error.kind(), Error::Kind::ioFailed);
            EXPECT_NE(error.description().find(store_.fileURL().string()), std::string::npos)
                << error.description();
            EXPECT_EQ(error.description().rfind("Credential I/O failed: ", 0), 0u);
        }
        EXPECT_EQ(slurp(store_.fileURL()), GetParam());
    }
    EXPECT_TRUE(secrets_->items().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, KeychainBrokenFile,
                         ::testing::Values("[\"s:YQ==\"]", "{\"asc-key-id\":1}", "{\"a\":\"s:YQ==\",",
                                           std::string(), "\xff\xfe"));

TEST_F(KeychainStoreTest, SecretsGoToTheSecretBackendNeverTheFile) {
    const std::string ns = "ws-c3a1f2b4-5d6e-4f70-8a9b-0c1d2e3f4a5b";
    const std::string pem = "-----BEGIN PRIVATE KEY-----\nMIGT\n-----END PRIVATE KEY-----";
    store_.setString(pem, "asc-private-key-pem");
    store_.setString("sk-secret", ns + ".anthropic-api-key");
    store_.setString("model", "anthropic-model");

    const auto bytes = slurp(store_.fileURL());
    EXPECT_EQ(fileJSON(), (JSON{{"anthropic-model", "s:" + crypto::base64("model")}}));
    EXPECT_EQ(bytes.find(crypto::base64(pem)), std::string::npos);
    EXPECT_EQ(secrets_->items().at({"com.quenlow.pondrel", "asc-private-key-pem"}),
              "s:" + crypto::base64(pem));
    EXPECT_EQ(store_.getString("asc-private-key-pem"), pem);
    EXPECT_EQ(store_.getString(ns + ".anthropic-api-key"), "sk-secret");

    store_.deleteAccount("asc-private-key-pem");
    EXPECT_EQ(store_.getString("asc-private-key-pem"), std::nullopt);
    EXPECT_EQ(secrets_->items().count({"com.quenlow.pondrel", "asc-private-key-pem"}), 0u);
}

TEST_F(KeychainStoreTest, PlainSecretsInTheFileAreReadThenMovedOnTheNextWrite) {
    const std::string ns = "app-0f0e0d0c-0b0a-4908-8706-050403020100";
    writeFile(compactJSON(JSON{{"asc-private-key-pem", "s:" + crypto::base64("PEM")},
                               {ns + ".anthropic-api-key", crypto::base64("AIKEY")},
                               {"asc-key-id", "s:" + crypto::base64("KID")}}));
    EXPECT_EQ(store_.getString("asc-private-key-pem"), "PEM");
    EXPECT_EQ(store_.getData(ns + ".anthropic-api-key"), "AIKEY");

    store_.setString("ISS", "asc-issuer-id");  // any write migrates

    EXPECT_EQ(fileJSON(), (JSON{{"asc-key-id", "s:" + crypto::base64("KID")},
                                {"asc-issuer-id", "s:" + crypto::base64("ISS")}}));
    EXPECT_EQ(secrets_->items().size(), 2u);
    EXPECT_EQ(store_.getString("asc-private-key-pem"), "PEM");
    EXPECT_EQ(store_.getString(ns + ".anthropic-api-key"), "AIKEY");
}

TEST_F(KeychainStoreTest, KeyringValueShadowsAStalePlainOne) {
    secrets_->store("com.quenlow.pondrel", "asc-private-key-pem", "s:" + crypto::base64("NEW"));
    writeFile(compactJSON(JSON{{"asc-private-key-pem", "s:" + crypto::base64("OLD")}}));
    EXPECT_EQ(store_.getString("asc-private-key-pem"), "NEW");
    store_.setString("K", "asc-key-id");
    EXPECT_FALSE(fileJSON().contains("asc-private-key-pem"));
    EXPECT_EQ(store_.getString("asc-private-key-pem"), "NEW");
}

TEST_F(KeychainStoreTest, WithoutASecretServiceStoringASecretFailsClearly) {
    secrets_->setAvailable(false);
    store_.setString("KID", "asc-key-id");
    const auto before = slurp(store_.fileURL());
    try {
        store_.setString("PEM", "asc-private-key-pem");
        FAIL() << "a secret was stored without a Secret Service";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), Error::Kind::ioFailed);
        EXPECT_NE(error.description().find("keyring"), std::string::npos);
        EXPECT_NE(error.description().find("VANTREL_ASC_KEY_PEM"), std::string::npos);
        EXPECT_EQ(error.description().find("PEM\""), std::string::npos);
    }
    EXPECT_EQ(slurp(store_.fileURL()), before);
    EXPECT_EQ(store_.getString("asc-private-key-pem"), std::nullopt);
}

TEST_F(KeychainStoreTest, WithoutASecretServicePlainSecretsStayReadable) {
    writeFile(compactJSON(JSON{{"asc-private-key-pem", "s:" + crypto::base64("PEM")}}));
    secrets_->setAvailable(false);
    store_.setString("KID", "asc-key-id");  // cannot move the secret, so it is kept, not lost
    EXPECT_EQ(store_.getString("asc-private-key-pem"), "PEM");
    EXPECT_THROW(store_.deleteAccount("asc-private-key-pem"), Error);
    EXPECT_EQ(store_.getString("asc-private-key-pem"), "PEM");
}

TEST_F(KeychainStoreTest, ConcurrentWritersInOneProcessLoseNothing) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 6; ++t) {
        writers.emplace_back([this, t] {
            for (int i = 0; i < 10; ++i)
                store_.setString(std::to_string(i), "t" + std::to_string(t) + "-" + std::to_string(i));
        });
    }
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(fileJSON().size(), 60u);
}

TEST_F(KeychainStoreTest, WritersInTwoProcessesLoseNothing) {
    store_.setString("seed", "seed");
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int status = 0;
            try {
                KeychainStore store(KeychainStore::defaultService, base_.path(), secrets_);
                for (int i = 0; i < 15; ++i)
                    store.setString("v", "p" + std::to_string(p) + "-" + std::to_string(i));
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(fileJSON().size(), 31u);
}

// The in-memory keyring with a step run after a lookup or a store, to put another writer or a broken
// folder exactly between two steps of a write.
class SteppedBackend final : public SecretBackend {
public:
    std::optional<std::string> lookup(const std::string& service, const std::string& account) const override {
        auto found = inner.lookup(service, account);
        run(afterLookup);
        return found;
    }
    void store(const std::string& service, const std::string& account,
               const std::string& value) const override {
        inner.store(service, account, value);
        run(afterStore);
    }
    void remove(const std::string& service, const std::string& account) const override {
        inner.remove(service, account);
    }

    testing::InMemorySecretBackend inner;
    mutable std::function<void()> afterLookup, afterStore;  // each runs once

private:
    static void run(std::function<void()>& step) {
        if (auto once = std::exchange(step, nullptr))
            once();
    }
};

class KeychainStoreSteppedTest : public ::testing::Test {
protected:
    testing::TemporaryFolder base_;
    std::shared_ptr<SteppedBackend> secrets_ = std::make_shared<SteppedBackend>();
    KeychainStore store_{KeychainStore::defaultService, base_.path(), secrets_};
    const std::string account_ =
        KeychainStore::accountName(KeychainStore::AccountKey::anthropicAPIKey, "ws-1");
};

// Another writer stores a key while an empty value is being saved: the key survives.
TEST_F(KeychainStoreSteppedTest, EmptyValueRuleIsDecidedUnderTheWriteLock) {
    store_.setString("", account_);
    std::future<void> other;
    secrets_->afterLookup = [&] {
        other = std::async(std::launch::async, [&] {
            KeychainStore(KeychainStore::defaultService, base_.path(), secrets_)
                .setString("sk-new", account_);
        });
        other.wait_for(std::chrono::milliseconds(300));  // it waits for the lock once the rule is under it
    };
    store_.setString("", account_);
    other.get();
    EXPECT_EQ(store_.getString(account_), "sk-new");
}

// The folder turns into a regular file after the keyring took the new key: the save fails and the
// keyring keeps the key it had.
TEST_F(KeychainStoreSteppedTest, FailedFileWritePutsTheKeyringsEarlierSecretBack) {
    store_.setString("sk-old", account_);
    secrets_->afterStore = [&] {
        std::filesystem::rename(store_.directory(), base_.path() / "moved");
        spit(store_.directory(), "a file where the folder was");
    };
    try {
        store_.setString("sk-new", account_);
        ADD_FAILURE() << "the save was reported as done";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), Error::Kind::ioFailed);
    }
    EXPECT_EQ(secrets_->inner.lookup(KeychainStore::defaultService, account_),
              "s:" + crypto::base64("sk-old"));

    const auto fresh = KeychainStore::accountName(KeychainStore::AccountKey::ascPrivateKeyPEM, "ws-2");
    std::filesystem::remove(store_.directory());
    std::filesystem::rename(base_.path() / "moved", store_.directory());
    secrets_->afterStore = [&] {
        std::filesystem::rename(store_.directory(), base_.path() / "moved");
        spit(store_.directory(), "again");
    };
    EXPECT_THROW(store_.setString("-----BEGIN PRIVATE KEY-----", fresh), Error);
    EXPECT_FALSE(secrets_->inner.lookup(KeychainStore::defaultService, fresh));  // none before, none after
}

}  // namespace
}  // namespace vantrel
