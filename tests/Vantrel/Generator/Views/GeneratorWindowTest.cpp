// The generator's window offscreen: tabs and closing, the footer's buttons and status, Return and
// Escape, the preview's gestures through its scale, the inspector's fields and menus, the layers
// panel's rows, and the library sheet; and the gallery of the window, its sections and the library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTest>

#include "Core/Metadata/AppleLocales.hpp"
#include "Core/Metadata/MetadataFolder.hpp"
#include "Core/Stores/BookmarkResolver.hpp"
#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Generator/BackgroundEditing.hpp"
#include "Vantrel/Generator/GeneratorWorkspace.hpp"
#include "Vantrel/Generator/LayerListModel.hpp"
#include "Vantrel/Generator/Views/CanvasPreview.hpp"
#include "Vantrel/Generator/Views/ColorWell.hpp"
#include "Vantrel/Generator/Views/GeneratorWindow.hpp"
#include "Vantrel/Generator/Views/GeneratorWindowLauncher.hpp"
#include "Vantrel/Generator/Views/InspectorPanel.hpp"
#include "Vantrel/Generator/Views/LayerRowDelegate.hpp"
#include "Vantrel/Generator/Views/LayersPanel.hpp"
#include "Vantrel/Generator/Views/LibrarySheet.hpp"
#include "Vantrel/Generator/Views/SlideEditor.hpp"
#include "Vantrel/Generator/Views/SliderRow.hpp"
#include "tests/Vantrel/Generator/SlideTesting.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/AnsweringAlerts.hpp"
#include "tests/support/FakeCanvasRasterizer.hpp"
#include "tests/support/FakeClaudeClient.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/RecordingDesktopServices.hpp"
#include "tests/support/RecordingFilePicker.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;

// Qt tells the button that caused an event from the buttons held during it: a move has no causing
// button, while a release names the left one with none held. sendEvent delivers at once, so a test
// can check the result on the next line.
void sendMouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    const auto button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// The way is split into four equal moves, as a real pointer would report it. A drag by (60, 60)
// moves to 15, 30, 45 and 60 on both axes, and one by (5, 0) never gets further than 5 px from the
// press.
void drag(QWidget& widget, QPointF from, QPointF by) {
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        sendMouse(widget, QEvent::MouseMove, from + by * step / 4.0, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, from + by, Qt::NoButton);
}

// Each test gets a new world and library. Two pools are in play: the manual one holds its tasks
// until a test runs them, and the shared worker pool runs them on its own, so a test has to wait
// for those.
class GeneratorViews : public ::testing::Test {
protected:
    // The library member already exists when this body runs, but its manual pool has run nothing
    // yet. Both pictures are therefore on disk before runAll() lets the library's tasks go, and
    // processEvents() then delivers what they queued for this thread. One picture lies in a
    // subfolder and one directly in the shipped folder.
    GeneratorViews() {
        fs::create_directories(shipped / "people");
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        picture.save(QString::fromStdString((shipped / "people" / "happy-person.png").string()));
        picture.save(QString::fromStdString((shipped / "rocket-launch_blue.png").string()));
        pool.runAll();
        QCoreApplication::processEvents();
    }

    // Without an app both folders stay empty, which is what turns Add to Screenshots off. These
    // slides use the shared worker pool, so a test that exports has to settle the slide before it
    // looks at the files.
    std::unique_ptr<GeneratorWorkspace> workspace(bool withApp) {
        GeneratorFolders folders;
        std::optional<ManagedApp> app;
        if (withApp) {
            app = world.storedApp();
            folders = {world.root, world.root / "ios" / "next"};
        }
        return std::make_unique<GeneratorWorkspace>(app, world.services(), folders, CanvasKind::iPhone69);
    }

    // The views get the fixture's own alerts, not the world's, which the slides use. The questions
    // counted in a test are thus the views' alone. The pool here is the shared one, although the
    // library itself works on the manual pool.
    GeneratorViewServices services() {
        return {.picker = &picker,
                .desktop = &desktop,
                .alerts = &alerts,
                .library = &library,
                .pool = WorkerPool::shared()};
    }

    // A slide of one text whose German variant the fake AI translates once the test runs the pool.
    std::unique_ptr<GeneratorViewModel> slideTranslatedInThePool() {
        // The locale folder is what gives the render a locale to translate into; with this one
        // alone the status counts to 1.
        world.localeFolders({"de-DE"});
        auto claude = std::make_shared<vantrel::testing::FakeClaudeClient>();
        claude->reply("Hallo");
        // With the manual pool, renderAllLocales() leaves the slide busy until the test calls
        // pool.runAll(), so the running state can be examined for as long as needed. The factory
        // holds a share of the fake, which keeps it alive after this function returns.
        auto services = world.services([claude] { return claude; }, pool);
        auto slide = std::make_unique<GeneratorViewModel>(
            world.storedApp(), services, GeneratorFolders{world.root, world.root / "ios" / "next"},
            CanvasKind::iPhone69);
        // The single text replaces the design a new slide starts with, so that the one prepared
        // reply covers everything there is to translate.
        slide->editing().setSourceCanvas(testing::designWithTexts({"Hello"}));
        return slide;
    }

    // The window works on the caller's workspace by reference, so the workspace has to be declared
    // first and destroyed last. Events are processed once so that layout and focus are in place
    // before a test measures or types.
    std::unique_ptr<GeneratorWindow> window(GeneratorWorkspace& workspace, QSize size = {1340, 820}) {
        auto made = std::make_unique<GeneratorWindow>(workspace, services());
        made->resize(size);
        made->show();
        QCoreApplication::processEvents();
        return made;
    }

