// The English locale expansion: how a reply fills the four locales, the counters and totals, the real
// advisor on a fake AI client, and the apply against the stand-in App Store Connect.
#include <gtest/gtest.h>

#include "Core/AI/ClaudeError.hpp"
#include "Core/Client/ASCClient.hpp"
#include "Core/Client/ASCError.hpp"
#include "Vantrel/Metadata/EnglishExpansionModel.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/FakeClaudeClient.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInMetadataWorld.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::FakeClaudeClient;
using vantrel::testing::InMemorySecretBackend;
using vantrel::testing::ScopedEnvironment;
using vantrel::testing::StandInASC;
using vantrel::testing::StandInMetadataWorld;
using Step = EnglishExpansionModel::Step;
using ApplyKind = EnglishExpansionModel::ApplyState::Kind;
using Tone = EnglishExpansionModel::CounterTone;
using Edits = std::map<std::string, std::string>;

// Takes a list of pairs rather than a map, so that a test can repeat a locale and control the
// order. Without entries it is still a valid reply with an empty array, after which each locale
// falls back to the base keywords.
std::string reply(const std::vector<std::pair<std::string, std::string>>& entries) {
    JSON list = JSON::array();
    for (const auto& [locale, keywords] : entries)
        list.push_back({{"locale", locale}, {"keywordsField", keywords}});
    return JSON{{"entries", list}, {"rationale", "Spread the terms."}}.dump();
}

class EnglishExpansionModelTest : public ::testing::Test {
protected:
    EnglishExpansionModelTest() {
        app_.id = "3F0C7C1E-0000-4000-8000-000000000001";
        app_.displayName = "Notes";
        app_.appStoreId = "100";
    }

    EnglishExpansionModel::Services services() {
        EnglishExpansionModel::Services services{
            .pool = WorkerPool::shared()};  // the key's check talks to the stand-in server
        auto claude = claude_;
        services.makeAIStack = [claude, this] {
            // Read when the stack is built, not when services() is called.
            if (stackFails_)
                throw std::runtime_error("Could not create the cache folder.");
            return ASOClaudeStack::Components{claude, "fake-model", nullptr, nullptr};
        };
        services.loadContext = [](std::stop_token) {
            AppContext context;
            context.displayName = "Notes";
            context.country = "us";
            return context;
        };
        services.keychain =
            KeychainStore(KeychainStore::defaultService, home_.dataHome() / "Pondrel", secrets_);
        services.clients = [this](ASCAuth auth) -> std::shared_ptr<const ASCClientProtocol> {
            return std::make_shared<ASCClient>(standIn_.makeClient(std::move(auth), 0));
        };
        return services;
    }

    // Each line uses a fresh keychain, which works because all of them write to the one backend in
    // secrets_. A test that skips this call has no credentials to apply with.
    void storeKey() {
        services().keychain.setString(StandInASC::keyID, KeychainStore::AccountKey::ascKeyID);
        services().keychain.setString(StandInASC::issuerID, KeychainStore::AccountKey::ascIssuerID);
        services().keychain.setString(standIn_.privateKeyPEM(), KeychainStore::AccountKey::ascPrivateKeyPEM);
    }

    // Queues the answer before starting, then runs events until the step leaves generating, be it
    // for review or failed. A failed ASSERT here ends only this helper, not the test that called
    // it.
    void generate(EnglishExpansionModel& model, const std::string& base, const std::string& answer) {
        claude_->reply(answer);
        model.setBaseKeywords(base);
        model.generate();
        ASSERT_TRUE(testing::processUntil([&] { return model.step() != Step::generating; }));
    }

    vantrel::testing::TemporaryHome home_;
    ScopedEnvironment loopback_{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    std::shared_ptr<InMemorySecretBackend> secrets_ = std::make_shared<InMemorySecretBackend>();
    std::shared_ptr<FakeClaudeClient> claude_ = std::make_shared<FakeClaudeClient>();
    StandInASC standIn_;
    ManagedApp app_;
    bool stackFails_ = false;
};

TEST_F(EnglishExpansionModelTest, AReplyFillsTheFourEnglishLocalesOnly) {
    EnglishExpansionModel model(app_, std::nullopt, services());
    EXPECT_FALSE(model.canGenerate());
    // Blank text counts as no base keywords.
    model.setBaseKeywords(" \n ");
    EXPECT_FALSE(model.canGenerate());
    // Later entries win, missing locales get the trimmed base, other codes are dropped.
    generate(
        model, "  notes,journal \n",
        reply({{"en-GB", "first"}, {"en-GB", "diary,colour"}, {"fr-FR", "carnet"}, {"en-US", "notes,todo"}}));
    ASSERT_EQ(model.step(), Step::review);
    // Compares the whole map, so a stray fr-FR entry would fail it just as a missing locale would.
    EXPECT_EQ(model.editedKeywords(), (Edits{{"en-AU", "notes,journal"},
                                             {"en-CA", "notes,journal"},
                                             {"en-GB", "diary,colour"},
                                             {"en-US", "notes,todo"}}));
    EXPECT_EQ(model.localized()->rationale, "Spread the terms.");
    const auto requests = claude_->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].model, "fake-model");
    EXPECT_EQ(requests[0].maxTokens, 4000);
    // Looks only for the base keywords, so the prompt's wording may change freely.
    EXPECT_NE(requests[0].messages.at(0).content.find("notes,journal"), std::string::npos);

    model.setKeywords("fr-FR", "carnet");  // no card, not kept
    EXPECT_EQ(model.editedKeywords().count("fr-FR"), 0u);
}

