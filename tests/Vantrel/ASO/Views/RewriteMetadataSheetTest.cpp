// The AI metadata rewrite sheet on the offscreen platform: its footer and captions by step, ticking,
// picking, copying, the apply button's tooltip; and a render of every screen beside the design
// gallery (VANTREL_RENDER_DIR, rewrite-<screen>-<scheme>.png).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QStyle>

#include "Core/Client/ASCClient.hpp"
#include "Vantrel/ASO/Views/RewriteMetadataSheet.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/FakeClaudeClient.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/RewriteReplies.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::FakeClaudeClient;
using vantrel::testing::InMemorySecretBackend;
using vantrel::testing::ManualTaskPool;
using vantrel::testing::rewriteVariantsReply;
using Model = RewriteMetadataModel;

// Only the second variant breaks a limit: 97 letters plus ",end" make 101 characters of keywords
// against 100, while its title and subtitle stay under 30. The first and third fit all three
// limits, so a test that needs an apply button that can be enabled picks one of them.
const std::vector<MetadataRewrite> variants{
    {"Notes: Quick Memo Pad", "Write it down in seconds", "memo,pad,jot,journal,todo,list,diary",
     "Leads with the strongest term and keeps the subtitle readable."},
    {"Quick Notes — Memo & Journal", "Memo pad, journal and lists", std::string(97, 'k') + ",end",
     "Packs every target into the title; the keywords field is long."},
    {"Memo Pad & Quick Notes", "Notes that stick", "quick,jot,list,ideas", "Short and punchy."}};

class RewriteSheetTest : public ::testing::Test {
protected:
    // The App Store ID is filled in so that nothing but the limits can block the apply button; the
    // test about a missing ID clears it before it builds its sheet.
    RewriteSheetTest() {
        app_.id = "3f0c7c1e-0000-4000-8000-00000000000a";
        app_.displayName = "Notes";
        app_.appStoreId = "100";
    }

    // Builds services that stay on this machine: fake AI client, in-memory secrets, temporary
    // home, and no App Store Connect client. The targets are captured by value, so loadTargets
    // gives the same list on each call.
    Model::Services services(std::vector<Model::Target> targets) {
        Model::Services services{.pool = pool_};
        // The local copy lets the lambda hold its own reference to the fake client instead of
        // capturing the fixture.
        auto claude = claude_;
        services.makeAIStack = [claude] {
            return ASOClaudeStack::Components{claude, "fake-model", nullptr, nullptr};
        };
        services.loadContext = [](std::stop_token) { return AppContext{}; };
        services.loadTargets = [targets] { return targets; };
        // No test here stores a key in these secrets, which is what makes the apply in the first
        // test fail.
        services.keychain =
            KeychainStore(KeychainStore::defaultService, home_.dataHome() / "Pondrel", secrets_);
        services.clients = [](ASCAuth) -> std::shared_ptr<const ASCClientProtocol> { return nullptr; };
        return services;
    }

    // One keyword for each shape a target row has to show: all ranks known, an autocomplete rank
    // of 0 without a total or own rank, and no snapshot at all.
    static std::vector<Model::Target> targets() {
        KeywordSnapshot snapshot;
        snapshot.id = "s1";
        snapshot.autocompleteRank = 2;
        snapshot.autocompleteTotal = 10;
        snapshot.ourRank = 14;
        KeywordSnapshot partial;
        partial.id = "s2";
        partial.autocompleteRank = 0;
        return {{TrackedKeyword("k1", "quick notes", "us", "", {}, {}, std::nullopt), snapshot},
                {TrackedKeyword("k2", "memo pad", "gb", "", {}, {}, std::nullopt), partial},
                {TrackedKeyword("k3", "journal", "de", "", {}, {}, std::nullopt), std::nullopt}};
    }

    void save(const char* name, QWidget& widget) {
        testing::saveSchemeRenders(widget, QStringLiteral("rewrite-") + QString::fromLatin1(name),
                                   QSize(760, 620));
    }