    static CanvasLayer* layerNamed(CanvasState& canvas, const std::string& name) {
        for (auto& layer : canvas.layers)
            if (layer.name == name)
                return &layer;
        return nullptr;
    }

    std::vector<fs::path> writtenPNGs() const {
        std::vector<fs::path> found;
        // Nothing in the fixture creates this folder, and iterating over a missing one throws.
        // Before the first export the result is simply empty.
        if (fs::exists(world.root / "screenshots" / "generated"))
            for (const auto& entry :
                 fs::recursive_directory_iterator(world.root / "screenshots" / "generated"))
                if (entry.path().extension() == ".png")
                    found.push_back(entry.path());
        return found;
    }

    testing::ScopedDesignStyle style;
    testing::SlideWorld world{std::make_shared<vantrel::testing::FakeCanvasRasterizer>()};
    vantrel::testing::RecordingFilePicker picker;
    vantrel::testing::RecordingDesktopServices desktop;
    vantrel::testing::AnsweringAlerts alerts;
    // Work given to this pool waits for runAll(). Results that are queued for the GUI thread need
    // processEvents() after that.
    vantrel::testing::ManualTaskPool pool;
    AppSettings settings{QString::fromStdString((world.temp.path() / "settings.ini").string())};
    fs::path shipped = world.temp.path() / "Illustrations";
    // The library is declared last because it is built from settings, pool and shipped. It is also
    // destroyed before them.
    IllustrationLibrary library{
        IllustrationLibrary::Services{.settings = &settings, .pool = pool, .shippedFolder = shipped}};
};

TEST_F(GeneratorViews, TabsCloseFromTwoSlidesOnAndClosingTheSelectedSelectsTheFirst) {
    auto slides = workspace(false);
    auto shown = window(*slides);
    auto* tabs = shown->tabs();
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_FALSE(tabs->tabsClosable());

    slides->addSlide();
    auto& third = slides->addSlide();
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_TRUE(tabs->tabsClosable());
    EXPECT_EQ(tabs->currentIndex(), 2);

    // The name is emptied through the editing object, not the tab bar, so the check also proves
    // that the tab follows the model and falls back to a placeholder.
    third.editing().setDesignName("");
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Untitled"));
    // This is the signal a click on a tab's close button sends. Index 2 is the selected slide, so
    // the workspace has to choose a new selection, and the tab bar has to follow it to index 0.
    Q_EMIT tabs->tabCloseRequested(2);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(slides->selectedSlide(), slides->slides().front().get());
    EXPECT_EQ(tabs->currentIndex(), 0);
}

// The meaning of Return depends on the focus: in a field it commits the value, elsewhere in the
// window it presses Add to Screenshots. The test goes through both and counts the PNGs on disk
// after each.
TEST_F(GeneratorViews, AddToScreenshotsNeedsAFolderAndReturnInAFieldWritesNoPNG) {
    auto bare = workspace(false);
    auto without = window(*bare);
    EXPECT_FALSE(without->addToScreenshotsButton()->isEnabled());
    EXPECT_EQ(without->addToScreenshotsButton()->toolTip(),
              QStringLiteral("Open the generator from a specific app to enable this"));
    EXPECT_TRUE(without->exportButton()->isEnabled());
    // The first window goes before the second opens, so that the focus checks below deal with one
    // window.
    without.reset();

    auto slides = workspace(true);
    auto shown = window(*slides);
    ASSERT_TRUE(shown->focusWidget());
    EXPECT_EQ(shown->focusWidget()->objectName(), QStringLiteral("canvasPreview"));  // not a field
    auto& slide = *slides->selectedSlide();
    // The size fields belong to the selected layer. The events have to run before the lookup so
    // that the inspector has caught up with the selection.
    slide.editing().setSelectedLayerId(slide.editing().sourceCanvas().layers.back().id);
    QCoreApplication::processEvents();
    auto* width = shown->findChild<QLineEdit*>(QStringLiteral("fieldW"));
    ASSERT_TRUE(width);
    width->setFocus();
    // Selecting the old number makes the typed digits replace it; otherwise they would be inserted
    // next to it.
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("640"));
    QTest::keyClick(width, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(slide.editing().selectedLayer()->width, 640);
    EXPECT_TRUE(writtenPNGs().empty());
    EXPECT_FALSE(slide.exports().exportMessage());

    // Elsewhere Return adds the slide to the screenshots.
    shown->addToScreenshotsButton()->setFocus();
    QTest::keyClick(shown.get(), Qt::Key_Return);
    // The export runs on the worker pool, so the PNG is there only once the slide has settled.
    ASSERT_TRUE(testing::SlideWorld::settle(slide));
    EXPECT_EQ(writtenPNGs().size(), 1u);

    // A click on the button, disabled while it writes, leaves the focus on the preview.
    auto* preview = shown->findChild<QWidget*>(QStringLiteral("canvasPreview"));
    // QApplication::focusWidget() reports the focus of the active window only, so the window must
    // be active for the last check to mean anything.
    shown->activateWindow();
    preview->setFocus();
    QTest::mouseClick(shown->addToScreenshotsButton(), Qt::LeftButton);
    ASSERT_TRUE(testing::SlideWorld::settle(slide));
    EXPECT_EQ(QApplication::focusWidget(), preview);
}

