// The AI metadata rewrite: targets and their pills, limits, steps, the real advisor on a fake AI
// client, the apply's message, and the apply against the stand-in App Store Connect's metadata world.
#include <gtest/gtest.h>

#include "Core/AI/ClaudeError.hpp"
#include "Core/Client/ASCClient.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Text.hpp"
#include "Vantrel/ASO/RewriteMetadataModel.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/FakeClaudeClient.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/RewriteReplies.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInMetadataWorld.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::FakeClaudeClient;
using vantrel::testing::InMemorySecretBackend;
using vantrel::testing::ManualTaskPool;
using vantrel::testing::rewriteVariantsReply;
using vantrel::testing::ScopedEnvironment;
using vantrel::testing::StandInASC;
using vantrel::testing::StandInMetadataWorld;
using Model = RewriteMetadataModel;
using Step = Model::Step;
using ApplyKind = Model::ApplyState::Kind;
using Outcome = ASOMetadataApplier::Outcome;

// Title, subtitle, keywords and rationale. All three fit the 30/30/100 limits, so a test can pick
// any of them and apply it.
const std::vector<MetadataRewrite> threeVariants{
    {"Notes: Quick Memo", "Write it down fast", "memo,pad,jot", "Leads with memo."},
    {"Quick Notes", "Memo pad & journal", "notes,memo,diary", "Packs both."},
    {"Memo Pad", "Notes that stick", "quick,jot,list", "Short."}};

// Without a snapshot the target stands for a keyword that has no ranks yet.
Model::Target target(const std::string& id, const std::string& term, const std::string& country,
                     std::optional<KeywordSnapshot> latest = std::nullopt) {
    TrackedKeyword keyword(id, term, country, "", {}, {}, std::string("app"));
    return {keyword, std::move(latest)};
}

// The two ranks count differently: the autocomplete rank starts at 0 and our own rank at 1. A
// value of 2 is shown as #3 for the first, a value of 14 as #14 for the second.
KeywordSnapshot snapshot(std::optional<std::int64_t> rank, std::optional<std::int64_t> total,
                         std::optional<std::int64_t> ours) {
    KeywordSnapshot s;
    s.id = "s";
    s.autocompleteRank = rank;
    s.autocompleteTotal = total;
    s.ourRank = ours;
    return s;
}

class RewriteModelTest : public ::testing::Test {
protected:
    RewriteModelTest() {
        app_.id = "3F0C7C1E-0000-4000-8000-00000000000A";
        app_.displayName = "Notes";
        app_.appStoreId = "100";
        // k1 and k3 are one term in two storefronts, and k2 has no snapshot. Tests refer to these
        // IDs and to this order.
        targets_ = {target("k1", "quick notes", "us", snapshot(2, 10, 14)), target("k2", "memo", "de"),
                    target("k3", "quick notes", "gb", snapshot(0, std::nullopt, std::nullopt))};
    }

    // With pool_ empty the work goes to the shared worker threads and a test waits for it; with a
    // manual pool the test runs each task itself. The choice is made in this call, so pool_ has to
    // be set before it.
    Model::Services services() {
        Model::Services services{.pool = pool_ ? static_cast<TaskPool&>(*pool_) : WorkerPool::shared()};
        auto claude = claude_;
        services.makeAIStack = [claude, this] {
            // The flag is read when the stack is built, not when the services are put together.
            // The exception's text is what the model then shows as its failure.
            if (stackFails_)
                throw std::runtime_error("Could not create the cache folder.");
            return ASOClaudeStack::Components{claude, "fake-model", nullptr, nullptr};
        };
        services.loadContext = [this](std::stop_token) {
            AppContext context;
            context.displayName = "Notes";
            context.country = "us";
            // The count lets a test prove that a generation stopped before it loaded any context.
            ++contextLoads_;
            return context;
        };
        // Returns the list as it is at the time of the call, so erasing an entry and reloading
        // looks to the model like a deleted keyword.
        services.loadTargets = [this] { return targets_; };
        services.keychain = keychain();
        services.clients = [this](ASCAuth auth) -> std::shared_ptr<const ASCClientProtocol> {
            usedKeyIDs_.push_back(auth.keyID());
            return std::make_shared<ASCClient>(standIn_.makeClient(0));
        };
        return services;
    }