    // Alternates pool tasks and Qt events until the condition holds, since a task's result may
    // need the event loop to reach the sheet. It gives up without a message after 2000 rounds, so
    // the assertion after the call is what reports a step that was never reached.
    void settle(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            pool_.runAll();
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    // The sheets are locals of the test bodies, so they are destroyed before these members; style,
    // home and pool outlive the widgets that use them.
    testing::ScopedDesignStyle style_;
    vantrel::testing::TemporaryHome home_;
    std::shared_ptr<InMemorySecretBackend> secrets_ = std::make_shared<InMemorySecretBackend>();
    std::shared_ptr<FakeClaudeClient> claude_ = std::make_shared<FakeClaudeClient>();
    ManualTaskPool pool_;
    ManagedApp app_;
};

// One sheet walks through all the steps, and each part starts from the state the part before left
// behind, so the blocks cannot be reordered.
TEST_F(RewriteSheetTest, RendersEveryScreenAndFollowsTheModel) {
    RewriteMetadataSheet none(app_, "us", services({}));
    EXPECT_FALSE(none.generateButton()->isEnabled());
    save("no-keywords", none);

    RewriteMetadataSheet sheet(app_, "us", services(targets()));
    EXPECT_EQ(sheet.footerText()->text(), QStringLiteral("0 targets selected"));
    EXPECT_FALSE(sheet.generateButton()->isEnabled());
    save("targets", sheet);
    // Asserted rather than expected, because the lines below index into the list.
    ASSERT_EQ(sheet.targetBoxes().size(), 3u);
    sheet.targetBoxes()[0]->setChecked(true);
    sheet.targetBoxes()[2]->setChecked(true);
    EXPECT_EQ(sheet.footerText()->text(), QStringLiteral("2 targets selected"));
    EXPECT_TRUE(sheet.generateButton()->isEnabled());
    EXPECT_TRUE(sheet.generateButton()->isDefault());
    save("targets-ticked", sheet);

    // The reply is queued before the click so that the request finds it once the pool runs.
    claude_->reply(rewriteVariantsReply(variants));
    sheet.generateButton()->click();
    // Checked before settle() runs the pool: the sheet has to show the waiting screen from the
    // click on, not from the first result.
    EXPECT_EQ(sheet.caption()->text(), QStringLiteral("Asking Kestrio — this usually takes 5–15s."));
    EXPECT_TRUE(sheet.generateButton()->isHidden());
    save("generating", sheet);
    settle([&] { return sheet.model().step() == Model::Step::pickVariant; });
    ASSERT_EQ(sheet.pickButtons().size(), 3u);
    // The variants have arrived but none is picked yet, so there is nothing to apply.
    EXPECT_FALSE(sheet.applyButton()->isEnabled());
    save("variants", sheet);

    // Index 1 is shown to the user as variant 2, the one with 101 characters of keywords.
    sheet.pickButtons()[1]->click();
    EXPECT_EQ(sheet.footerText()->text(), QStringLiteral("Variant 2 selected."));
    EXPECT_EQ(sheet.pickButtons()[1]->text(), QStringLiteral("Picked"));
    EXPECT_FALSE(sheet.applyButton()->isEnabled());  // over the limits
    EXPECT_EQ(sheet.applyButton()->toolTip(), QStringLiteral("Over Apple's 30/30/100 limits."));
    // Picking another variant releases the earlier one, whose button goes back to its first text.
    sheet.pickButtons()[0]->click();
    EXPECT_EQ(sheet.pickButtons()[1]->text(), QStringLiteral("Pick this"));
    EXPECT_TRUE(sheet.applyButton()->isEnabled());
    save("variant-picked", sheet);

    // A known text goes in first, so that the comparison below can pass only if the button really
    // wrote to the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The first index is the variant, the second the field; 2 is the keywords field.
    static_cast<QAbstractButton*>(sheet.copyButtons()[0][2])->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(variants[0].keywordsField));

    // Without a stored key the apply ends in the failure banner.
    sheet.applyButton()->click();
    EXPECT_EQ(sheet.model().applyState().kind, Model::ApplyState::Kind::applying);
    EXPECT_FALSE(sheet.applyButton()->isEnabled());
    save("applying", sheet);
    settle([&] { return sheet.model().applyState().kind != Model::ApplyState::Kind::applying; });
    ASSERT_NE(sheet.banner(), nullptr);
    save("apply-failed", sheet);
    // Dismissing the banner keeps the picked variant, so the user can try the apply again at once.
    sheet.banner()->findChild<QAbstractButton*>(QStringLiteral("dismissBanner"))->click();
    EXPECT_EQ(sheet.banner(), nullptr);
    EXPECT_TRUE(sheet.applyButton()->isEnabled());

    // No target is ticked again here: the ticks survive the way back, otherwise the click would
    // hit a disabled button and the step would never reach failed.
    claude_->reply("not json");
    sheet.model().backToTargets();
    sheet.generateButton()->click();
    settle([&] { return sheet.model().step() == Model::Step::failed; });
    EXPECT_EQ(sheet.caption()->text(),
              QStringLiteral("Generation failed — try again with different targets."));
    save("failed", sheet);
}

// The third variant is within the limits, which leaves the missing ID as the reason the tooltip
// has to name.
TEST_F(RewriteSheetTest, WithoutAnAppStoreIDTheApplyTellsWhy) {
    app_.appStoreId.clear();
    RewriteMetadataSheet sheet(app_, "us", services(targets()));
    sheet.targetBoxes()[1]->setChecked(true);
    claude_->reply(rewriteVariantsReply(variants));
    sheet.generateButton()->click();
    settle([&] { return sheet.model().step() == Model::Step::pickVariant; });
    sheet.pickButtons()[2]->click();
    EXPECT_FALSE(sheet.applyButton()->isEnabled());
    EXPECT_EQ(sheet.applyButton()->toolTip(),
              QStringLiteral(
                  "Set the App Store ID on this app first — Apply pushes title/subtitle/keywords to ASC."));
}

}  // namespace
}  // namespace vantrel::app