// The limit is four times the longest side of the canvas: 11184 / 4 = 2796 for this one. Typing
// 1000000 is cut to 11184 and shows the notice, and the next value within the limit, 500, hides it
// again.
TEST_F(GeneratorViews, AWidthPastTheLimitStopsThereAndTheInspectorSaysSo) {
    auto slides = workspace(false);
    auto shown = window(*slides);
    auto& slide = *slides->selectedSlide();
    slide.editing().setSelectedLayerId(slide.editing().sourceCanvas().layers.back().id);
    QCoreApplication::processEvents();
    auto* notice = shown->findChild<QLabel*>(QStringLiteral("sizeLimitNotice"));
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isVisible());
    // The field is looked up anew on each call, so the test does not depend on the inspector
    // keeping the same widget after an edit.
    const auto type = [&](const QString& text) {
        auto* width = shown->findChild<QLineEdit*>(QStringLiteral("fieldW"));
        width->setFocus();
        width->selectAll();
        QTest::keyClicks(width, text);
        QTest::keyClick(width, Qt::Key_Return);
    };
    type(QStringLiteral("1000000"));
    EXPECT_DOUBLE_EQ(slide.editing().selectedLayer()->width, 11184);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("W and H stop at 11184, four times the canvas's longest side."));
    type(QStringLiteral("500"));
    EXPECT_DOUBLE_EQ(slide.editing().selectedLayer()->width, 500);
    EXPECT_FALSE(notice->isVisible());
}

// The picture's decode must not freeze the editor: the first paint shows the placeholder, and the
// preview paints again once the picture is ready.
TEST_F(GeneratorViews, ThePreviewRepaintsWhenAPictureDecodedInTheBackgroundIsReady) {
    const auto photo = world.temp.path() / "large.png";
    QImage picture(3000, 3000, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    ASSERT_TRUE(picture.save(QString::fromStdString(photo.string())));
    const auto slide = world.slide(std::nullopt);
    // The canvas starts without layers, so the picture added below is the only thing drawn over
    // the white background.
    CanvasState canvas{CanvasKind::iPhone69, SolidBackground{"#FFFFFF"}, {}};
    slide->editing().setSourceCanvas(canvas);
    CanvasPreview preview(slide->editing());
    preview.resize(440, 470);
    preview.show();
    // The paints caused by show() are done here, before the counter is installed.
    QCoreApplication::processEvents();
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            // Returning false passes the event on, so the preview still paints while it is being
            // counted.
            return false;
        }
    } counter;
    preview.installEventFilter(&counter);
    slide->editing().addImageLayer(photo);
    // repaint() paints immediately, before the event loop runs again. That paint is already in
    // beforeReady, so the wait below needs a further one.
    preview.repaint();
    const int beforeReady = counter.paints;
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > beforeReady; }, 60000));
    // The pixel is the centre of the 440 by 470 preview. Red alone tells the two apart: dark
    // magenta has 128 and the white background 255.
    EXPECT_EQ(qRed(preview.grab().toImage().pixel(220, 235)), qRed(QColor(Qt::darkMagenta).rgb()));
}

// The workspace, not the window, knows whether something was edited, so the same slides serve both
// halves: closed untouched without a question, then closed after an edit with one.
TEST_F(GeneratorViews, EscapeAfterAnEditAsksAndKeepEditingKeepsEverything) {
    auto slides = workspace(false);
    auto shown = window(*slides);
    QSignalSpy finished(shown.get(), &QDialog::finished);
    QTest::keyClick(shown.get(), Qt::Key_Escape);  // nothing edited yet: closes at once
    EXPECT_TRUE(alerts.questions.empty());
    EXPECT_EQ(finished.count(), 1);

    // The new window replaces the one that the first spy watched, so it needs a spy of its own.
    shown = window(*slides);
    QSignalSpy again(shown.get(), &QDialog::finished);
    slides->selectedSlide()->editing().addTextLayer();
    alerts.answer = false;  // Keep Editing
    QTest::keyClick(shown.get(), Qt::Key_Escape);
    ASSERT_EQ(alerts.questions.size(), 1u);
    EXPECT_EQ(alerts.questions[0].title, QStringLiteral("Close the generator?"));
    EXPECT_EQ(alerts.questions[0].message, QStringLiteral("Slides are not kept; exported PNGs stay."));
    EXPECT_EQ(again.count(), 0);
    EXPECT_TRUE(shown->isVisible());

    alerts.answer = true;  // Close
    // The refusal is not remembered as an answer: Escape asks once more, and this time the window
    // finishes.
    QTest::keyClick(shown.get(), Qt::Key_Escape);
    EXPECT_EQ(again.count(), 1);
}

// The same failure text is set both times. What changes the icon and shows the Reveal button is
// the last written file, not the wording of the message.
TEST_F(GeneratorViews, TheStatusIconAndRevealFollowTheLastWrittenFile) {
    auto slides = workspace(true);
    auto shown = window(*slides);
    auto& slide = *slides->selectedSlide();
    EXPECT_FALSE(shown->statusIcon()->isVisible());

    slide.exports().setExportMessage("Render failed.");
    EXPECT_EQ(shown->statusIcon()->property("symbol").toString(), QStringLiteral("info.circle"));
    EXPECT_FALSE(shown->revealButton()->isVisible());

    slide.exports().setLastExportURL(world.root / "a.png");
    slide.exports().setExportMessage("Render failed.");
    EXPECT_EQ(shown->statusIcon()->property("symbol").toString(), QStringLiteral("checkmark.circle.fill"));
    ASSERT_TRUE(shown->revealButton()->isVisible());
    shown->revealButton()->click();
    // Reveal hands the desktop the full path of the PNG, not its folder.
    EXPECT_EQ(desktop.shown, QStringList{QString::fromStdString((world.root / "a.png").string())});
}