    // Each call makes a new store over the same backend and folder. What a test saves through one
    // is therefore seen by the one the model holds, even if it is saved after the model was built.
    KeychainStore keychain() {
        return KeychainStore(KeychainStore::defaultService, home_.dataHome() / "Pondrel", secrets_);
    }

    // An empty prefix stores the global key and an app's prefix stores that app's own. The issuer
    // and the private key are the same for both, so the key ID alone tells them apart.
    void storeKey(const std::string& prefix = "", const std::string& keyID = StandInASC::keyID) {
        keychain().setString(keyID, prefix + KeychainStore::AccountKey::ascKeyID);
        keychain().setString(StandInASC::issuerID, prefix + KeychainStore::AccountKey::ascIssuerID);
        keychain().setString(standIn_.privateKeyPEM(), prefix + KeychainStore::AccountKey::ascPrivateKeyPEM);
    }

    // Scripts the answer, ticks the targets and waits for the generation to end, either way it
    // ends. An empty ID list keeps the ticks from before. A failed assertion leaves just this
    // helper, so a test that depends on the step checks it again.
    void generate(Model& model, const std::vector<std::string>& ids, const std::string& answer) {
        claude_->reply(answer);
        for (const auto& id : ids)
            model.toggleTarget(id, true);
        model.generateVariants();
        // The step changes within the call itself, before any result can arrive; the wait below
        // relies on that, or it would end at once.
        ASSERT_EQ(model.step(), Step::generating);
        ASSERT_TRUE(testing::processUntil([&] { return model.step() != Step::generating; }));
    }