// The tone changes at two edges: 95 of 100 starts the warning, and 101 is the first count that is
// too long. A full 100 still fits and must not block the apply.
TEST_F(EnglishExpansionModelTest, CountersTotalsAndTheLimit) {
    EXPECT_EQ(EnglishExpansionModel::charCounter(94, 100),
              (EnglishExpansionModel::Counter{"94/100", Tone::secondary}));
    EXPECT_EQ(EnglishExpansionModel::charCounter(95, 100).tone, Tone::warning);
    EXPECT_EQ(EnglishExpansionModel::charCounter(100, 100).tone, Tone::warning);
    EXPECT_EQ(EnglishExpansionModel::charCounter(101, 100),
              (EnglishExpansionModel::Counter{"101/100", Tone::danger}));
    // The accented letter takes two bytes in UTF-8, so counting bytes would give 5.
    EXPECT_EQ(EnglishExpansionModel::counterFor("caf\xC3\xA9").text, "4/100");  // characters, not bytes

    EnglishExpansionModel model(app_, std::string(80, 'a'), services());
    // The empty reply leaves all four locales with the 80-character base: 4 x 80 = 320 indexed,
    // out of 4 x 100 = 400.
    generate(model, std::string(80, 'a'), reply({}));
    EXPECT_EQ(model.totalsText(), QStringLiteral("Total indexed: 320 chars across 4 locales"));
    EXPECT_EQ(model.maximumText(), QStringLiteral("320 / 400 max"));
    // True without a stored key; missing credentials only show once the apply runs.
    EXPECT_TRUE(model.canApply());
    // A single locale over the limit blocks the apply for all four.
    model.setKeywords("en-CA", std::string(101, 'b'));
    EXPECT_TRUE(model.hasOverLimitLocale());
    EXPECT_FALSE(model.canApply());
    model.setKeywords("en-CA", std::string(100, 'b'));
    EXPECT_TRUE(model.canApply());
}

struct AdvisorFailureCase {
    // Also becomes the end of the test's name, so it must be unique and hold only characters that
    // GoogleTest accepts there.
    const char* name;
    std::function<void(FakeClaudeClient&)> script;
    const char* message;
};

// The base fixture already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EnglishExpansionFailureTest : public EnglishExpansionModelTest,
                                    public ::testing::WithParamInterface<AdvisorFailureCase> {};

TEST_P(EnglishExpansionFailureTest, GenerationFailsWithTheAdvisorsText) {
    EnglishExpansionModel model(app_, std::string("notes"), services());
    // Scripts the client before generate() asks it. The fixture's helper is not used, since it
    // would queue a reply of its own.
    GetParam().script(*claude_);
    model.generate();
    ASSERT_TRUE(testing::processUntil([&] { return model.step() != Step::generating; }));
    EXPECT_EQ(model.step(), Step::failed);
    EXPECT_EQ(model.failureMessage(), QString::fromUtf8(GetParam().message));
    // Leaves the error but keeps the typed keywords, so the user can try again.
    model.back();
    EXPECT_EQ(model.step(), Step::input);
    EXPECT_EQ(model.baseKeywords(), "notes");
}