TEST_F(GeneratorViews, OnASmallLaptopScreenTheFooterStaysInside) {
    // Each side is the smaller of the preferred 1340 by 820 and the available space: 1366 by 740
    // gives 1340 by 740, and 2560 by 1400 leaves the preferred size as it is.
    EXPECT_EQ(GeneratorWindow::openingSize({1366, 740}), QSize(1340, 740));
    EXPECT_EQ(GeneratorWindow::openingSize({2560, 1400}), QSize(1340, 820));
    auto slides = workspace(true);
    auto shown = window(*slides, GeneratorWindow::openingSize({1366, 740}));
    const auto* add = shown->addToScreenshotsButton();
    // The button's own rectangle is relative to itself, so it is mapped to window coordinates
    // before the comparison.
    const QRect inWindow(add->mapTo(shown.get(), QPoint(0, 0)), add->size());
    EXPECT_TRUE(shown->rect().contains(inWindow)) << inWindow.y() << " of " << shown->height();
    // A resize cannot go below the minimum size. With a minimum above 740 the window would come
    // out taller than the screen, and the check above could still pass.
    EXPECT_LE(shown->minimumHeight(), 740);
}

TEST_F(GeneratorViews, APreviewDragMovesByThePixelsOverTheScaleAndASmallMoveOnlySelects) {
    auto slides = workspace(false);
    auto shown = window(*slides);
    // At its minimum size the window gives the preview the least room, which is the hard case for
    // the margins and the scale checked below.
    shown->resize(shown->minimumSize());
    QCoreApplication::processEvents();
    auto& slide = *slides->selectedSlide();
    auto canvas = testing::designWithTexts({"Under", "Over"});
    canvas.layers[1].x = canvas.layers[0].x;
    canvas.layers[1].y = canvas.layers[0].y;
    slide.editing().setSourceCanvas(canvas);
    QCoreApplication::processEvents();
    auto* preview = shown->editor()->preview();
    // The placement gives the canvas's frame in widget pixels and the scale from canvas units to
    // pixels. The frame keeps 12 px clear on all four sides; the 1e-6 allows for rounding in the
    // division.
    const auto placed = preview->placement();
    ASSERT_GT(placed.scale, 0);
    EXPECT_GE(placed.frame.left(), 12);
    EXPECT_GE(placed.frame.top(), 12);
    EXPECT_LE(placed.frame.right(), preview->width() - 12 + 1e-6);
    EXPECT_LE(placed.frame.bottom(), preview->height() - 12 + 1e-6);
    // Canvas point (500, 300) is the centre of both 800 by 200 layers at (100, 200). Times the
    // scale and moved by the frame's corner it becomes a widget position, so the press hits the
    // layers at whatever size the preview has.
    const QPointF onLayer = placed.frame.topLeft() + QPointF(500, 300) * placed.scale;

    drag(*preview, onLayer, {5, 0});  // under the drag distance: a tap
    const auto top = canvas.layers[1].id;
    // Both layers lie under the pointer, and the front one, last in the list, wins.
    EXPECT_EQ(slide.editing().selectedLayerId(), top);
    EXPECT_DOUBLE_EQ(slide.editing().sourceCanvas().layers[1].x, 100);

    // The drag begins once the pointer is 6 px away, leaving the layer where it is; from there the
    // layer follows the pointer's pixels over the scale.
    sendMouse(*preview, QEvent::MouseButtonPress, onLayer, Qt::LeftButton);
    sendMouse(*preview, QEvent::MouseMove, onLayer + QPointF(8, 0), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(slide.editing().sourceCanvas().layers[1].x, 100);
    ASSERT_TRUE(slide.editing().dragInProgress());
    sendMouse(*preview, QEvent::MouseMove, onLayer + QPointF(48, 30), Qt::LeftButton);
    sendMouse(*preview, QEvent::MouseButtonRelease, onLayer + QPointF(48, 30), Qt::NoButton);
    // The drag began at 8 px, so the move to (48, 30) counts as 40 px across and 30 px down. At a
    // scale of 0.2, for example, that is 200 and 150 canvas units, taking the layer from (100,
    // 200) to (300, 350).
    EXPECT_NEAR(slide.editing().sourceCanvas().layers[1].x, 100 + 40 / placed.scale, 1e-6);
    EXPECT_NEAR(slide.editing().sourceCanvas().layers[1].y, 200 + 30 / placed.scale, 1e-6);
    EXPECT_FALSE(slide.editing().dragInProgress());

    // A locked top layer takes the gesture: the one beneath stays put.
    canvas.layers[1].locked = true;
    // This also puts the front layer back at (100, 200), since the local canvas was never moved,
    // so onLayer hits it again.
    slide.editing().setSourceCanvas(canvas);
    const auto before = slide.editing().sourceCanvas();
    drag(*preview, onLayer, {60, 60});
    // Comparing whole canvases covers both layers: the locked one must not move, nor may the
    // gesture fall through to the one beneath.
    EXPECT_EQ(slide.editing().sourceCanvas(), before);
}

TEST_F(GeneratorViews, TheInspectorShowsLocaleNumbersTruncatedReadoutsAndWritesNothingOnSelection) {
    // The fields format numbers with the default locale, and US English groups 1290 as "1,290".
    // The end of the test sets the C locale again for the tests that follow.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto slides = workspace(false);
    auto& slide = *slides->selectedSlide();
    slide.editing().applyTemplate("sceneGame");
    InspectorPanel panel(slide, picker);
    panel.resize(360, 1400);
    panel.show();
    // The spy starts after the template was applied, so it counts only what selecting a layer
    // causes.
    QSignalSpy writes(&slide.editing(), &SlideEditing::sourceCanvasChanged);
    auto canvas = slide.editing().sourceCanvas();
    // The pointer leads into the local copy of the canvas, so edits to the slide do not invalidate
    // it. If several texts are larger than 360, the last one is used.
    const CanvasLayer* headline = nullptr;
    for (const auto& layer : canvas.layers)
        if (const auto* text = std::get_if<TextSpec>(&layer.kind); text && text->fontSize > 360)
            headline = &layer;
    ASSERT_TRUE(headline) << "sceneGame keeps a headline above the size slider's range";
    slide.editing().setSelectedLayerId(headline->id);
    QCoreApplication::processEvents();
    // The slider cannot show a size above its range and rests at its last step. If that position
    // were written back, merely selecting the headline would shrink it, so neither a signal nor a
    // changed canvas is allowed here.
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(slide.editing().sourceCanvas(), canvas);
    auto* size = panel.findChild<SliderRow*>(QStringLiteral("Size"));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->slider()->value(), InspectorValues::sliderSteps);

    auto* font = panel.findChild<QComboBox*>(QStringLiteral("fontPicker"));
    ASSERT_TRUE(font);
    std::vector<int> groups;
    for (int row = 0; row < font->count(); ++row) {
        // A row without user data is a group's heading and starts a new count; each other row adds
        // to the latest group. The first row has to be a heading, as there is no group to add to
        // before it. The expected counts mean three headings and 14 fonts, 17 rows in all.
        if (!font->itemData(row, Qt::UserRole).isValid())
            groups.push_back(0);
        else
            ++groups.back();
    }
    EXPECT_EQ(groups, (std::vector<int>{4, 8, 2}));

    slide.editing().updateSelectedLayer([](CanvasLayer& layer) {
        layer.width = 1290;
        // The readout drops the fraction: -45.7 shows as -45°, where rounding would give -46°.
        layer.rotation = -45.7;
    });
    EXPECT_EQ(panel.findChild<QLineEdit*>(QStringLiteral("fieldW"))->text(), QStringLiteral("1,290"));
    EXPECT_EQ(panel.findChild<SliderRow*>(QStringLiteral("Rotation"))->readoutText(), QStringLiteral("-45°"));

    // Unparsable text shows the value again.
    auto* x = panel.findChild<QLineEdit*>(QStringLiteral("fieldX"));
    const auto shownX = x->text();
    // C++ number parsers accept "nan" as a double, so this tests more than ordinary letters would.
    // setText() does not send editingFinished, so the signal is emitted by hand.
    x->setText(QStringLiteral("nan"));
    Q_EMIT x->editingFinished();
    EXPECT_EQ(x->text(), shownX);

    ColorWell::Chooser previous = ColorWell::chooser();
    // The chooser is a replaceable function shared by all colour wells. This one answers at once,
    // so no dialog blocks the test, and the former one is put back right after the click. The
    // bytes 12, ab and ef must arrive as upper-case "#12ABEF".
    ColorWell::chooser() = [](const QColor&, QWidget*) {
        return std::optional<QColor>(QColor(0x12, 0xab, 0xef));
    };
    auto* textColour = panel.findChild<ColorWell*>(QStringLiteral("textColor"));
    ASSERT_TRUE(textColour);
    textColour->click();
    ColorWell::chooser() = previous;
    EXPECT_EQ(std::get<TextSpec>(slide.editing().selectedLayer()->kind).foregroundHex, "#12ABEF");
    QLocale::setDefault(QLocale::c());
}