    vantrel::testing::TemporaryHome home_;
    ScopedEnvironment loopback_{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    std::shared_ptr<InMemorySecretBackend> secrets_ = std::make_shared<InMemorySecretBackend>();
    std::shared_ptr<FakeClaudeClient> claude_ = std::make_shared<FakeClaudeClient>();
    StandInASC standIn_;
    std::unique_ptr<ManualTaskPool> pool_;
    ManagedApp app_;
    std::vector<Model::Target> targets_;
    std::vector<std::string> usedKeyIDs_;
    int contextLoads_ = 0;
    bool stackFails_ = false;
};

TEST_F(RewriteModelTest, TicksTargetsOfEveryStorefrontAndCountsThem) {
    Model model(app_, "us", services());
    EXPECT_EQ(model.targets().size(), 3u);  // the sheet's country filters nothing
    EXPECT_EQ(model.selectionText(), "0 targets selected");
    EXPECT_FALSE(model.canGenerate());
    model.toggleTarget("k1", true);
    model.toggleTarget("k2", true);
    // Unticking takes k2 out of the count again, which leaves one and the singular wording.
    model.toggleTarget("k2", false);
    EXPECT_EQ(model.selectionText(), "1 target selected");
    model.toggleTarget("k3", true);
    EXPECT_EQ(model.selectionText(), "2 targets selected");
    EXPECT_TRUE(model.canGenerate());

    // The autocomplete text needs both values: rank 2 of 10 gives #3/10, while rank 0 without a
    // total gives a dash, although 0 by itself is a valid first place.
    EXPECT_EQ(Model::popText(snapshot(2, 10, 14)), "#3/10");
    EXPECT_EQ(Model::popText(snapshot(0, 8, std::nullopt)), "#1/8");
    EXPECT_EQ(Model::popText(snapshot(0, std::nullopt, std::nullopt)), "—");
    EXPECT_EQ(Model::rankText(snapshot(std::nullopt, std::nullopt, 5)), "#5");
    // Our own rank is missing here, and the autocomplete rank does not step in for it.
    EXPECT_EQ(Model::rankText(snapshot(1, 2, std::nullopt)), "—");
}

TEST_F(RewriteModelTest, LimitsCountCharactersNotBytes) {
    const std::string accented30 = "Café crème à la carte éèêëàâä";  // 29 + 1
    // These 30 characters take at least 40 bytes in UTF-8, since ten of them are accented; a limit
    // counted in bytes would refuse the title.
    ASSERT_EQ(text::graphemeCount(accented30 + "x"), 30u);
    struct Case {
        std::string title, subtitle, keywords;
        bool over;
    };
    // The limits themselves are allowed: 30, 30 and 100 pass together. Each failing case is one
    // character over in one field, so each field is shown to count alone.
    for (const auto& c :
         std::vector<Case>{{std::string(30, 't'), std::string(30, 's'), std::string(100, 'k'), false},
                           {accented30 + "x", "s", "k", false},
                           {std::string(31, 't'), "s", "k", true},
                           {"t", std::string(31, 's'), "k", true},
                           {"t", "s", std::string(101, 'k'), true}})
        EXPECT_EQ(Model::isOverLimits({c.title, c.subtitle, c.keywords, ""}), c.over) << c.title;
    // The tone changes at 27 of 30, which already warns. A full field still just warns, and danger
    // begins one above the limit.
    EXPECT_EQ(Model::charCount(26, 30), (Model::CharCount{"26/30", Model::CountTone::secondary}));
    EXPECT_EQ(Model::charCount(27, 30).tone, Model::CountTone::warning);
    EXPECT_EQ(Model::charCount(30, 30).tone, Model::CountTone::warning);
    EXPECT_EQ(Model::charCount(101, 100), (Model::CharCount{"101/100", Model::CountTone::danger}));
}

TEST_F(RewriteModelTest, GenerationSendsTheTickedTermsAndANewOneClearsThePick) {
    Model model(app_, "us", services());
    EXPECT_EQ(
        model.caption(),
        QStringLiteral("Pick the keywords you want to rank for — Kestrio will pack them into 30/30/100."));
    generate(model, {"k3", "k1"}, rewriteVariantsReply(threeVariants));
    ASSERT_EQ(model.step(), Step::pickVariant);
    EXPECT_EQ(model.caption(), QStringLiteral("Three variants generated. Pick one to copy fields out."));
    EXPECT_EQ(model.variants(), threeVariants);
    // Equal terms of two storefronts go twice, in store order.
    EXPECT_EQ(model.targetTerms(), (std::vector<std::string>{"quick notes", "quick notes"}));
    const auto requests = claude_->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].maxTokens, 4000);
    EXPECT_EQ(requests[0].model, "fake-model");
    EXPECT_NE(requests[0].messages.at(0).content.find("Propose 3 variants"), std::string::npos);

    EXPECT_FALSE(model.canApply());
    // The index counts from 0 and the text from 1, so index 1 reads as Variant 2.
    model.selectVariant(1);
    EXPECT_EQ(model.pickedText(), "Variant 2 selected.");
    EXPECT_TRUE(model.canApply());
    model.selectVariant(0);
    EXPECT_EQ(model.pickedText(), "Variant 1 selected.");

    model.backToTargets();
    EXPECT_EQ(model.step(), Step::pickTargets);
    EXPECT_EQ(model.selectedTargets().size(), 2u);
    EXPECT_EQ(model.pickedVariantIndex(), 0u);  // Back keeps the pick
    // No IDs are passed because both ticks survived going back. The old pick, index 0, would still
    // fit the new list of one, but it was made among other variants, so it has to be cleared and
    // not merely checked for range.
    generate(model, {}, rewriteVariantsReply({threeVariants[2]}));
    EXPECT_EQ(model.variants().size(), 1u);  // as many as came back
    EXPECT_FALSE(model.pickedVariantIndex());
    EXPECT_EQ(model.pickedText(), "");
    EXPECT_FALSE(model.canApply());
}

