/*
 * Drives the app detail screen as a real widget tree, with fakes in place of the metadata and
 * TestFlight controllers. A test prepares the controller, builds a view over the shared fixture
 * objects, gives it a size and shows it, then reads the header row, tab bar and pages back. Later
 * changes go into the controller's fields first and reach the widgets through its announce or
 * selectContext call. The size matters as much as the data, because the header and the metadata
 * toolbar change their arrangement with the width.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "Vantrel/AppDetail/Views/AppDetailTabBar.hpp"
#include "Vantrel/AppDetail/Views/AppDetailView.hpp"
#include "Vantrel/AppDetail/Views/AppIdentityRow.hpp"
#include "Vantrel/AppDetail/Views/AppPrimaryActions.hpp"
#include "Vantrel/AppDetail/Views/ContextSwitcher.hpp"
#include "Vantrel/AppDetail/Views/CopyLabelButton.hpp"
#include "Vantrel/AppDetail/Views/MetadataToolbar.hpp"
#include "Vantrel/Appearance/Views/AppearanceMenu.hpp"
#include "Vantrel/Coachmarks/Views/CoachmarkAnchors.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/StatePill.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"
#include "tests/support/AnsweringAlerts.hpp"
#include "tests/support/FakeAppSessionSheets.hpp"
#include "tests/support/FakeMetadataController.hpp"
#include "tests/support/FakeTestFlightController.hpp"
#include "tests/support/FakeVersionBump.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"
#include "tests/support/ShellWorld.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::FakeMetadataController;

// Same platform as the next context, so a switch between the two shows in the state and version,
// not in the platform symbol.
const PlatformContext iosLive{ASCPlatform::iOS, AppStoreVersionStateClass::live, "2.3", "READY_FOR_SALE",
                              "v1"};
const PlatformContext iosNext{ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.4.0",
                              "PREPARE_FOR_SUBMISSION", "v2"};

// Member order matters: the base is built first, so its pool, store and apps are ready for the
// initialisers below, and session comes last because it reads app and controller. Views live
// inside the test bodies and are destroyed before these members, to which they hold pointers.
class AppDetailViewTest : public ::testing::Test, protected vantrel::testing::ShellWorld {
protected:
    AppIconCache icons{std::make_shared<vantrel::testing::ScriptedHTTPClient>(), pool};
    vantrel::testing::AnsweringAlerts alerts;
    // The length of the name is part of the test data: the layout tests need it too wide for the
    // header at 1160 and below, yet shown in full at 1600.
    ManagedApp app = withStoreId(addApp(1, "Pocket Ledger with a rather long name that has to give way"));
    std::shared_ptr<FakeMetadataController> controller = std::make_shared<FakeMetadataController>();
    std::shared_ptr<AppSession> session =
        std::make_shared<AppSession>(AppSession{app.id, controller, TabKind::metadata});

    // Runs while app is being initialised, so it may touch only base members, not those declared
    // below. The reload after the save lets apps pick up the store ID, which the header needs to
    // show its second identifier.
    ManagedApp withStoreId(ManagedApp made) {
        made.appStoreId = "1234567890";
        store->save(made);
        apps.reload();
        return made;
    }
    // Hands over the session and the addresses of fixture objects, so whatever a test wants in the
    // session, such as a bump, is put there before this call.
    std::unique_ptr<AppDetailView> makeView() {
        AppDetailViewModel::Dependencies dependencies{.pool = pool};
        dependencies.appID = app.id;
        dependencies.session = session;
        dependencies.apps = &apps;
        dependencies.scheduler = &scheduler;
        dependencies.alerts = &alerts;
        dependencies.changes = &changes;
        dependencies.requests = &requests;
        return std::make_unique<AppDetailView>(std::move(dependencies), icons);
    }
    // Fills the controller without announcing anything, so call it before makeView; a view that
    // already exists would get no notice from here.
    void withPulledContexts() {
        controller->contexts = {iosLive, iosNext};
        controller->selected = iosNext;
        controller->folder = "/tmp/metadata";
        PullSummary summary;
        summary.locales = {"de-DE", "en-US", "fr-FR"};
        // Written by hand, not counted from the cells, so adding a locale or a field below means
        // changing this number and the expected chip text too.
        summary.writtenFields = 12;
        controller->lastSummaryValue = summary;
        // 12 fields with text: name, subtitle, description and keywords of each locale
        const MetadataSnapshot::Cell filled{MetadataSnapshot::CellStatus::ok, 5, 30, "Notes", ""};
        // Gives each locale the same filled cell for the four fields, so snapshot and summary tell
        // the same story: 3 locales times 4 fields make 12.
        std::map<std::string, std::map<FieldType, MetadataSnapshot::Cell>> cells;
        for (const auto& locale : summary.locales)
            for (const FieldType field :
                 {FieldType::name, FieldType::subtitle, FieldType::description, FieldType::keywords})
                cells[locale][field] = filled;
        controller->snapshotValue = MetadataSnapshot(summary.locales, cells);
    }
    // Showing the view comes before any isVisible check, since Qt reports a child as hidden until
    // its ancestors are shown. Processing events then lets pending layout work finish, so widths
    // and positions can be read. It may be called again on the same view to try another width.
    static void settle(QWidget& view, int width) {
        view.resize(width, 640);
        view.show();
        QCoreApplication::processEvents();
    }
};

TEST_F(AppDetailViewTest, HeaderShowsThePillAndTheSwitcherOnlyFromTwoContexts) {
    controller->contexts = {iosLive};
    controller->selected = iosLive;
    auto view = makeView();
    settle(*view, 1160);
    AppIdentityRow& row = *view->identityRow();
    EXPECT_TRUE(row.pill()->isVisible());
    EXPECT_EQ(row.pill()->text(), "Live");
    EXPECT_FALSE(row.switcher()->isVisible());

    // Assigning the list tells the view nothing by itself; the selectContext call after it makes
    // the header catch up.
    controller->contexts = {iosLive, iosNext};
    controller->selectContext(iosNext);
    EXPECT_TRUE(row.switcher()->isVisible());
    EXPECT_EQ(row.pill()->text(), "Next version");
    EXPECT_EQ(row.switcher()->picker()->count(), 2);
    // Picker rows follow the order of the contexts list, so the next version, second in the list,
    // is row 1.
    EXPECT_EQ(row.switcher()->picker()->currentIndex(), 1);
    EXPECT_EQ(row.switcher()->symbol(), "iphone");
    EXPECT_EQ(row.actions()->release()->text(), "Release v2.4.0");

    // Emits the signal Qt sends when a user picks a row. Setting the current index from code would
    // not emit it, so the path from picker to controller would go untested.
    row.switcher()->picker()->activated(0);
    EXPECT_EQ(controller->selected, iosLive);
}

// The developer's own withdrawal beside Apple's rejection, in the header's pill and the picker.
TEST_F(AppDetailViewTest, HeaderTellsAVersionTakenOutOfReviewFromARejection) {
    // Both copies keep the editable class and version 2.4.0 and differ only in the state string,
    // so a change in pill or picker text can come from that string alone.
    PlatformContext withdrawn = iosNext;
    withdrawn.appStoreState = "DEVELOPER_REJECTED";
    PlatformContext rejected = iosNext;
    rejected.appStoreState = "REJECTED";
    controller->contexts = {iosLive, withdrawn};
    controller->selected = withdrawn;
    auto view = makeView();
    settle(*view, 1160);
    AppIdentityRow& row = *view->identityRow();
    EXPECT_EQ(row.pill()->text(), "Removed from review");
    EXPECT_EQ(row.pill()->tone(), StateTone::neutral);
    EXPECT_EQ(row.switcher()->picker()->itemText(1), "iOS Removed from review \u00B7 v2.4.0");

    controller->contexts = {iosLive, rejected};
    controller->selectContext(rejected);
    EXPECT_EQ(row.pill()->text(), "Rejected");
    EXPECT_EQ(row.pill()->tone(), StateTone::rejected);
    EXPECT_EQ(row.switcher()->picker()->itemText(1), "iOS Rejected \u00B7 v2.4.0");
}

TEST_F(AppDetailViewTest, ClickingAnIdentifierCopiesExactlyIt) {
    auto view = makeView();
    settle(*view, 1160);
    AppIdentityRow& row = *view->identityRow();
    QTest::mouseClick(row.bundleId(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "com.example.1");
    // A hidden label could not be clicked by a user, so the test stops here if the store ID from
    // the fixture did not reach the row.
    ASSERT_TRUE(row.appStoreId()->isVisible());
    QTest::mouseClick(row.appStoreId(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1234567890");
    EXPECT_EQ(row.bundleId()->toolTip(), "Bundle ID — click to copy");
    // The long name gives way; the identifiers keep their full width.
    EXPECT_GE(row.bundleId()->width(), row.bundleId()->sizeHint().width());
    // Displayed and full text differ only when the name has been shortened to fit, which is how
    // the test sees that it gave up its space.
    EXPECT_NE(row.name()->displayedText(), row.name()->text());
}

TEST_F(AppDetailViewTest, SixTabsInOrderAndEachSelectsItsPage) {
    auto view = makeView();
    settle(*view, 1160);
    QStringList titles;
    for (auto* button : view->tabBar()->tabButtons())
        titles << button->text();
    EXPECT_EQ(titles, (QStringList{"Metadata", "Screenshots", "ASO", "Revenue", "History", "Settings"}));

    // Index 2 is ASO in the title list above. One click has to move three things together: the
    // visible page, the tab stored in the session and the widget at the end of the tab row.
    QTest::mouseClick(view->tabBar()->tabButtons()[2], Qt::LeftButton);
    EXPECT_EQ(view->pages()->currentWidget(), view->page(TabKind::aso));
    EXPECT_EQ(session->selectedTab, TabKind::aso);
    EXPECT_EQ(view->tabBar()->trailing(), view->tabBar()->appearanceMenu());

    // Takes the second way to a tab, an action instead of a click, and must end on the matching
    // page as well.
    view->focusedAction(FocusedActionKeys::selectHistoryTabAction)->trigger();
    EXPECT_EQ(view->pages()->currentWidget(), view->page(TabKind::history));
}

TEST_F(AppDetailViewTest, TheNameGivesWayFirstAndTheSwitcherMovesUnderTheActionsSoNothingIsCut) {
    withPulledContexts();
    auto view = makeView();
    AppIdentityRow& row = *view->identityRow();
    // Whole: at the hint's width and inside the row.
    const auto whole = [&](QWidget* widget) {
        // The widgets are nested at different depths, so the top left corner is mapped into the
        // row's coordinates before the rectangle is compared with the row's own.
        const QRect place(widget->mapTo(&row, QPoint(0, 0)), widget->size());
        return widget->width() >= widget->sizeHint().width() && row.rect().contains(place);
    };
    settle(*view, 1600);
    EXPECT_FALSE(row.switcherBelowActions());
    EXPECT_EQ(row.name()->displayedText(), row.name()->text());

    // Taken from the row itself instead of a fixed number, so the second pass tests the tightest
    // width the row accepts, whatever the font and style in use.
    const int narrowest = row.minimumSizeHint().width();
    for (const int width : {1000, narrowest}) {
        settle(*view, width + 40);  // the screen's margins
        // The row does not shrink below its minimum. With a minimum of 900 the passes expect 1000
        // and 900; with 1050 both would expect 1050.
        ASSERT_EQ(row.width(), std::max(width, narrowest));
        EXPECT_TRUE(row.switcherBelowActions()) << width;
        EXPECT_NE(row.name()->displayedText(), row.name()->text()) << width;
        for (QWidget* widget :
             std::initializer_list<QWidget*>{row.bundleId(), row.appStoreId(), row.switcher()})
            EXPECT_TRUE(whole(widget)) << width << " " << widget->objectName().toStdString();
        // Searches the actions recursively, so a button added there later is checked without a
        // change here.
        for (QPushButton* button : row.actions()->findChildren<QPushButton*>())
            EXPECT_TRUE(whole(button)) << width << " " << button->text().toStdString();
    }
}

TEST_F(AppDetailViewTest, MetadataToolbarIsWideWhenItFitsAndCompactOtherwise) {
    withPulledContexts();
    auto view = makeView();
    settle(*view, 1300);
    AppDetailTabBar& bar = *view->tabBar();
    ASSERT_EQ(bar.trailing(), bar.wideToolbar());
    EXPECT_TRUE(bar.wideToolbar()->chip()->isVisible());
    EXPECT_EQ(bar.wideToolbar()->chipText(), "3 locales · 12 fields");
    EXPECT_EQ(bar.wideToolbar()->translate()->text(), "Translate");
    EXPECT_TRUE(bar.wideToolbar()->reveal()->isVisible());

    settle(*view, 700);
    // The same view swaps its toolbar on a resize, so trailing is asserted first; the checks below
    // would mean little on a toolbar that is not in use.
    ASSERT_EQ(bar.trailing(), bar.compactToolbar());
    EXPECT_FALSE(bar.wideToolbar()->isVisible());
    EXPECT_EQ(bar.compactToolbar()->chip(), nullptr);
    EXPECT_TRUE(bar.compactToolbar()->translate()->text().isEmpty());
    EXPECT_TRUE(bar.compactToolbar()->submit()->text().isEmpty());

    // Drops the folder while the compact variant is showing. After widening, the wide variant must
    // hide its reveal button too, though it was not on show when the change was announced.
    controller->folder.reset();
    controller->announce();
    EXPECT_FALSE(bar.compactToolbar()->reveal()->isVisible());
    EXPECT_FALSE(bar.compactToolbar()->addLocale()->isEnabled());
    settle(*view, 1300);
    EXPECT_EQ(bar.trailing(), bar.wideToolbar()) << "widening did not bring the wide variant back";
    EXPECT_FALSE(bar.wideToolbar()->reveal()->isVisible());
}

TEST_F(AppDetailViewTest, MetadataSitsOnTheCanvasAndEveryOtherTabOnACardOfThePanelColour) {
    auto view = makeView();
    EXPECT_TRUE(view->page(TabKind::metadata)->objectName().isEmpty());
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        view->setPalette(schemePalette(scheme));
        settle(*view, 1160);
        for (const TabKind tab : allTabKinds) {
            if (tab == TabKind::metadata)
                continue;
            // Selects the tab before the grab, so the page is the current one of the stack and is
            // painted at its laid out size.
            view->model().setSelectedTab(tab);
            QWidget* card = view->page(tab);
            EXPECT_EQ(card->objectName(),
                      QStringLiteral("card-") + QString::fromLatin1(rawValue(tab).data()));
            // Samples one pixel, halfway across and 20 pixels down. Content placed at that spot
            // would change the colour read and fail the test although the card is right.
            const QImage image = card->grab().toImage();
            EXPECT_EQ(QColor(image.pixel(image.width() / 2, 20)),
                      DesignTokens::palette(scheme).panel.qcolor())
                << rawValue(tab);
            // Buttons carry effects of their own, which Qt draws wrongly inside another effect.
            for (QWidget* up = card; up != nullptr; up = up->parentWidget())
                EXPECT_EQ(up->graphicsEffect(), nullptr) << rawValue(tab);
        }
    }
}

TEST_F(AppDetailViewTest, TheTourFindsTheTabRowPullTranslatePushAndRelease) {
    auto view = makeView();
    settle(*view, 1300);
    const auto& anchors = CoachmarkAnchors::shared();
    EXPECT_EQ(anchors.target(CoachmarkStep::tabs, *view), view->tabBar()->tabs());
    // Every step of the tour on this screen has a target, so Next never passes one over.
    EXPECT_EQ(anchors.target(CoachmarkStep::metadataPull, *view), view->identityRow()->actions()->pull());
    EXPECT_EQ(anchors.target(CoachmarkStep::metadataPush, *view), view->identityRow()->actions()->push());
    EXPECT_EQ(anchors.target(CoachmarkStep::ship, *view), view->identityRow()->actions()->release());
    EXPECT_EQ(anchors.target(CoachmarkStep::metadataTranslate, *view),
              view->tabBar()->wideToolbar()->translate());
    // The target is looked up afresh on each call: after narrowing, the same step has to lead to
    // the compact button instead of the wide one.
    settle(*view, 700);
    EXPECT_EQ(anchors.target(CoachmarkStep::metadataTranslate, *view),
              view->tabBar()->compactToolbar()->translate());
    // Away from the metadata tab there is no translate button to point at, so the lookup must give
    // null and not a hidden widget.
    view->model().setSelectedTab(TabKind::aso);
    EXPECT_EQ(anchors.target(CoachmarkStep::metadataTranslate, *view), nullptr);
}

TEST_F(AppDetailViewTest, TheStatusLineShowsThePull) {
    auto view = makeView();
    settle(*view, 1160);
    EXPECT_FALSE(view->metadataStatus()->isVisible());
    // Step 1 of 2 becomes the 50% in the expected text. The running status also has to disable the
    // pull button and explain why in its tooltip.
    controller->statusValue = OperationStatus::pulling("Pulling de-DE", 1, 2);
    controller->announce();
    EXPECT_TRUE(view->metadataStatus()->isVisible());
    EXPECT_EQ(view->metadataStatus()->text(), "Pulling de-DE (50%)");
    EXPECT_FALSE(view->identityRow()->actions()->pull()->isEnabled());
    EXPECT_EQ(view->identityRow()->actions()->pull()->toolTip(), "Another operation is running.");
}

TEST_F(AppDetailViewTest, ReleaseOpensThePlaceholderOfTheBuildSheet) {
    withPulledContexts();
    auto view = makeView();
    settle(*view, 1300);
    // No sheet factory is set on this view, so the click ends in the placeholder dialog, found by
    // object name among the view's children.
    view->identityRow()->actions()->release()->click();
    auto* sheet = view->findChild<QDialog*>("placeholderSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), "Build & Upload");
    sheet->reject();
}

TEST_F(AppDetailViewTest, BumpOpensTheSheetOfTheFactoryOverTheAppsVersionBump) {
    withPulledContexts();
    controller->bumpAllowed = true;
    const auto bump = std::make_shared<vantrel::testing::FakeVersionBump>(*controller);
    session->bump = bump;
    auto view = makeView();
    settle(*view, 1300);
    VersionBumpInterface* given = nullptr;
    vantrel::testing::FakeAppSessionSheets sheets;
    // Notes which bump it was given and parents the dialog to the widget passed in, which is what
    // lets findChild reach it from the view.
    sheets.bump = [&](VersionBumpInterface& each, QWidget* parent) -> QDialog* {
        given = &each;
        auto* sheet = new QDialog(parent);
        sheet->setObjectName("bumpSheet");
        return sheet;
    };
    view->setSessionSheets(&sheets);
    view->model().pressBump();
    EXPECT_EQ(given, bump.get());
    auto* sheet = view->findChild<QDialog*>("bumpSheet");
    ASSERT_NE(sheet, nullptr);
    // The lambda does not set this attribute, so it has to be added after the dialog is returned;
    // with it, Qt deletes the sheet on closing instead of keeping it until the view goes.
    EXPECT_TRUE(sheet->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(view->findChild<QDialog*>("placeholderSheet"), nullptr);
    sheet->reject();
}

TEST_F(AppDetailViewTest, BetaOpensTheTestFlightSheetOverTheSessionsController) {
    withPulledContexts();
    vantrel::testing::FakeTestFlightController testFlight;
    // Starts on a different platform from the selected context, so finding iOS at the end proves
    // that opening the sheet changed it.
    testFlight.platformValue = ASCPlatform::macOS;
    // Built by hand because makeView passes no TestFlight controller. The fake is declared before
    // the view and therefore outlives it.
    AppDetailViewModel::Dependencies dependencies{.pool = pool};
    dependencies.appID = app.id;
    dependencies.session = session;
    dependencies.apps = &apps;
    dependencies.scheduler = &scheduler;
    dependencies.alerts = &alerts;
    dependencies.changes = &changes;
    dependencies.requests = &requests;
    dependencies.testFlight = &testFlight;
    AppDetailView view(std::move(dependencies), icons);
    TestFlightControllerInterface* given = nullptr;
    std::function<void()> handOff;
    vantrel::testing::FakeAppSessionSheets sheets;
    sheets.testFlight = [&](TestFlightControllerInterface& controller, QWidget* parent,
                            std::function<void()> onRequestBuildNewVersion) -> QDialog* {
        given = &controller;
        handOff = std::move(onRequestBuildNewVersion);
        auto* sheet = new QDialog(parent);
        sheet->setObjectName(QStringLiteral("testFlightSheet"));
        return sheet;
    };
    view.setSessionSheets(&sheets);
    settle(view, 1300);
    view.identityRow()->actions()->beta()->click();
    EXPECT_EQ(given, &testFlight);
    EXPECT_EQ(testFlight.platformValue, ASCPlatform::iOS);  // the selected context's platform
    auto* sheet = view.findChild<QDialog*>("testFlightSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(view.findChild<QDialog*>("placeholderSheet"), nullptr);
    // Checks only that a callback was passed along; it is not called here.
    EXPECT_TRUE(static_cast<bool>(handOff));
    sheet->reject();
}

// The screen for people to look at, in both schemes, beside the design gallery.
TEST_F(AppDetailViewTest, GalleryRendersTheScreenInBothSchemes) {
    withPulledContexts();
    // The environment variable wins over the folder compiled in. The pictures are not compared
    // with anything; the test fails only if the folder, the grab or the save fails.
    const QString folder =
        qEnvironmentVariable("VANTREL_RENDER_DIR", QStringLiteral(VANTREL_DEFAULT_RENDER_DIR));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        auto view = makeView();
        view->setPalette(schemePalette(scheme));
        // Makes the view paint its palette's background itself, so the saved picture has the
        // scheme's colour behind the content.
        view->setAutoFillBackground(true);
        settle(*view, 1180);
        const QImage image = view->grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString file = QDir(folder).filePath(
            QStringLiteral("app-detail-%1.png").arg(scheme == ColorScheme::dark ? "dark" : "light"));
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }
}

}  // namespace
}  // namespace vantrel::app