TEST_F(GeneratorViews, LayerRowsListFrontFirstAndOnlyTheSelectedRowHasTheMenu) {
    auto slides = workspace(false);
    auto& slide = *slides->selectedSlide();
    auto canvas = testing::designWithTexts({"A", "B", "C"});
    // Layer 0 becomes A, layer 1 B and layer 2 C, from back to front.
    for (std::size_t i = 0; i < 3; ++i)
        canvas.layers[i].name = std::string(1, static_cast<char>('A' + i));
    slide.editing().setSourceCanvas(canvas);
    LayersPanel panel(slide, services());
    panel.resize(300, 700);
    panel.show();
    QCoreApplication::processEvents();
    auto* list = panel.list();
    // The list runs opposite to the canvas: with three layers, row r shows layer 2 - r. Row 0 is
    // C, row 1 is B and row 2 is A, which the clicks below rely on.
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("C"));

    // The point is given relative to the row; adding the row's top left corner turns it into a
    // viewport position.
    const auto clickAt = [&](int row, QPoint at) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          at + list->visualRect(list->model()->index(row, 0)).topLeft());
    };
    // The rectangle starts at (0, 0), so the delegate's menu and eye areas come out relative to a
    // row, as clickAt expects. Row 1's size stands for the other rows.
    const QRect rowRect(QPoint(0, 0), list->visualRect(list->model()->index(1, 0)).size());
    clickAt(1, LayerRowDelegate::menuRect(rowRect).center());  // no menu on an unselected row: it selects
    EXPECT_EQ(slide.editing().selectedLayerId(), canvas.layers[1].id);
    // Row 2 is layer A. The eye hides it without selecting it, so B stays selected for the menu
    // below.
    clickAt(2, LayerRowDelegate::eyeRect(rowRect).center());
    EXPECT_FALSE(slide.editing().sourceCanvas().layers[0].visible);
    EXPECT_EQ(slide.editing().selectedLayerId(), canvas.layers[1].id);

    auto* menu = panel.makeLayerMenu(&panel);
    QStringList items;
    for (auto* action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{"Bring forward", "Send backward", "-", "Duplicate", "Delete"}));
    // Moving B one step forward turns A, B, C into A, C, B on the canvas, which puts B in the
    // list's first row.
    menu->actions()[0]->trigger();  // B forward
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("B"));

    panel.addIllustration(shipped / "rocket-launch_blue.png");
    // The layer's name comes from the file name: the extension goes, the dash and the underscore
    // become spaces, and the words get capitals. The new layer is the frontmost, at the end of the
    // list.
    EXPECT_EQ(slide.editing().sourceCanvas().layers.back().name, "Rocket Launch Blue");
}