TEST_F(RewriteModelTest, DeletedTargetsAreIgnored) {
    Model model(app_, "us", services());
    model.toggleTarget("k2", true);
    // Removes k2, the one that is ticked.
    targets_.erase(targets_.begin() + 1);
    model.reloadTargets();
    EXPECT_TRUE(model.canGenerate());  // the tick stays
    // The tick is kept by ID and still enables the button, but the generation looks the ID up
    // among the present targets. It finds none and returns with the step unchanged, before any
    // context is loaded or request sent.
    model.generateVariants();
    EXPECT_EQ(model.step(), Step::pickTargets);
    EXPECT_EQ(contextLoads_, 0);
    EXPECT_TRUE(claude_->requests().empty());
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The script sets up the fake's next answer, and the message is the full text the model must show.
struct FailureCase {
    const char* name;
    std::function<void(FakeClaudeClient&)> script;
    const char* message;
};

// The model fixture already brings in the test base class. The parameter interface adds the
// parameter alone, where TestWithParam would add a second copy of that base.
class RewriteFailureTest : public RewriteModelTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RewriteFailureTest, GenerationFailsWithItsText) {
    Model model(app_, "us", services());
    // A generation that succeeds comes first, so that the failing one has variants and a pick it
    // could lose.
    generate(model, {"k1"}, rewriteVariantsReply(threeVariants));
    model.selectVariant(2);
    model.backToTargets();
    // Scripted after the first generation has used up its own answer. The tick on k1 is still
    // there, so the second generation needs no new selection.
    GetParam().script(*claude_);
    model.generateVariants();
    ASSERT_TRUE(testing::processUntil([&] { return model.step() != Step::generating; }));
    EXPECT_EQ(model.step(), Step::failed);
    EXPECT_EQ(model.failureMessage(), QString::fromUtf8(GetParam().message));
    EXPECT_EQ(model.caption(), QStringLiteral("Generation failed — try again with different targets."));
    EXPECT_EQ(model.variants(), threeVariants);  // kept
    EXPECT_EQ(model.pickedVariantIndex(), 2u);
    // Going back leads out of the failed step with the ticks intact, so the user can change them
    // and try again.
    model.backToTargets();
    EXPECT_EQ(model.selectedTargets(), (std::set<std::string>{"k1"}));
}

