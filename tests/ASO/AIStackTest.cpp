/*
 * Checks that the credentials loader gives the same fixed answers for each namespace tried, and
 * that the client stack built from it keeps its cache and cost log under one base folder. The
 * fixture supplies a temporary home, a proxy address in the environment and an in-memory secret
 * backend behind a keychain store. The stack test unwraps the client layer by layer and checks
 * that the caching layer holds the very cache and recorder the stack exposes.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "Core/AI/AnthropicCredentialsLoader.hpp"
#include "Core/AI/CachedClaudeClient.hpp"
#include "Core/ASO/ASOClaudeStack.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Foundation/Files.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using testing::ScopedEnvironment;
using testing::TemporaryHome;

// Members are built in declaration order: the keychain needs the temporary home's data folder and
// the loader needs the keychain, so reordering them would use unbuilt objects.
class AIStackTest : public ::testing::Test {
protected:
    TemporaryHome home;
    ScopedEnvironment url{"VANTREL_AI_PROXY_URL", "https://proxy.example"};
    std::shared_ptr<const KeychainStore> keychain = std::make_shared<const KeychainStore>(
        KeychainStore::defaultService, home.dataHome(), std::make_shared<testing::InMemorySecretBackend>());
    AnthropicCredentialsLoader loader{keychain};
};

TEST_F(AIStackTest, LoaderAnswersFixedValuesAndStoresNothing) {
    auto http = CurlHTTPClient::shared();
    // No namespace, an empty one and two different ids must all give the same client settings,
    // model and key.
    for (const std::optional<std::string>& ns :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("app-1a2b"), std::optional<std::string>("ws-9f")}) {
        const auto client = loader.loadClient(ns, http);
        EXPECT_EQ(client->apiKey(), "");
        EXPECT_EQ(client->inner().proxyURL(), "https://proxy.example");
        EXPECT_EQ(client->inner().maxRetries(), 3);
        EXPECT_EQ(client->inner().bundleID(), "com.dravesk.vantrel");
        EXPECT_EQ(client->inner().http(), http);
        EXPECT_EQ(loader.loadModel(ns), "openai/gpt-4.1-mini");
        EXPECT_EQ(loader.loadAPIKey(ns), "kestrio-managed");
    }
    // Saving and clearing must leave no trace: no override can be read back, and the keychain
    // folder must not even have been created.
    loader.saveAPIKey("sk-secret", "ws-9f");
    loader.saveModel("other", "ws-9f");
    loader.clearOverride("ws-never");
    EXPECT_FALSE(loader.hasOverride("ws-9f"));
    EXPECT_EQ(loader.loadOverrideAPIKey("ws-9f"), std::nullopt);
    EXPECT_EQ(loader.loadOverrideModel("ws-9f"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(keychain->directory()));
}

TEST_F(AIStackTest, DefaultStackLivesInTheApplicationSupportFolder) {
    const auto stack = ASOClaudeStack::make(loader, std::nullopt, 86400);
    const auto base = home.dataHome() / "Pondrel" / "aso";
    EXPECT_EQ(ASOClaudeStack::defaultBaseDirectory(), base);
    EXPECT_TRUE(std::filesystem::is_directory(base / "cache"));
    EXPECT_EQ(stack.cache->directoryURL(), base / "cache");
    EXPECT_EQ(stack.cache->ttl(), 86400);
    EXPECT_EQ(stack.costRecorder->logURL(), base / "costs.jsonl");
    EXPECT_EQ(stack.model, "openai/gpt-4.1-mini");

    // The cast fails if the outermost client is not the caching one; the assertion then stops the
    // test before the null pointer is used.
    const auto* cached = dynamic_cast<const CachedClaudeClient*>(stack.client.get());
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->cache(), stack.cache);
    EXPECT_EQ(cached->costRecorder(), stack.costRecorder);
    const auto* inner = dynamic_cast<const ClaudeClient*>(cached->inner().get());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->inner().proxyURL(), "https://proxy.example");

    // Same arguments, same folder, yet a new cache object: make does not hand out a shared stack.
    const auto again = ASOClaudeStack::make(loader, std::nullopt, 86400);
    EXPECT_NE(again.cache, stack.cache);
}

TEST_F(AIStackTest, BaseFolderIsCreatedOrItsFailureThrown) {
    const auto deep = home.home() / "a" / "b" / "aso";
    ASOClaudeStack::make(loader, deep, 60);
    EXPECT_TRUE(std::filesystem::is_directory(deep / "cache"));

    // A regular file stands where the base folder should be, so no cache folder can be created
    // beneath it.
    const auto file = home.home() / "plain-file";
    files::writeFileAtomically(file, "x");
    EXPECT_THROW(ASOClaudeStack::make(loader, file, 60), files::FileError);
}

}  // namespace
}  // namespace vantrel
