/*
 * Checks which App Store Connect credentials the resolver picks, and the wording of its errors
 * when it cannot use any. The fixture puts a keychain and a hand-off store under a temporary home;
 * the tests seed these and the environment variables, then call resolveKey or loadRawASC on a
 * newly built resolver. The order pinned down is environment, then handed-off workspace, then
 * global entries, and a workspace without a usable key is an error instead of a step down to the
 * global one. resolveKey parses the PEM while loadRawASC hands the text on, so the two can answer
 * differently for the same input. The last test covers the AI client made by the same resolver.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Core/AI/ClaudeClient.hpp"
#include "Core/AI/ClaudeError.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Crypto.hpp"
#include "Server/Credentials/CredentialsResolver.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryHome.hpp"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace vantrel::mcp {
namespace {

// A fresh P-256 private key as PKCS #8 PEM.
std::string generatePEM() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    BIO* bio = BIO_new(BIO_s_mem());
    // The null cipher and passphrase arguments leave the PEM unencrypted, so it can be parsed
    // without a prompt.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    // data points into the BIO's own buffer and is not null-terminated, so the string is built
    // from the length and before BIO_free.
    const long length = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(length));
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

// The fixture clears these around each test. A further variable set with setenv in a test has to
// be listed here, or it leaks into the next one.
const char* kVariables[] = {"VANTREL_ASC_KEY_ID", "VANTREL_ASC_ISSUER_ID", "VANTREL_ASC_KEY_PEM",
                            "VANTREL_ASC_KEY_PEM_PATH"};

class CredentialsResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            // The value is copied into saved_ before unsetenv, which may invalidate the pointer
            // getenv returned.
            if (const char* value = std::getenv(name))
                saved_.emplace_back(name, value);
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        // Clearing comes first, so a variable that a test set but that was absent at the start
        // does not outlive the test; the saved ones are then put back.
        for (const char* name : kVariables)
            ::unsetenv(name);
        for (const auto& [name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
    }

    // Stores a key under a workspace namespace, or as the global key for nullopt. An empty
    // argument skips its entry and leaves what is already stored, which lets a test build an
    // incomplete key and complete it with a second call.
    void storeKey(const std::optional<std::string>& nameSpace, const std::string& keyID,
                  const std::string& issuer, const std::string& pem) {
        if (!keyID.empty())
            keychain_.setString(keyID, KeychainStore::accountName("asc-key-id", nameSpace));
        if (!issuer.empty())
            keychain_.setString(issuer, KeychainStore::accountName("asc-issuer-id", nameSpace));
        if (!pem.empty())
            keychain_.setString(pem, KeychainStore::accountName("asc-private-key-pem", nameSpace));
    }
    void handOff(const std::string& nameSpace, const std::string& name) {
        handoff_.save(MCPHandoff{1, nameSpace, name});
    }
    // Built anew on each use, so a test can change the environment or the stores between two calls
    // without state in an earlier resolver playing a part.
    CredentialsResolver resolver() const { return CredentialsResolver(keychain_, handoff_); }

    // Turns an expected error into text for comparison. Other exception types are not caught here
    // and fail the test by escaping; a call that returns normally gives a text that matches none
    // of the expected messages.
    static std::string failure(const std::function<void()>& call) {
        try {
            call();
        } catch (const CredentialsError& error) {
            return error.description();
        }
        return "no failure";
    }

    // Declaration order matters: keychain_ and handoff_ are initialized from home_, and keychain_
    // also from secrets_, so both must come before them.
    vantrel::testing::TemporaryHome home_;
    // Shared with the keychain, so a test can switch the backend's availability after the keychain
    // has been built.
    std::shared_ptr<vantrel::testing::InMemorySecretBackend> secrets_ =
        std::make_shared<vantrel::testing::InMemorySecretBackend>();
    KeychainStore keychain_{"com.quenlow.pondrel", home_.dataHome(), secrets_};
    MCPHandoffStore handoff_{"com.quenlow.pondrel", home_.dataHome()};
    // A real key, because resolveKey parses it; a placeholder text would end in an error.
    std::string pem_ = generatePEM();
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(CredentialsResolverTest, TheEnvironmentComesFirst) {
    // A complete global key is present as well, so the results below show precedence and not just
    // the lack of an alternative.
    storeKey(std::nullopt, "GLOBAL", "issuer", pem_);
    ::setenv("VANTREL_ASC_KEY_ID", "ENVKEY", 1);
    ::setenv("VANTREL_ASC_ISSUER_ID", "env-issuer", 1);
    ::setenv("VANTREL_ASC_KEY_PEM", ("\n\n" + pem_ + "\n\n").c_str(), 1);  // blank lines are trimmed
    ::setenv("VANTREL_ASC_KEY_PEM_PATH", "/nowhere/AuthKey.p8", 1);        // not read: the PEM wins
    const auto key = resolver().resolveKey();
    EXPECT_EQ(key.source, "environment variables");
    EXPECT_EQ(key.auth.keyID(), "ENVKEY");
    EXPECT_EQ(resolver().loadRawASC().keyID, "ENVKEY");
}

TEST_F(CredentialsResolverTest, AnEmptyPEMVariableFallsBackToTheFileAndAnUnreadableFileIsInvalid) {
    ::setenv("VANTREL_ASC_KEY_ID", "ENVKEY", 1);
    ::setenv("VANTREL_ASC_ISSUER_ID", "env-issuer", 1);
    ::setenv("VANTREL_ASC_KEY_PEM", "", 1);
    const auto path = home_.home() / "AuthKey.p8";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // resolver reads it.
    std::ofstream(path) << pem_;
    ::setenv("VANTREL_ASC_KEY_PEM_PATH", path.c_str(), 1);
    EXPECT_EQ(resolver().resolveKey().source, "environment variables");
    // The file's text comes back unchanged, including the newline that ends a PEM block.
    EXPECT_EQ(resolver().loadRawASC().privateKeyPEM, pem_);

    ::setenv("VANTREL_ASC_KEY_PEM_PATH", (home_.home() / "missing.p8").c_str(), 1);
    // For the same missing file resolveKey reports the path, while loadRawASC below reports the
    // PEM as not given. Just the start is compared, since the rest is the cause of the read
    // failure.
    EXPECT_TRUE(failure([&] { resolver().resolveKey(); })
                    .starts_with("Invalid ASC private key: could not read " +
                                 (home_.home() / "missing.p8").string() + ": "));
    EXPECT_EQ(
        failure([&] { resolver().loadRawASC(); }),
        "App Store Connect credentials not configured: VANTREL_ASC_KEY_PEM[_PATH] is required when KEY_ID + "
        "ISSUER_ID are set via env vars");

    ::setenv("VANTREL_ASC_KEY_PEM", "not a key", 1);
    EXPECT_TRUE(failure([&] { resolver().resolveKey(); }).starts_with("Invalid ASC private key: "));
    // The path variable still names the missing file, so getting this text back shows that a
    // non-empty PEM takes precedence in loadRawASC too.
    EXPECT_EQ(resolver().loadRawASC().privateKeyPEM, "not a key");  // handed on unparsed
}

TEST_F(CredentialsResolverTest, IdsWithoutAPEMOrOnlyOneIdIgnoreTheEnvironment) {
    storeKey(std::nullopt, "GLOBAL", "issuer", pem_);
    ::setenv("VANTREL_ASC_KEY_ID", "ENVKEY", 1);
    // A key id alone does not count as an environment key for either method, and nothing of it is
    // mixed into the stored one.
    EXPECT_EQ(resolver().resolveKey().source, "global credentials");
    EXPECT_EQ(resolver().loadRawASC().keyID, "GLOBAL");
    ::setenv("VANTREL_ASC_ISSUER_ID", "env-issuer", 1);
    EXPECT_EQ(resolver().resolveKey().source, "global credentials");
    // With both ids but no PEM the methods part ways: resolveKey goes on to the global key,
    // loadRawASC stops with an error even though that key is stored.
    EXPECT_TRUE(failure([&] { resolver().loadRawASC(); }).ends_with("are set via env vars"));
}

TEST_F(CredentialsResolverTest, AHandedOffWorkspaceUsesItsOwnKeyAlone) {
    // Were the resolver to fall back, this complete global key would make the calls below succeed.
    storeKey(std::nullopt, "GLOBAL", "issuer", pem_);
    handOff("ws-1", "Studio");
    const std::string missing =
        "App Store Connect credentials not configured: Workspace 'Studio' has no App Store "
        "Connect credentials.\nOpen Vantrel → Settings → App Store Connect to add a key, "
        "then return.";
    // No values of its own, then an incomplete key: never completed from the global entries.
    EXPECT_EQ(failure([&] { resolver().resolveKey(); }), missing);
    // The empty issuer is not stored, so the workspace has a key id and a PEM but no issuer id.
    storeKey("ws-1", "WSKEY", "", pem_);
    EXPECT_EQ(failure([&] { resolver().resolveKey(); }), missing);
    EXPECT_EQ(failure([&] { resolver().loadRawASC(); }),
              "App Store Connect credentials not configured: Workspace 'Studio' has no App Store Connect API "
              "key.\nOpen Vantrel → Settings → App Store Connect to add one.");

    // Same namespace again, now with the issuer id that was lacking; the global issuer must not
    // appear in the result.
    storeKey("ws-1", "WSKEY", "ws-issuer", pem_);
    const auto key = resolver().resolveKey();
    EXPECT_EQ(key.source, "workspace 'Studio'");
    EXPECT_EQ(key.auth.keyID(), "WSKEY");
    EXPECT_EQ(key.auth.issuerID(), "ws-issuer");
}

TEST_F(CredentialsResolverTest, AStoredKeyThatDoesNotParseReportsTheWorkspace) {
    storeKey("ws-1", "WSKEY", "ws-issuer", "garbage");
    handOff("ws-1", "Studio");
    // A bad PEM from the environment is reported as an invalid key, but a bad stored one is
    // reported as the workspace having no credentials.
    EXPECT_TRUE(failure([&] {
                    resolver().resolveKey();
                }).find("Workspace 'Studio' has no App Store Connect credentials") != std::string::npos);
}

TEST_F(CredentialsResolverTest, WithoutAnySourceTheGuidanceNamesEveryWay) {
    EXPECT_EQ(failure([&] { resolver().resolveKey(); }),
              "App Store Connect credentials not configured: " + noWorkspaceText());
    // The type is checked directly because failure() catches CredentialsError and the type
    // expected here is ASCError.
    EXPECT_THROW(resolver().loadRawASC(), ASCError);
    storeKey(std::nullopt, "GLOBAL", "issuer", pem_);
    EXPECT_EQ(resolver().resolveKey().source, "global credentials");
    const auto raw = resolver().loadRawASC();
    EXPECT_EQ(raw.issuerID, "issuer");
    EXPECT_EQ(raw.privateKeyPEM, pem_);
}

// A hand-off file the server cannot use must stop it: the global key may belong to another team.
TEST_F(CredentialsResolverTest, AnUnusableHandoffFileIsAnErrorNamingItNeverAFallback) {
    storeKey(std::nullopt, "GLOBAL", "issuer", pem_);
    const std::string path = handoff_.fileURL().string();
    // Each pair holds the file's text and a phrase the error must contain: an unsupported version,
    // a record lacking its namespace, and text that is not JSON.
    const std::pair<std::string, std::string> files[] = {
        {R"({"version":2,"workspaceNamespace":"ws-1","workspaceName":"Studio"})", "hand-off version 2"},
        {R"({"version":1,"workspaceName":"Studio"})", "not a hand-off record"},
        {"{broken", "not a hand-off record"},
    };
    for (const auto& [text, problem] : files) {
        // The file is written directly instead of through handOff, which could not produce these
        // broken records. Nothing has been saved yet, so the folder may not exist.
        std::filesystem::create_directories(handoff_.directory());
        std::ofstream(handoff_.fileURL(), std::ios::trunc) << text;
        for (const auto& call : {std::function<void()>([&] { resolver().resolveKey(); }),
                                 std::function<void()>([&] { resolver().loadRawASC(); })}) {
            const std::string message = failure(call);
            EXPECT_TRUE(
                message.starts_with("App Store Connect credentials not configured: The workspace "
                                    "hand-off file " +
                                    path + " cannot be used: "))
                << message;
            EXPECT_NE(message.find(problem), std::string::npos) << message;
        }
    }
    std::filesystem::remove(handoff_.fileURL());
    // The path was cleared just above so that a directory can take the file's name. It must count
    // as an unusable hand-off, not as an absent one.
    std::filesystem::create_directory(handoff_.fileURL());  // there, but not readable as a file
    EXPECT_NE(failure([&] { resolver().resolveKey(); }).find("hand-off file " + path), std::string::npos);
    std::filesystem::remove(handoff_.fileURL());
    // With the hand-off truly gone the global key is used again, so absence and unusability stay
    // distinct.
    EXPECT_EQ(resolver().resolveKey().source, "global credentials");
}

TEST_F(CredentialsResolverTest, ABrokenCredentialFileIsReportedWithItsPathAndCause) {
    std::filesystem::create_directories(keychain_.directory());
    std::ofstream(keychain_.fileURL()) << "{not json";
    const std::string expected = "App Store Connect credentials not configured: " +
                                 credentialFileText(keychain_.fileURL().string(), "not valid JSON");
    EXPECT_EQ(failure([&] { resolver().resolveKey(); }), expected);
    EXPECT_EQ(failure([&] { resolver().loadRawASC(); }), expected);
    handOff("ws-1", "Studio");
    // A hand-off does not change the message: the broken file is reported, not a workspace without
    // a key.
    EXPECT_EQ(failure([&] { resolver().resolveKey(); }), expected);
    // The expected text above comes from the same helper the message is compared with, so this
    // pins part of its wording independently.
    EXPECT_NE(expected.find(keychain_.fileURL().string() + " cannot be read: not valid JSON"),
              std::string::npos);
}

// Without a session bus the server once said no workspace was configured, which sent the user to a
// settings pane that shows the key as there.
TEST_F(CredentialsResolverTest, AKeyHiddenByAnUnreachableSecretServiceNamesTheServiceAndTheEnvironment) {
    storeKey(std::nullopt, "GLOBAL", "issuer", pem_);
    storeKey("ws-1", "TEAM", "issuer-2", pem_);
    // Switched off after storing, so the keys exist but cannot be fetched.
    secrets_->setAvailable(false);
    const std::string reason = "no Secret Service is reachable (test)";
    const std::string global =
        "App Store Connect credentials cannot be read: " + secretServiceText(reason, std::nullopt);
    EXPECT_EQ(failure([&] { resolver().resolveKey(); }), global);
    EXPECT_EQ(failure([&] { resolver().loadRawASC(); }), global);
    // Spells out the helper's text in full; the two comparisons above would still hold if its
    // wording changed along with the resolver's.
    EXPECT_EQ(
        global,
        "App Store Connect credentials cannot be read: the App Store Connect private key of the global "
        "credentials is kept in the desktop's Secret Service, which could not be reached: " +
            reason +
            ".\nStart the server in the desktop session whose Secret Service holds the key,\nor set "
            "VANTREL_ASC_KEY_ID + VANTREL_ASC_ISSUER_ID + VANTREL_ASC_KEY_PEM[_PATH]\nenv vars to use a "
            "one-off API key.");
    handOff("ws-1", "Studio");
    const std::string workspace =
        "App Store Connect credentials cannot be read: " + secretServiceText(reason, "Studio");
    // Both the global and the workspace key are hidden now, and the error must name the workspace,
    // the one the hand-off selects.
    EXPECT_EQ(failure([&] { resolver().resolveKey(); }), workspace);
    EXPECT_EQ(failure([&] { resolver().loadRawASC(); }), workspace);
    EXPECT_NE(workspace.find("private key of workspace 'Studio' is kept"), std::string::npos);

    // The environment's key does instead; and the service back, the stored key is found again.
    ::setenv("VANTREL_ASC_KEY_ID", "ENVKEY", 1);
    ::setenv("VANTREL_ASC_ISSUER_ID", "env-issuer", 1);
    ::setenv("VANTREL_ASC_KEY_PEM", pem_.c_str(), 1);
    EXPECT_EQ(resolver().resolveKey().source, "environment variables");
    // The environment would otherwise still win and hide whether the stored key is found again.
    for (const char* name : kVariables)
        ::unsetenv(name);
    secrets_->setAvailable(true);
    EXPECT_EQ(resolver().resolveKey().source, "workspace 'Studio'");
}

TEST_F(CredentialsResolverTest, WithoutStoredIdsAnUnreachableSecretServiceHidesNothing) {
    // Nothing has been stored, so the outage must not be blamed: the user gets the ordinary
    // guidance for adding a key.
    secrets_->setAvailable(false);
    EXPECT_EQ(failure([&] { resolver().resolveKey(); }),
              "App Store Connect credentials not configured: " + noWorkspaceText());
    handOff("ws-1", "Studio");
    EXPECT_EQ(failure([&] { resolver().resolveKey(); }),
              "App Store Connect credentials not configured: " + workspaceCredentialsText("Studio"));
}

// Connect leaves the secret out of the assistant's file: the error says where the user puts it.
TEST_F(CredentialsResolverTest, TheAIClientsMissingSecretNamesWhereToSetIt) {
    vantrel::testing::ScopedEnvironment url("VANTREL_AI_PROXY_URL", "https://proxy.example");
    vantrel::testing::ScopedEnvironment secret("VANTREL_AI_PROXY_SECRET", std::nullopt);
    // Outside the try block: building the client must succeed without the secret, and the error is
    // expected from send.
    const auto ai = resolver().makeClaude();
    ClaudeRequest request;
    request.model = ai.model;
    request.messages = {{"user", "Hallo"}};
    try {
        ai.client->send(request);
        FAIL() << "sent without a secret";
    } catch (const ClaudeError& error) {
        EXPECT_EQ(
            error.description(),
            "The AI service is not configured: VANTREL_AI_PROXY_SECRET is not set. Set it under \"env\" in "
            "the \"vantrel\" entry of your AI assistant's MCP configuration file (Vantrel's Settings \u2192 "
            "AI Integration names the file), then restart the assistant. Vantrel's Connect leaves the "
            "secret out of that file.");
    }
}

}  // namespace
}  // namespace vantrel::mcp