TEST_F(GeneratorViews, TheLibrarySheetPicksOnceShowsItsErrorAndStopsUsingTheFolder) {
    LibrarySheet sheet(library, services());
    sheet.resize(760, 560);
    sheet.show();
    QCoreApplication::processEvents();
    auto* grid = sheet.findChild<QListWidget*>(QStringLiteral("libraryGrid"));
    // These are the two pictures the fixture's constructor wrote, the one in the subfolder
    // included.
    ASSERT_EQ(grid->count(), 2);
    sheet.setSearch(QStringLiteral("rocket"));
    ASSERT_EQ(grid->count(), 1);
    QSignalSpy picked(&sheet, &LibrarySheet::picked);
    // A pick ends the dialog as accepted. The sheet object lives on and keeps following the
    // library, but it is no longer on screen, so the checks below ask isHidden() about a label's
    // own state instead of isVisible().
    sheet.pick(*grid->item(0));
    EXPECT_EQ(picked.count(), 1);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);

    const auto custom = world.temp.path() / "Mine";
    fs::create_directories(custom / "stickers");
    QImage(8, 8, QImage::Format_ARGB32)
        .save(QString::fromStdString((custom / "stickers" / "star.png").string()));
    // Accepting the folder and reading it are separate steps: the call returns true at once, and
    // the file count appears after the pool and the event loop have run.
    ASSERT_TRUE(library.setCustomFolder(custom));
    pool.runAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("librarySubtitle"))->text(),
              QStringLiteral("Custom folder: Mine · 1 files"));
    QStringList items;
    for (auto* action : sheet.folderMenu()->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{"Choose folder…", "Refresh", "Reveal in File Manager", "-",
                                  "Stop using this folder"}));

    // A missing folder is refused immediately, and the reason reaches the sheet's label. Only the
    // start of the text is compared, since the rest depends on the cause.
    EXPECT_FALSE(library.setCustomFolder(world.temp.path() / "missing"));
    auto* error = sheet.findChild<QLabel*>(QStringLiteral("libraryError"));
    EXPECT_FALSE(error->isHidden());
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("Could not save folder bookmark: ")));

    // Leaving the custom folder also clears the earlier error and brings back the two bundled
    // pictures, again only after the pool has run.
    sheet.stopUsingCustomFolder();
    pool.runAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(error->isHidden());
    EXPECT_FALSE(library.customFolderURL());
    EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("librarySubtitle"))->text(),
              QStringLiteral("2 bundled illustrations"));
}