// A reply of nothing but white space counts as empty, not as bad JSON. The client's own error
// keeps its detail but gets a different opening for the user.
INSTANTIATE_TEST_SUITE_P(
    Replies, RewriteFailureTest,
    ::testing::Values(
        FailureCase{"malformed", [](FakeClaudeClient& c) { c.reply("Sure! Three variants coming up."); },
                    "Claude's response wasn't valid JSON: no JSON object found"},
        FailureCase{"empty", [](FakeClaudeClient& c) { c.reply("  \n "); },
                    "Claude returned an empty response."},
        FailureCase{"clientError",
                    [](FakeClaudeClient& c) { c.fail(ClaudeError::unauthorized("no signing secret")); },
                    "Kestrio is not available: no signing secret"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RewriteModelTest, AStackThatCannotBeBuiltFailsTheGeneration) {
    // Building the stack is part of the generation, so its exception must end the generating step
    // with a message and not leave the sheet waiting.
    stackFails_ = true;
    Model model(app_, "us", services());
    model.toggleTarget("k1", true);
    model.generateVariants();
    ASSERT_TRUE(testing::processUntil([&] { return model.step() != Step::generating; }));
    EXPECT_EQ(model.failureMessage(), QStringLiteral("Could not create the cache folder."));
}

TEST(RewriteApplyMessage, JoinsBothOutcomes) {
    struct Case {
        Outcome appInfo, version;
        ApplyKind kind;
        const char* text;
    };
    // One failure makes the whole apply failed, even beside a part that was pushed. One skip
    // beside a pushed part is still a success, but two skips mean that nothing was written and
    // count as failed. The app info part comes first in the text whatever its outcome.
    for (const auto& c : std::vector<Case>{
             {Outcome::applied(), Outcome::applied(), ApplyKind::success,
              "✓ title+subtitle pushed · ✓ keywords pushed"},
             {Outcome::skipped("No editable AppInfo on ASC."), Outcome::applied(), ApplyKind::success,
              "⏭ title+subtitle skipped (No editable AppInfo on ASC.) · ✓ keywords pushed"},
             {Outcome::applied(), Outcome::failed("PATCH version localization failed: 409"),
              ApplyKind::failed,
              "✓ title+subtitle pushed · ✗ keywords: PATCH version localization failed: 409"},
             {Outcome::failed("PATCH AppInfo localization failed: 500"), Outcome::applied(),
              ApplyKind::failed,
              "✗ title+subtitle: PATCH AppInfo localization failed: 500 · ✓ keywords pushed"},
             {Outcome::skipped("a"), Outcome::skipped("b"), ApplyKind::failed,
              "Nothing applied — ⏭ title+subtitle skipped (a) · ⏭ keywords skipped (b)"}}) {
        const auto state = Model::applyMessage({c.appInfo, c.version});
        EXPECT_EQ(state.kind, c.kind) << c.text;
        EXPECT_EQ(state.message, QString::fromUtf8(c.text));
    }
}

TEST(RewriteApplyLocale, TrimsAndFallsBack) {
    ManagedApp app;
    // White space around a locale is dropped, and white space alone counts as no locale at all,
    // which gives en-US.
    for (const auto& [source, locale] : std::vector<std::pair<std::string, std::string>>{
             {"", "en-US"}, {"  \t", "en-US"}, {"de-DE", "de-DE"}, {" de-DE\n", "de-DE"}}) {
        app.sourceLocale = source;
        EXPECT_EQ(Model::applyLocale(app), locale) << source;
    }
}

class RewriteApplyTest : public RewriteModelTest {
protected:
    RewriteApplyTest() {
        JSON document = StandInMetadataWorld::appWithLocales(1);
        // In both lists en-US is at index 0 and de-DE at index 1, and the tests below index by
        // that. The descriptions are there so that a write that drops other fields shows up.
        document["apps"][0]["versions"][0]["localizations"] = JSON::array(
            {{{"id", "vl-us"}, {"locale", "en-US"}, {"keywords", "old"}, {"description", "Keep me."}},
             {{"id", "vl-de"}, {"locale", "de-DE"}, {"keywords", "alt"}, {"description", "Bleib."}}});
        document["apps"][0]["appInfos"][0]["localizations"] =
            JSON::array({{{"id", "il-us"}, {"locale", "en-US"}, {"name", "Notes"}, {"subtitle", "Old"}},
                         {{"id", "il-de"}, {"locale", "de-DE"}, {"name", "Notizen"}, {"subtitle", "Alt"}}});
        world_ = std::make_unique<StandInMetadataWorld>(document);
        world_->install(standIn_);
    }

    void pickFirst(Model& model) {
        generate(model, {"k1"}, rewriteVariantsReply(threeVariants));
        model.selectVariant(0);
    }

    // Starts the apply and waits until it is over, whatever its outcome. The state must turn to
    // applying within the call, and a second apply must be refused while the first runs.
    void apply(Model& model) {
        model.applyPickedVariant();
        ASSERT_EQ(model.applyState().kind, ApplyKind::applying);
        EXPECT_FALSE(model.canApply());
        ASSERT_TRUE(testing::processUntil([&] { return model.applyState().kind != ApplyKind::applying; }));
    }

    std::unique_ptr<StandInMetadataWorld> world_;
};

TEST_F(RewriteApplyTest, TitleAndSubtitleReachTheAppInfoAndKeywordsTheVersion) {
    storeKey();
    // The spaces are trimmed, so this selects de-DE, at index 1 in both lists.
    app_.sourceLocale = " de-DE ";
    const JSON before = world_->document();
    Model model(app_, "de", services());
    pickFirst(model);
    apply(model);
    EXPECT_EQ(model.applyState(),
              (Model::ApplyState{ApplyKind::success,
                                 QStringLiteral("✓ title+subtitle pushed · ✓ keywords pushed")}));

    // The expected document is the old one with three fields changed. Comparing the whole of it
    // also catches a write to the en-US entries or to a description.
    JSON expected = before;
    auto& info = expected["apps"][0]["appInfos"][0]["localizations"][1];
    info["name"] = threeVariants[0].title;
    info["subtitle"] = threeVariants[0].subtitle;
    expected["apps"][0]["versions"][0]["localizations"][1]["keywords"] = threeVariants[0].keywordsField;
    EXPECT_EQ(world_->document(), expected);  // nothing else changed

    // Dismissing clears the result but keeps the pick, so the same variant can be applied again.
    model.dismissApplyBanner();
    EXPECT_EQ(model.applyState().kind, ApplyKind::idle);
    EXPECT_TRUE(model.canApply());
}

TEST_F(RewriteApplyTest, ASheetClosedMidApplyStillLandsItsWrites) {
    storeKey();
    // Set before services() is called, which chooses the pool. With it the test decides when the
    // apply's work runs.
    pool_ = std::make_unique<ManualTaskPool>();
    auto model = std::make_unique<Model>(app_, "us", services());
    model->toggleTarget("k1", true);
    claude_->reply(rewriteVariantsReply(threeVariants));
    model->generateVariants();
    ASSERT_TRUE(testing::processUntil([&] {
        // The generation needs the pool and the event loop in turn, so the pool is run inside the
        // wait. With a single run before it, a later task would stay queued and the wait would
        // time out.
        pool_->runAll();
        return model->step() != Step::generating;
    }));
    model->selectVariant(1);
    model->applyPickedVariant();
    // The apply is queued but has not run when the model goes. The writes below can land only if
    // the task holds what it needs itself and reads nothing from the model.
    model.reset();  // the sheet closes
    pool_->runAll();
    QCoreApplication::processEvents();
    const JSON document = world_->document();
    // The app has no source locale, so the writes go to en-US, index 0.
    EXPECT_EQ(document["apps"][0]["appInfos"][0]["localizations"][0]["name"], threeVariants[1].title);
    EXPECT_EQ(document["apps"][0]["versions"][0]["localizations"][0]["keywords"],
              threeVariants[1].keywordsField);
}

TEST_F(RewriteApplyTest, TheAppsOwnKeyComesFirstThenTheGlobalOne) {
    storeKey();
    Model model(app_, "us", services());
    pickFirst(model);
    apply(model);
    // The prefix holds the app's ID in lower case, although app_.id is written with capitals. The
    // key is saved while the model exists, so the second apply finds it only because credentials
    // are looked up again for each apply.
    storeKey("app-3f0c7c1e-0000-4000-8000-00000000000a.", "PERAPPKEY1");
    model.dismissApplyBanner();
    apply(model);
    EXPECT_EQ(usedKeyIDs_, (std::vector<std::string>{StandInASC::keyID, "PERAPPKEY1"}));
}

TEST_F(RewriteApplyTest, WithoutAKeyNothingIsSent) {
    Model model(app_, "us", services());
    pickFirst(model);
    apply(model);
    // The credentials are loaded first, so a missing key ends the apply before any request. The
    // message below adds the error's own description to a fixed opening.
    EXPECT_TRUE(standIn_.requests().empty());
    EXPECT_EQ(model.applyState(),
              (Model::ApplyState{ApplyKind::failed,
                                 QStringLiteral("Couldn't load ASC credentials: ") +
                                     QString::fromStdString(ASCError::missingCredentials().description())}));
}

TEST_F(RewriteApplyTest, TheApplyNeedsAnAppStoreIDAndAPickWithinTheLimits) {
    Model model(app_, "us", services());
    // The second variant's title has 31 characters, one too many. Generation accepts it, and the
    // limit is enforced at the apply.
    generate(model, {"k1"},
             rewriteVariantsReply({threeVariants[0], {std::string(31, 't'), "s", "k", "long"}}));
    EXPECT_EQ(
        model.applyTooltip(),
        QStringLiteral("Push the picked variant's title + subtitle to AppInfo and keywords to the editable "
                       "AppStoreVersion (source locale only)."));
    model.selectVariant(1);
    EXPECT_FALSE(model.canApply());
    EXPECT_EQ(model.applyTooltip(), QStringLiteral("Over Apple's 30/30/100 limits."));
    // Calling the apply directly does nothing while canApply() is false, so the rule does not
    // depend on a disabled button.
    model.applyPickedVariant();
    EXPECT_EQ(model.applyState().kind, ApplyKind::idle);

    // A second model is built once the ID is gone. It can still generate and pick; the apply alone
    // needs the ID, and the tooltip says what to do.
    app_.appStoreId.clear();
    Model without(app_, "us", services());
    generate(without, {"k1"}, rewriteVariantsReply(threeVariants));
    without.selectVariant(0);
    EXPECT_FALSE(without.canApply());
    EXPECT_EQ(without.applyTooltip(),
              QStringLiteral(
                  "Set the App Store ID on this app first — Apply pushes title/subtitle/keywords to ASC."));
}

}  // namespace
}  // namespace vantrel::app
