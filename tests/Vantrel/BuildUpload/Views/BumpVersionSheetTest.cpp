/*
 * Drives the sheet that creates a new App Store version through its own widgets and checks what it
 * shows and what it sends. The fixture holds a fake controller and a fake bump built on it; a test
 * sets their values, opens a sheet on the bump, then types, clicks or presses keys. A request
 * lands in bumpRequests and stays in flight until the test calls finishBump, which delivers the
 * outcome. Controller values changed in the middle of a request are followed by announce() before
 * the sheet's text is read.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "Vantrel/BuildUpload/Views/BumpVersionSheet.hpp"
#include "Vantrel/Metadata/ContextPill.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/FakeMetadataController.hpp"
#include "tests/support/FakeVersionBump.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::FakeMetadataController;
using vantrel::testing::FakeVersionBump;

const PlatformContext live{ASCPlatform::iOS, AppStoreVersionStateClass::live, "2.4.3", "READY_FOR_SALE",
                           "ver-live"};
const PlatformContext next{ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.5", "WAITING_FOR_REVIEW",
                           "ver-next"};

// Starts from the plain case: 2.4.3 is live, nothing is unreleased and a bump is allowed. Tests
// for other states overwrite the fakes before they call shown().
class BumpVersionSheetTest : public ::testing::Test {
protected:
    BumpVersionSheetTest() {
        controller_.appValue.displayName = "Notes";
        controller_.selected = live;
        controller_.contexts = {live};
        bump_.live = live;
        controller_.bumpAllowed = true;
        // The suggestion is set by hand, not derived from the live version, so the tests check
        // that the sheet passes it on and not how it is worked out.
        bump_.suggestion = "2.4.4";
    }

    // Call it once the fakes are set up, since no announce() follows to tell the sheet of later
    // changes. The size matches the one given to saveSchemeRenders.
    std::unique_ptr<BumpVersionSheet> shown() {
        auto sheet = std::make_unique<BumpVersionSheet>(bump_);
        sheet->resize(560, 420);
        sheet->show();
        return sheet;
    }

    // Builds the text expected for one version row: "Live now" with the live context gives "Live
    // now v2.4.3 " and then the pill's text. That last part comes from pillText itself, so these
    // tests do not fix its wording.
    static QString row(const char* label, const PlatformContext& context) {
        return QString::fromLatin1(label) + QStringLiteral(" v") +
               QString::fromStdString(context.versionString) + QStringLiteral(" ") + pillText(context);
    }

    FakeMetadataController controller_;
    // Built from controller_, so it has to be declared after it: members are constructed in the
    // order of their declaration.
    FakeVersionBump bump_{controller_};
};

TEST_F(BumpVersionSheetTest, TheFieldOpensWithTheSuggestionAndIsChecked) {
    auto sheet = shown();
    testing::saveSchemeRenders(*sheet, QStringLiteral("bump-version"), {560, 420});
    EXPECT_EQ(sheet->contextText(),
              QStringLiteral("Notes \u00b7 iOS \u00b7 creates a new App Store version"));
    EXPECT_EQ(sheet->versionRows(), QStringList{row("Live now", live)});
    EXPECT_EQ(sheet->versionField()->text(), "2.4.4");
    EXPECT_TRUE(sheet->createButton()->isEnabled());
    EXPECT_TRUE(sheet->createButton()->isDefault());
    EXPECT_FALSE(sheet->suggestButton()->isHidden());
    EXPECT_TRUE(sheet->doneButton()->isHidden());
    EXPECT_EQ(sheet->validationText(), "");
    EXPECT_EQ(sheet->reasonText(), "");

    sheet->versionField()->setText("2.4.3");
    EXPECT_EQ(sheet->validationText(),
              QStringLiteral("This is the same as the live version \u2014 bump higher."));
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    // An emptied field stays empty and asks for a version; the suggestion comes back only through
    // its button.
    sheet->versionField()->clear();
    EXPECT_EQ(sheet->validationText(), "Enter a version.");
    EXPECT_EQ(sheet->versionField()->text(), "");
    sheet->suggestButton()->click();
    EXPECT_EQ(sheet->versionField()->text(), "2.4.4");

    // A new sheet starts afresh: nothing typed in another one carries over.
    sheet->versionField()->setText("9.9");
    EXPECT_EQ(shown()->versionField()->text(), "2.4.4");
}

TEST_F(BumpVersionSheetTest, ReturnCreatesTheTrimmedVersionAndTheFooterFollowsTheRequest) {
    auto sheet = shown();
    // The spaces and the line break are dropped from the request alone. The field keeps exactly
    // what was typed.
    sheet->versionField()->setText(" 2.5.0\n");
    QTest::keyClick(sheet->versionField(), Qt::Key_Return);
    ASSERT_EQ(bump_.bumpRequests, std::vector<std::string>{"2.5.0"});
    EXPECT_EQ(sheet->versionField()->text(), " 2.5.0\n");
    EXPECT_TRUE(sheet->inFlight());
    // While the request runs, the field and the create button are locked against a second one, but
    // Cancel still works.
    EXPECT_FALSE(sheet->versionField()->isEnabled());
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    EXPECT_TRUE(sheet->cancelButton()->isEnabled());

    controller_.statusValue = OperationStatus::pushing(0, 2, "Creating iOS v2.5.0 on ASC\u2026");
    controller_.bumpAllowed = false;
    controller_.bumpReason = QStringLiteral("Another operation is running.");
    controller_.announce();
    EXPECT_EQ(sheet->progressText(), QStringLiteral("0/2 \u00b7 Creating iOS v2.5.0 on ASC\u2026"));
    EXPECT_TRUE(sheet->suggestButton()->isHidden());
    EXPECT_EQ(sheet->reasonText(), "");  // not while the request runs
    // A pull's status gives no progress line, even though the bump is still in flight.
    controller_.statusValue = OperationStatus::pulling("Pulling\u2026");
    controller_.announce();
    EXPECT_EQ(sheet->progressText(), "");

    // On success the controller has selected the new version before the outcome shows.
    controller_.statusValue = OperationStatus::completedWith("Created iOS v2.5.0 (id abcdefgh).");
    controller_.selected = next;
    controller_.contexts = {next, live};
    bump_.finishBump({true, "abcdefgh-1", "2.5.0", "Created iOS v2.5.0 (id abcdefgh)."});
    EXPECT_FALSE(sheet->inFlight());
    EXPECT_EQ(sheet->outcomeText(), "Created iOS v2.5.0 (id abcdefgh).");
    EXPECT_TRUE(sheet->cancelButton()->isHidden());
    EXPECT_TRUE(sheet->createButton()->isHidden());
    EXPECT_FALSE(sheet->doneButton()->isHidden());
    EXPECT_TRUE(sheet->doneButton()->isDefault());
    EXPECT_EQ(bump_.bumpRequests.size(), 1u);
    // Done has become the default button, so the key that sent the request now closes the sheet.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(BumpVersionSheetTest, AVersionAlreadyUnreleasedBlocksTheRequestWithTheControllersReason) {
    const QString reason = QStringLiteral(
        "iOS already has v2.5 (Waiting for Review). Apple allows one unreleased version per platform \u2014 "
        "ship or remove that one first.");
    controller_.contexts = {next, live};
    controller_.bumpAllowed = false;
    controller_.bumpReason = reason;
    auto sheet = shown();
    testing::saveSchemeRenders(*sheet, QStringLiteral("bump-version-blocked"), {560, 420});
    // The live row comes first although the controller lists the unreleased version before it.
    EXPECT_EQ(sheet->versionRows(), (QStringList{row("Live now", live), row("Unreleased", next)}));
    EXPECT_EQ(sheet->reasonText(), reason);
    EXPECT_TRUE(sheet->suggestButton()->isHidden());
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    EXPECT_EQ(sheet->versionField()->text(), "2.4.4");
    // Return must respect the same block as the disabled button; otherwise the keyboard would get
    // a request past it.
    QTest::keyClick(sheet->versionField(), Qt::Key_Return);
    EXPECT_TRUE(bump_.bumpRequests.empty());
}

TEST_F(BumpVersionSheetTest, WithoutAPlatformThereIsNoContextLineAndNothingLive) {
    controller_.selected.reset();
    controller_.contexts.clear();
    bump_.live.reset();
    controller_.bumpAllowed = false;
    controller_.bumpReason = QStringLiteral("Pick a platform first (run Pull).");
    bump_.suggestion = "1.0.0";
    auto sheet = shown();
    EXPECT_EQ(sheet->contextText(), "");
    // With no live version, a fixed phrase takes the place of the version and its pill.
    EXPECT_EQ(sheet->versionRows(), QStringList{"Live now nothing on the App Store yet"});
    EXPECT_EQ(sheet->versionField()->text(), "1.0.0");
    EXPECT_EQ(sheet->reasonText(), "Pick a platform first (run Pull).");
    EXPECT_FALSE(sheet->createButton()->isEnabled());
}

TEST_F(BumpVersionSheetTest, AFailureOffersOnlyDoneAndAClosedSheetDropsTheOutcome) {
    auto sheet = shown();
    sheet->createButton()->click();
    bump_.finishBump({false, std::nullopt, "2.4.4", "The version already exists."});
    // A failure's message gets the prefix "Bump failed. ", while a success shows its message as it
    // is.
    EXPECT_EQ(sheet->outcomeText(), "Bump failed. The version already exists.");
    testing::saveSchemeRenders(*sheet, QStringLiteral("bump-version-failed"), {560, 420});
    EXPECT_TRUE(sheet->cancelButton()->isHidden());
    sheet->doneButton()->click();
    EXPECT_FALSE(sheet->isVisible());

    // Escape closes a sheet whose request still runs; the late outcome finds no sheet.
    auto* running = new BumpVersionSheet(bump_);
    // Nothing else deletes this sheet, so it is made with new and destroys itself on closing.
    running->setAttribute(Qt::WA_DeleteOnClose);
    running->show();
    running->createButton()->click();
    // A QPointer turns null when its object is destroyed, which lets the test check the deletion
    // without touching freed memory.
    QPointer<BumpVersionSheet> watched(running);
    QTest::keyClick(running, Qt::Key_Escape);
    // Closing only posts the deletion, and no event loop runs here to carry it out, so it is
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    bump_.finishBump({true, "id", "2.4.4", "Created."});
    // One request came from the failed sheet and one from the closed sheet; closing withdrew
    // neither from the record.
    EXPECT_EQ(bump_.bumpRequests.size(), 2u);
}

}  // namespace
}  // namespace vantrel::app