TEST_F(GeneratorViews, VariantChipsFollowTheLocaleOrderAndSwitchTheEditedCanvas) {
    auto slides = workspace(true);
    auto& slide = *slides->selectedSlide();
    SlideEditor editor(slide, services());
    // Measured before there are variants, this width is the baseline that the full set of chips
    // must not exceed.
    const int narrowest = editor.minimumSizeHint().width();
    auto* exportAll = editor.findChild<QPushButton*>(QStringLiteral("exportAll"));
    // The editor is not shown yet, so isVisible() would be false for all of its children.
    // isVisibleTo() tells whether the button would appear along with the editor.
    EXPECT_FALSE(exportAll->isVisibleTo(&editor));
    const auto canvas = slide.editing().sourceCanvas();
    // Three variants plus the source make the four exports on the button. The locales are given
    // out of order on purpose of the check below, which expects the source first and then de-DE,
    // fr-FR, ja.
    slide.editing().setLocaleVariants({{"ja", canvas}, {"fr-FR", canvas}, {"de-DE", canvas}});
    EXPECT_TRUE(exportAll->isVisibleTo(&editor));
    EXPECT_EQ(exportAll->text(), QStringLiteral("Export All (4)"));
    // The buttons are collected anew on each call, because changing the variants changes the
    // chips. The parent check leaves out checkable buttons elsewhere in the editor.
    const auto chips = [&] {
        std::vector<QPushButton*> found;
        for (auto* button : editor.findChildren<QPushButton*>())
            if (button->isCheckable() && button->isVisibleTo(&editor) &&
                button->parentWidget() ==
                    editor.findChild<QScrollArea*>(QStringLiteral("variantChips"))->widget())
                found.push_back(button);
        return found;
    };
    QStringList texts;
    for (auto* chip : chips())
        texts << chip->text();
    EXPECT_EQ(texts, (QStringList{"en-US · source", "de-DE", "fr-FR", "ja"}));

    slide.editing().setSelectedLayerId(canvas.layers.front().id);
    chips()[0]->click();  // the active chip keeps the selection
    EXPECT_TRUE(slide.editing().selectedLayerId());
    // Index 2 is fr-FR. Switching to another canvas clears the selection, unlike the click on the
    // active chip above.
    chips()[2]->click();
    EXPECT_EQ(slide.editing().editorMode(), EditorMode::variant("fr-FR"));
    EXPECT_FALSE(slide.editing().selectedLayerId());

    // Every store locale: the chips scroll within the row, which keeps the window's width, and the
    // active one is scrolled into view.
    SlideEditing::Variants all;
    // en-US is skipped because it is the source's locale and already has its own chip.
    for (const auto code : AppleLocales::all)
        if (code != "en-US")
            all.emplace(std::string(code), canvas);
    slide.editing().setLocaleVariants(std::move(all));
    editor.resize(narrowest, 700);
    editor.show();
    // The mode is set on the model, not by a click, so the editor itself has to check the chip and
    // scroll to it. That is done once the events have run.
    slide.editing().setEditorMode(EditorMode::variant("ja"));
    QCoreApplication::processEvents();
    EXPECT_LE(editor.minimumSizeHint().width(), narrowest);
    auto* scroll = editor.findChild<QScrollArea*>(QStringLiteral("variantChips"));
    ASSERT_NE(scroll, nullptr);
    QPushButton* japanese = nullptr;
    for (auto* chip : chips())
        if (chip->text() == QStringLiteral("ja"))
            japanese = chip;
    ASSERT_NE(japanese, nullptr);
    EXPECT_TRUE(japanese->isChecked());
    // In viewport coordinates a chip scrolled out of sight lies outside the viewport's rectangle.
    // Containing all of it also rules out a chip that is cut off at the edge.
    const QRect shown(japanese->mapTo(scroll->viewport(), QPoint(0, 0)), japanese->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << shown.x() << " " << shown.width();
    // The row needs height for a chip and the scroll bar beneath it, or the bar would take space
    // from the chips.
    EXPECT_GE(scroll->height(), japanese->height() + scroll->horizontalScrollBar()->sizeHint().height());
    testing::saveSchemeRenders(editor, QStringLiteral("generator-variants"), {1340, 820});
}

TEST_F(GeneratorViews, TheRunningStatusRowCancelsTheRender) {
    const auto made = slideTranslatedInThePool();
    GeneratorViewModel& slide = *made;
    SlideEditor editor(slide, this->services());
    auto* cancel = editor.findChild<QPushButton*>(QStringLiteral("cancelRun"));
    auto* text = editor.findChild<QLabel*>(QStringLiteral("localeStatusText"));
    EXPECT_FALSE(cancel->isVisibleTo(&editor));

    // The translation stays in the manual pool, so the run is under way but cannot finish before
    // the cancel below.
    slide.render().renderAllLocales();
    ASSERT_TRUE(cancel->isVisibleTo(&editor));
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    testing::saveSchemeRenders(editor, QStringLiteral("generator-rendering"), {1340, 760});
    // Cancelling is a request: the waiting task still has to run and notice it. Until then the row
    // shows 0 of 1 locales done, and the disabled button prevents a second request.
    cancel->click();
    EXPECT_EQ(text->text(), QStringLiteral("0/1 · Cancelling…"));
    EXPECT_FALSE(cancel->isEnabled());

    pool.runAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !slide.isBusy(); }, 60000));
    EXPECT_FALSE(cancel->isVisibleTo(&editor));
    EXPECT_EQ(text->text(), QStringLiteral("Render cancelled. The variants are unchanged."));
    // The fake AI had a translation ready, yet a cancelled run must not leave a variant behind.
    EXPECT_TRUE(slide.editing().localeVariants().empty());
}

// The stand-in AI's answer waits in the pool while the user tries the pickers.
TEST_F(GeneratorViews, WhileARenderWaitsThePickersAreDisabledAndSaySo) {
    const auto made = slideTranslatedInThePool();
    GeneratorViewModel& slide = *made;
    SlideEditor editor(slide, this->services());
    auto* templates = editor.findChild<QComboBox*>(QStringLiteral("templatePicker"));
    auto* themes = editor.findChild<QComboBox*>(QStringLiteral("themePicker"));
    ASSERT_TRUE(templates && themes);
    EXPECT_TRUE(templates->isEnabled());

    slide.render().renderAllLocales();
    // Inside the loop, picker is a combo box and hides the fixture's file picker of the same name.
    for (auto* picker : {templates, themes}) {
        EXPECT_FALSE(picker->isEnabled());
        EXPECT_EQ(picker->toolTip(),
                  QStringLiteral("A render is running. Cancel it to change the template or theme."));
    }

    // The pickers come back through the run's normal end, with no cancel, which needs both the
    // pool and the event loop.
    pool.runAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !slide.isBusy(); }, 60000));
    EXPECT_TRUE(templates->isEnabled());
    EXPECT_TRUE(themes->isEnabled());
}

// The stand-in AI's answer waits in the pool while the user opens a variant in the inspector.
TEST_F(GeneratorViews, WhileARenderWaitsAVariantsInspectorIsDisabledAndSaysWhy) {
    const auto made = slideTranslatedInThePool();
    GeneratorViewModel& slide = *made;
    // The variant exists before the render, so it can be opened while the run waits. Its text
    // "Alt" differs from the prepared reply, which lets the last check tell old from new.
    slide.editing().setLocaleVariants({{"de-DE", testing::designWithTexts({"Alt"})}});
    SlideEditor editor(slide, this->services());
    auto* notice = editor.findChild<QLabel*>(QStringLiteral("readOnlyNotice"));
    ASSERT_TRUE(notice);

    slide.render().renderAllLocales();
    EXPECT_FALSE(notice->isVisibleTo(&editor)) << "the source stays editable";
    slide.editing().setEditorMode(EditorMode::variant("de-DE"));
    // The layer is selected after the mode switch, since switching clears the selection, and its
    // id has to come from the variant, now the active canvas.
    slide.editing().setSelectedLayerId(slide.editing().activeCanvas().layers.front().id);
    QCoreApplication::processEvents();
    EXPECT_TRUE(notice->isVisibleTo(&editor));
    // The label must repeat the model's own reason. If there were none, the comparison would be
    // with empty text.
    EXPECT_EQ(notice->text().toStdString(), slide.editing().readOnlyReason().value_or(""));
    auto* width = editor.findChild<QLineEdit*>(QStringLiteral("fieldW"));
    ASSERT_TRUE(width);
    EXPECT_FALSE(width->isEnabled());
    EXPECT_FALSE(editor.findChild<QWidget*>(QStringLiteral("backgroundSection"))->isEnabled());
    EXPECT_FALSE(editor.findChild<QPushButton*>(QStringLiteral("libraryButton"))->isEnabled());

    pool.runAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !slide.isBusy(); }, 60000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(notice->isVisibleTo(&editor));
    slide.editing().setSelectedLayerId(
        slide.editing().activeCanvas().layers.front().id);  // the render's end cleared it
    QCoreApplication::processEvents();
    // The field is fetched again rather than reusing width, which belonged to the inspector of the
    // earlier selection.
    ASSERT_TRUE(editor.findChild<QLineEdit*>(QStringLiteral("fieldW")));
    EXPECT_TRUE(editor.findChild<QLineEdit*>(QStringLiteral("fieldW"))->isEnabled());
    // The finished render replaced the old variant's "Alt" with the translated text.
    EXPECT_EQ(std::get<TextSpec>(slide.editing().localeVariants().at("de-DE").layers[0].kind).content,
              "Hallo");
}