INSTANTIATE_TEST_SUITE_P(
    Replies, EnglishExpansionFailureTest,
    ::testing::Values(
        AdvisorFailureCase{"malformed", [](FakeClaudeClient& c) { c.reply("Sure! Here are some keywords."); },
                           "Claude's response wasn't valid JSON: no JSON object found"},
        AdvisorFailureCase{"empty", [](FakeClaudeClient& c) { c.reply("  \n "); },
                           "Claude returned an empty response."},
        AdvisorFailureCase{
            "notConfigured",
            [](FakeClaudeClient& c) { c.fail(ClaudeError::unauthorized("no signing secret")); },
            "Kestrio is not available: no signing secret"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnglishExpansionModelTest, AStackThatCannotBeBuiltFailsTheGeneration) {
    stackFails_ = true;
    EnglishExpansionModel model(app_, std::string("notes"), services());
    model.generate();
    ASSERT_TRUE(testing::processUntil([&] { return model.step() != Step::generating; }));
    // The exception's text reaches the user as it is, without a prefix.
    EXPECT_EQ(model.failureMessage(), QStringLiteral("Could not create the cache folder."));
}

class EnglishApplyTest : public EnglishExpansionModelTest {
protected:
    EnglishApplyTest() {
        JSON document = StandInMetadataWorld::appWithLocales(1);
        // Has to be a reference: the assignment below must change the document itself. The new
        // list has no en-CA, which is how the tests reach the skipped outcome.
        auto& localizations = document["apps"][0]["versions"][0]["localizations"];
        localizations = JSON::array({{{"id", "vl-us"}, {"locale", "en-US"}, {"keywords", "old"}},
                                     {{"id", "vl-gb"}, {"locale", "en-GB"}, {"keywords", "old"}},
                                     {{"id", "vl-au"}, {"locale", "en-AU"}, {"keywords", "old"}}});
        world_ = std::make_unique<StandInMetadataWorld>(document);
        world_->install(standIn_);
    }

    // Reads the server's present state. "?" marks an unknown id and cannot be confused with the
    // empty text of a localization without keywords.
    std::string keywordsOf(const std::string& id) {
        const JSON document = world_->document();
        for (const auto& loc : document["apps"][0]["versions"][0]["localizations"])
            if (loc["id"] == id)
                return loc.value("keywords", "");
        return "?";
    }

    void apply(EnglishExpansionModel& model) {
        model.applyToASC();
        // The state must be applying as soon as the call returns. Otherwise the wait below would
        // end at once on the idle state or on an earlier apply's result.
        ASSERT_EQ(model.applyState().kind, ApplyKind::applying);
        ASSERT_TRUE(testing::processUntil([&] { return model.applyState().kind != ApplyKind::applying; }));
    }

    std::unique_ptr<StandInMetadataWorld> world_;
};

TEST_F(EnglishApplyTest, SendsEachNonBlankLocaleAsTypedAndReportsEveryOutcome) {
    storeKey();
    // Replaces the world's answer for en-GB alone, so one locale fails while en-US still goes
    // through.
    standIn_.serve("PATCH", "/v1/appStoreVersionLocalizations/vl-gb",
                   {409, {}, R"({"errors":[{"status":"409","detail":"Keywords are invalid."}]})"});
    EnglishExpansionModel model(app_, std::nullopt, services());
    generate(model, "notes",
             reply({{"en-US", " notes,todo "}, {"en-GB", "diary"}, {"en-AU", "  "}, {"en-CA", "x"}}));
    apply(model);
    const auto& state = model.applyState();
    // One locale's failure does not fail the run: it finishes and reports per locale. The blank
    // en-AU has no outcome at all, whereas en-CA, which has text but no localization, is reported
    // as skipped.
    ASSERT_EQ(state.kind, ApplyKind::finished);
    EXPECT_EQ(
        state.outcomes,
        (std::map<std::string, QString>{
            {"en-CA", QStringLiteral("⏭ skipped — No en-CA localization on ASC. Create it there first.")},
            {"en-GB", QStringLiteral("✗ failed — Keywords are invalid.")},
            {"en-US", QStringLiteral("✓ pushed")}}));
    EXPECT_FALSE(state.allApplied);
    EXPECT_EQ(keywordsOf("vl-us"), " notes,todo ");  // as typed
    EXPECT_EQ(keywordsOf("vl-au"), "old");           // blank: not sent
}

TEST_F(EnglishApplyTest, AllAppliedIsTheOnlySuccess) {
    storeKey();
    EnglishExpansionModel model(app_, std::nullopt, services());
    // en-CA is blank, so its missing localization does not matter: three locales are sent, three
    // are pushed, and that counts as all applied.
    generate(model, "notes", reply({{"en-US", "a"}, {"en-GB", "b"}, {"en-AU", "c"}, {"en-CA", " "}}));
    apply(model);
    EXPECT_TRUE(model.applyState().allApplied);
    for (const auto& locale : {"en-US", "en-GB", "en-AU", "en-CA"})
        model.setKeywords(locale, "");
    apply(model);  // nothing to send: a results block without lines, and not a success
    EXPECT_EQ(model.applyState().kind, ApplyKind::finished);
    EXPECT_TRUE(model.applyState().outcomes.empty());
    EXPECT_FALSE(model.applyState().allApplied);
}

TEST_F(EnglishApplyTest, WithoutAStoredKeyNothingIsSent) {
    EnglishExpansionModel model(app_, std::nullopt, services());
    generate(model, "notes", reply({}));
    apply(model);
    // The missing key is noticed before any request goes out.
    EXPECT_TRUE(standIn_.requests().empty());
    EXPECT_EQ(model.applyState().kind, ApplyKind::failed);
    EXPECT_EQ(model.applyState().message,
              QStringLiteral("Couldn't apply: ") +
                  QString::fromStdString(ASCError::missingCredentials().description()));
}

TEST_F(EnglishApplyTest, AnEmptyAppStoreIDDisablesTheApply) {
    // Cleared before the model is built, because the model receives the app in its constructor.
    app_.appStoreId.clear();
    EnglishExpansionModel model(app_, std::nullopt, services());
    generate(model, "notes", reply({}));
    EXPECT_FALSE(model.canApply());
    EXPECT_EQ(model.applyHelp(), QStringLiteral("Set the App Store ID first."));
    // Called directly, as the apply() helper expects the state to become applying. The model
    // itself refuses, so a disabled button is not the only guard.
    model.applyToASC();
    EXPECT_EQ(model.applyState().kind, ApplyKind::idle);
}

}  // namespace
}  // namespace vantrel::app
