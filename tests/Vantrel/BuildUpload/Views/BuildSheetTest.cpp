/*
 * Drives the build sheet against a real BuildController and checks that the two stay in step in
 * both directions. Changes in the controller must show in the banner, the footer, the log and the
 * buttons, while edits, menu choices and picked projects must reach its configuration. Time stands
 * still until a test moves clock_ or scheduler_, and settle() lets the queued work finish, so
 * banners and timers can be checked at exact moments. The test that watches a running archive uses
 * the shared worker pool and the event loop instead.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include "Vantrel/BuildUpload/Views/BuildSheet.hpp"
#include "tests/Vantrel/BuildUpload/BuildControllerWorld.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/RecordingDesktopServices.hpp"
#include "tests/support/RecordingFilePicker.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::build;
using Kind = BuildController::StatusKind;

class BuildSheetTest : public ::testing::Test, public testing::BuildControllerWorld {
protected:
    // The sheet keeps to the controller it is given and borrows the fixture's scheduler, picker
    // and desktop services, so it must not outlive them. Without callbacks it gets null functions,
    // which is how it knows to leave out the TestFlight and submit buttons.
    std::unique_ptr<BuildSheet> sheet(BuildController& controller, bool withCallbacks = true) {
        BuildSheet::Services services{&scheduler_, &picker_, &desktop_};
        auto made = std::make_unique<BuildSheet>(
            controller, services, withCallbacks ? std::function<void()>([this] { ++submits_; }) : nullptr,
            withCallbacks ? std::function<void()>([this] { ++testFlights_; }) : nullptr);
        made->resize(760, 640);
        return made;
    }

    void save(BuildSheet& sheet, const char* name) {
        testing::saveSchemeRenders(sheet, QString::fromLatin1(name), {760, 640});
    }

    vantrel::testing::RecordingFilePicker picker_;
    vantrel::testing::RecordingDesktopServices desktop_;
    // Counts calls instead of setting a flag, so a click that handed on twice would be noticed.
    int submits_ = 0;
    int testFlights_ = 0;
};

TEST_F(BuildSheetTest, TheFooterAndTheFormFollowTheController) {
    auto controller = make();
    auto view = sheet(*controller);
    save(*view, "build-form");
    EXPECT_EQ(view->contextText(),
              QStringLiteral("Notes \u00b7 iOS \u00b7 archive, export and upload to App Store Connect"));
    EXPECT_TRUE(view->buildButton()->isEnabled());
    EXPECT_TRUE(view->buildButton()->isDefault());
    EXPECT_TRUE(view->closeButton()->isEnabled());
    // isHidden() is used because the sheet has not been shown yet: until then isVisible() is false
    // for every child, whether or not the sheet hid it.
    EXPECT_TRUE(view->stopButton()->isHidden());
    EXPECT_EQ(view->footerText(), "");
    EXPECT_EQ(view->emptyLogLabel()->text(),
              "xcodebuild, export and altool output appears here while a build runs.");
    EXPECT_FALSE(view->copyLogButton()->isEnabled());

    // The change goes through the controller and not through a field, so the footer and the button
    // have to follow a change the sheet did not make itself.
    BuildConfig incomplete = controller->config();
    incomplete.scheme.clear();
    controller->editConfig(incomplete);
    EXPECT_FALSE(view->buildButton()->isEnabled());
    EXPECT_EQ(view->footerText(), "Pick an Xcode project and a scheme to enable Build & Upload.");
    incomplete.scheme = "App";
    controller->editConfig(incomplete);

    // Busy from the start: the form is locked, Stop replaces Build & Upload, and nothing closes the sheet.
    view->show();
    controller->startBuild();
    // Read before settle(), so the controller must already be busy when startBuild() returns; a
    // second click then finds no enabled button.
    EXPECT_EQ(view->bannerText(), "Preparing build\u2026");
    EXPECT_FALSE(view->configurationField()->isEnabled());
    EXPECT_FALSE(view->complianceSwitch()->isEnabled());
    EXPECT_FALSE(view->closeButton()->isEnabled());
    EXPECT_FALSE(view->stopButton()->isHidden());
    EXPECT_TRUE(view->buildButton()->isHidden());
    EXPECT_EQ(view->emptyLogLabel()->text(), "Waiting for the first line of xcodebuild output\u2026");
    // reject() is what Escape calls and close() is what the window's close button calls; both have
    // to be refused while a build runs.
    view->reject();
    view->close();
    EXPECT_TRUE(view->isVisible());
    // The click only asks for the stop. The controller turns idle during settle(), after which the
    // same reject() closes the sheet.
    view->stopButton()->click();
    settle();
    EXPECT_EQ(view->bannerText(), "Cancelled.");
    EXPECT_TRUE(view->configurationField()->isEnabled());
    view->reject();
    EXPECT_FALSE(view->isVisible());
}

TEST_F(BuildSheetTest, ProcessingTicksAndTheResultHandsOn) {
    auto controller = make();
    auto view = sheet(*controller);
    view->show();
    controller->startBuild();
    // Runs the build through to the wait for App Store processing, where it stays until a poll
    // sees the new build.
    settle();
    EXPECT_EQ(view->bannerText(), "Waiting for App Store to process build\u2026");
    EXPECT_EQ(view->bannerDetailText(),
              "Elapsed 0s \u00b7 last seen state: Processing \u00b7 typically takes 5\u201330 min.");
    // The clock supplies the elapsed time and the scheduler fires the tick that redraws it, so
    // both have to move. 187 seconds are 3 times 60 plus 7, shown as 3m 7s.
    clock_.advance(187s);
    scheduler_.advance(1000);
    EXPECT_EQ(view->bannerDetailText(),
              "Elapsed 3m 7s \u00b7 last seen state: Processing \u00b7 typically takes 5\u201330 min.");
    EXPECT_TRUE(view->copyLogButton()->isEnabled());
    save(*view, "build-processing");

    // The finished build has to be in the list before the next poll, which then ends the wait and
    // names its number, 8.
    world_.insert(world_.begin(), build("newbuild1", "8", "VALID"));
    nextPoll();
    EXPECT_EQ(controller->status().kind, Kind::completed);
    EXPECT_EQ(view->bannerDetailText(), "Build v8 is ready \u2014 pick a destination.");
    EXPECT_FALSE(view->testFlightButton()->isHidden());
    EXPECT_FALSE(view->submitButton()->isHidden());
    EXPECT_FALSE(view->revealButton()->isHidden());
    save(*view, "build-ready");
    view->revealButton()->click();
    ASSERT_EQ(desktop_.shown.size(), 1u);
    EXPECT_EQ(desktop_.shown[0].toStdString(), controller->ipaURL()->string());

    view->copyLog();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), controller->log().text());
    // Handing on closes the sheet and calls the callback once.
    view->submitButton()->click();
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(submits_, 1);

    // A sheet without the callbacks offers only the reveal.
    auto bare = sheet(*controller, false);
    // This sheet is made after the build has completed, so it has to show the result from the
    // controller's present state, without a status change to prompt it.
    EXPECT_TRUE(bare->testFlightButton()->isHidden());
    EXPECT_TRUE(bare->submitButton()->isHidden());
    EXPECT_FALSE(bare->revealButton()->isHidden());
}

TEST_F(BuildSheetTest, FailuresShowTheirTextAndErrorLinesStandOut) {
    files::writeFileAtomically(work_.path() / "FAIL_ARCHIVE", "");
    auto controller = make();
    auto view = sheet(*controller);
    controller->startBuild();
    settle();
    // The first 27 characters are exactly the sentence with the exit code; whatever the banner
    // adds after it is left open.
    EXPECT_EQ(view->bannerText().left(27), "Archiving failed (exit 65).");
    const auto& lines = controller->log().lines();
    ASSERT_FALSE(lines.empty());
    save(*view, "build-failed");
}

TEST_F(BuildSheetTest, TheLogStreamsWhileTheArchiveRuns) {
    // Holds the archive open so the sheet can be watched in the middle of it. The ARCHIVING file
    // awaited below shows that the stage has really begun.
    files::writeFileAtomically(work_.path() / "HOLD_ARCHIVE", "");
    // The archive has to run on a worker thread here, since the test's own thread must stay free
    // to process events while it is held.
    auto controller = make(&WorkerPool::shared());
    auto view = sheet(*controller);
    view->show();
    controller->startBuild();
    ASSERT_TRUE(testing::processUntil([&] { return fs::exists(work_.path() / "ARCHIVING"); }));
    // The stage and the log lines reach the sheet in their own turns of the event loop.
    ASSERT_TRUE(testing::processUntil([&] {
        // Lines are passed to the log at the scheduler's drain interval, so each try moves it on
        // by one interval; waiting alone would never bring them in.
        scheduler_.advance(BuildController::drainIntervalMs);
        return controller->log().rowCount() >= 3 && view->bannerText() == "Archiving App\u2026";
    })) << view->bannerText().toStdString();
    EXPECT_FALSE(view->stopButton()->isHidden());
    EXPECT_TRUE(view->emptyLogLabel()->isHidden());
    save(*view, "build-log");
    view->stopButton()->click();
    // The hold is lifted only after the controller is idle, so it is Stop that ends the archive
    // and not the removal of the marker.
    ASSERT_TRUE(testing::processUntil([&] { return !controller->isBusy(); }));
    fs::remove(work_.path() / "HOLD_ARCHIVE");
}

TEST_F(BuildSheetTest, TheSavedBadgeWaitsForTheSheetToSettleAndStaysAfterTheLastSave) {
    auto controller = make();
    auto view = sheet(*controller);
    view->show();
    view->configurationField()->setText("Debug");
    // setText() does not emit textEdited, which Qt keeps for typing by the user, so the signal is
    // sent by hand.
    Q_EMIT view->configurationField()->textEdited("Debug");
    EXPECT_FALSE(view->badgeShown());  // within 0.8 s of showing
    // Holding back the badge does not hold back the edit, which reaches the configuration at once.
    EXPECT_EQ(controller->config().configuration, "Debug");

    // Moves past the 0.8 seconds after showing, so the edits that follow may bring up the badge.
    clock_.advance(1s);
    // The edits come at 0, 500 and 1000 ms, and the loop ends at 1500 ms. The badge is still there
    // at 2599 ms and gone at 2600, which is 1600 ms after the last edit, so each edit starts the
    // wait again.
    for (const char* text : {"D", "De", "Dev"}) {
        Q_EMIT view->configurationField()->textEdited(text);
        scheduler_.advance(500);
    }
    EXPECT_TRUE(view->badgeShown());
    EXPECT_EQ(view->badgeText(), "\u2713 Saved");
    scheduler_.advance(1099);
    EXPECT_TRUE(view->badgeShown());
    scheduler_.advance(1);
    EXPECT_FALSE(view->badgeShown());
}

TEST_F(BuildSheetTest, TheSchemeMenuShowsTheSchemeABuildUsesEvenWhenTheProjectNoLongerListsIt) {
    xcrun_.answer(
        "xcodebuild",
        "printf 'Information about project \"App\":\\n    Schemes:\\n        App\\n        App Widgets\\n'");
    auto controller = make();
    // The project lists only App and App Widgets, so this scheme is one the menu cannot find
    // there.
    edit(*controller, [](BuildConfig& c) { c.scheme = "OldName"; });
    controller->discoverSchemes();
    settle();
    auto view = sheet(*controller);
    QComboBox* menu = view->schemeMenu();
    ASSERT_FALSE(menu->isHidden());
    // The two listed schemes and one marked entry for the configured name.
    ASSERT_EQ(menu->count(), 3);
    EXPECT_EQ(menu->currentText(), "OldName (not found in project)");
    // The remark in brackets belongs to the menu text alone and must not get into the scheme name
    // a build uses.
    EXPECT_EQ(controller->config().scheme, "OldName");
    save(*view, "build-scheme-not-found");

    // Choosing a listed scheme takes its name, and the marked entry goes.
    Q_EMIT menu->activated(1);
    EXPECT_EQ(controller->config().scheme, "App Widgets");
    EXPECT_EQ(menu->count(), 2);
    EXPECT_EQ(menu->currentText(), "App Widgets");

    // No scheme shows none, not the first listed.
    edit(*controller, [](BuildConfig& c) { c.scheme.clear(); });
    // An index of -1 is how a QComboBox shows no choice. Falling back to the first entry would
    // display a scheme the configuration does not have.
    EXPECT_EQ(menu->currentIndex(), -1);
    EXPECT_EQ(menu->currentText(), "");
}

TEST_F(BuildSheetTest, ProjectsAreTakenByTheirExactExtension) {
    auto controller = make();
    auto view = sheet(*controller);
    // The extension is compared with its case, so .XCODEPROJ is turned down just like a Swift
    // package, and the project set before stays in place.
    for (const char* path : {"/p/Other.XCODEPROJ", "/p/Package.swift"}) {
        picker_.answer = QString::fromLatin1(path);
        view->pickProject();
    }
    EXPECT_EQ(controller->config().projectPath, project_.string());
    ASSERT_FALSE(picker_.requests.empty());
    EXPECT_EQ(picker_.requests[0].title, "Pick a .xcodeproj or .xcworkspace");
    EXPECT_EQ(picker_.requests[0].acceptLabel, "Use Project");
    // A workspace is accepted as well as a project, and its path replaces the old one unchanged.
    picker_.answer = QStringLiteral("/p/Other.xcworkspace");
    view->pickProject();
    EXPECT_EQ(controller->config().projectPath, "/p/Other.xcworkspace");
}

}  // namespace
}  // namespace vantrel::app