TEST_F(GeneratorViews, TheLauncherFindsTheAppsFolderAndItsSelectedContext) {
    ManagedApp app = world.storedApp();
    // The bookmark is set on the test's copy alone; foldersFor() takes what it needs from the app
    // it is given, so nothing has to be stored.
    app.metadataFolderBookmark = BookmarkResolver::makeBookmark(world.root);
    auto folders = GeneratorWindowLauncher::foldersFor(app);
    EXPECT_EQ(folders.root, world.root);
    // The world already has an ios/next folder, so the locales tree evidently follows the saved
    // contexts and not the folders found on disk.
    EXPECT_EQ(folders.localesTree, world.root);  // no contexts yet: the root

    PlatformContext ios;
    PlatformContext mac;
    mac.platform = ASCPlatform::macOS;
    // Two contexts are saved with the second one selected, so a launcher that took the first would
    // fail here. The folders are then asked for again, as the earlier result does not update
    // itself.
    ContextsStore(world.root).save({ios, mac}, mac.id());
    folders = GeneratorWindowLauncher::foldersFor(app);
    EXPECT_EQ(folders.localesTree, MetadataFolder(world.root).scoped(mac).rootURL());
}

// There are no expectations here: each view is brought into a state and passed to
// saveSchemeRenders.
TEST_F(GeneratorViews, Gallery) {
    auto slides = workspace(true);
    auto& slide = *slides->selectedSlide();
    slide.exports().setExportMessage("Added to screenshots: Acme Notes screenshot/iphone-69/en-US.png");
    // No export has run, so this PNG does not exist. The path alone is enough to put the footer
    // into its state after a successful export.
    slide.exports().setLastExportURL(world.root / "screenshots" / "generated" / "en-US.png");
    slide.editing().setSelectedLayerId(slide.editing().sourceCanvas().layers.back().id);
    GeneratorWindow shown(*slides, services());
    testing::saveSchemeRenders(shown, QStringLiteral("generator-window"), {1340, 820});

    // Each call adds one more layer to the source canvas, so the layers pile up from section to
    // section. The new one is stored first and then selected, and the panel built afterwards opens
    // on that layer's kind.
    const auto sections = [&](const char* name, CanvasLayerKind kind) {
        auto canvas = slide.editing().sourceCanvas();
        auto layer = testing::textLayer("Sample");
        layer.kind = std::move(kind);
        canvas.layers.push_back(layer);
        slide.editing().setSourceCanvas(canvas);
        slide.editing().setSelectedLayerId(layer.id);
        InspectorPanel panel(slide, picker);
        testing::saveSchemeRenders(panel, QStringLiteral("generator-inspector-") + QString::fromLatin1(name),
                                   {360, 1300});
    };
    sections("text", TextSpec{"Sample", TextFontFamily::inter, 96, TextFontWeight::bold, "#FFFFFF",
                              TextAlignmentSpec::center, 0, 0});
    sections("image", ImageSpec{std::nullopt, ImageContentMode::fill, 24});
    sections("device", PhoneFrameSpec{});
    sections("ipad", IPadFrameSpec{});
    // The background is changed just before the last call, so that panel shows the gradient's
    // controls, while the earlier ones show the background the slide began with.
    BackgroundEditing::store(slide.editing(), GradientBackground{"#1E1B4B", "#6D28D9", 135});
    sections("gradient", ImageSpec{});

    LibrarySheet filled(library, services());
    filled.resize(760, 560);
    QTest::qWait(300);  // the thumbnails decode off the GUI thread
    testing::saveSchemeRenders(filled, QStringLiteral("generator-library"), {760, 560});
    // Neither happy-person nor rocket-launch_blue matches this word, so the filled library shows
    // its state without results.
    filled.setSearch(QStringLiteral("zebra"));
    testing::saveSchemeRenders(filled, QStringLiteral("generator-library-no-results"), {760, 560});
    // The shipped folder is never created, so this library has no pictures at all, a different
    // state from a search that finds nothing.
    IllustrationLibrary empty{IllustrationLibrary::Services{
        .settings = &settings, .pool = pool, .shippedFolder = world.temp.path() / "none"}};
    pool.runAll();
    LibrarySheet nothing(empty, services());
    testing::saveSchemeRenders(nothing, QStringLiteral("generator-library-empty"), {760, 560});
}

}  // namespace
}  // namespace vantrel::app
