/*
 * Checks the button styles on two levels. The first group asks each style for its look, a plain
 * value of colours, paddings and opacity, and compares it with the expected numbers without
 * drawing anything. The second makes real widgets, renders them in a light or dark scheme and
 * reads single pixels, so the points are chosen away from labels, corners and frames. Between the
 * two stand the rules that pick a style and size for a button: its own setting, then its
 * container's, then a default from its role. Later tests cover dialogs, message boxes, check boxes
 * and plain input controls under the same application style.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextEdit>

#include "Vantrel/Design/ButtonStyles.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "tests/Vantrel/Support.hpp"

namespace vantrel::app {
namespace {

using DesignTokens::Palette;
using testing::near;

// The defaults describe an enabled button of regular size in the light scheme, so a test names
// only what it varies. The parameters are in order of use, not in the order of the struct's
// fields.
ButtonEnvironment env(ColorScheme scheme = ColorScheme::light, bool enabled = true,
                      ControlSize size = ControlSize::regular) {
    return {enabled, size, scheme};
}

// Label and fill are pointers to members of the palette, not colours, so one case serves both
// schemes: the test applies them to whichever palette it is on. A null fill stands for a style
// that paints no background at rest.
struct LookCase {
    const char* name;
    std::shared_ptr<const ButtonStyle> style;
    QFont::Weight weight;
    DesignTokens::ColorRole label;
    double horizontalPadding;
    DesignTokens::ColorRole fill;
    double disabledOpacity;
};

class ButtonLookTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(ButtonLookTest, TakesFontLabelPaddingFillAndDimmingFromTheTable) {
    const auto& c = GetParam();
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        const auto& p = DesignTokens::palette(scheme);
        const ButtonLook look = c.style->makeBody(env(scheme), false);
        EXPECT_EQ(look.weight, c.weight) << c.name;
        // Picks the colour the case names out of the current scheme's palette.
        EXPECT_EQ(look.label, p.*c.label) << c.name;
        EXPECT_EQ(look.horizontalPadding, c.horizontalPadding) << c.name;
        EXPECT_EQ(look.opacity, 1) << c.name;
        // A null member pointer must not be applied to a palette, so the style without a fill is
        // checked by its zero opacity instead.
        if (c.fill != nullptr) {
            EXPECT_EQ(look.fill, p.*c.fill) << c.name;
        } else {
            EXPECT_EQ(look.fill.opacity, 0) << c.name;  // the ghost: no background until pressed
        }
        // Only the enabled flag differs from the look above, so any change in opacity comes from
        // being disabled.
        EXPECT_EQ(c.style->makeBody(env(scheme, false), false).opacity, c.disabledOpacity) << c.name;
        // The label never changes with the pressed state.
        EXPECT_EQ(c.style->makeBody(env(scheme), true).label, look.label) << c.name;
    }
}

// The solid style is the odd one: it uses the text colour as fill and the canvas colour as label,
// so it inverts with the scheme, and it dims to 0.4 where the others dim to 0.45.
INSTANTIATE_TEST_SUITE_P(
    Styles, ButtonLookTest,
    ::testing::Values(LookCase{"ship", std::make_shared<ShipButtonStyle>(), QFont::DemiBold,
                               &Palette::textOnShip, 13, &Palette::ship, 0.45},
                      LookCase{"primary", std::make_shared<PrimaryGradientButtonStyle>(), QFont::Medium,
                               &Palette::text, 12, &Palette::panel, 0.45},
                      LookCase{"ghost", std::make_shared<GhostButtonStyle>(), QFont::Medium,
                               &Palette::textDim, 10, nullptr, 0.45},
                      LookCase{"solid", std::make_shared<SolidButtonStyle>(), QFont::DemiBold,
                               &Palette::canvas, 13, &Palette::text, 0.4}));

// Two ways to show a press: the ship and solid styles keep their colour and let some of the
// surface through, while the primary and ghost styles change to the chip colour.
TEST(ButtonLookTest, PressedFills) {
    const auto& p = DesignTokens::dark();
    EXPECT_EQ(ShipButtonStyle().makeBody(env(ColorScheme::dark), true).fill, p.ship.withOpacity(0.85));
    EXPECT_EQ(PrimaryGradientButtonStyle().makeBody(env(ColorScheme::dark), true).fill, p.chip);
    EXPECT_EQ(GhostButtonStyle().makeBody(env(ColorScheme::dark), true).fill, p.chip);
    EXPECT_EQ(SolidButtonStyle().makeBody(env(ColorScheme::dark), true).fill, p.text.withOpacity(0.8));
    // The border keeps its colour when pressed; only the primary button has one.
    EXPECT_EQ(PrimaryGradientButtonStyle().makeBody(env(ColorScheme::dark), true).border, p.borderStrong);
    EXPECT_FALSE(ShipButtonStyle().makeBody(env(), false).border);
    EXPECT_FALSE(GhostButtonStyle().makeBody(env(), false).border);
    EXPECT_FALSE(SolidButtonStyle().makeBody(env(), false).border);
}

TEST(ButtonLookTest, ShipShadowShowsOnlyWhileEnabledAndUnpressed) {
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        const auto& ship = DesignTokens::palette(scheme).ship;
        EXPECT_EQ(ShipButtonStyle().makeBody(env(scheme), false).shadow,
                  (ButtonShadow{ship.withOpacity(0.28), 8, 0, 3}));
        // The shadow is still present while pressed or disabled, only fully transparent. That is
        // why it can be dereferenced here, unlike the primary look's, which has none at all.
        EXPECT_EQ(ShipButtonStyle().makeBody(env(scheme), true).shadow->color.opacity, 0);
        const ButtonLook disabled = ShipButtonStyle().makeBody(env(scheme, false), false);
        EXPECT_EQ(disabled.shadow->color.opacity, 0);
        EXPECT_EQ(disabled.fill, ship);  // the full fill, dimmed as a whole
        EXPECT_EQ(disabled.opacity, 0.45);
    }
    EXPECT_FALSE(PrimaryGradientButtonStyle().makeBody(env(), false).shadow);
}

TEST(ButtonLookTest, VerticalPaddingFollowsTheControlSizeExceptForTheGhost) {
    // Large and extra large share one padding, so the scale stops growing at 9.
    const std::pair<ControlSize, double> sizes[] = {{ControlSize::mini, 3},
                                                    {ControlSize::small, 4},
                                                    {ControlSize::regular, 6},
                                                    {ControlSize::large, 9},
                                                    {ControlSize::extraLarge, 9}};
    for (const auto& [size, padding] : sizes) {
        const ButtonEnvironment e = env(ColorScheme::light, true, size);
        EXPECT_EQ(ShipButtonStyle().makeBody(e, false).verticalPadding, padding);
        EXPECT_EQ(PrimaryGradientButtonStyle().makeBody(e, false).verticalPadding, padding);
        EXPECT_EQ(SolidButtonStyle().makeBody(e, false).verticalPadding, padding);
        // Compares the entire look, so no part of the ghost may depend on the control size.
        EXPECT_EQ(GhostButtonStyle().makeBody(e, false), GhostButtonStyle().makeBody(env(), false));
        EXPECT_EQ(ShipButtonStyle().makeBody(e, false).horizontalPadding, 13);  // never wider
    }
    // The content size plus padding on both sides: 40 + 2 * 10 is 60 wide, and 15 + 2 * 6 is 27
    // high.
    EXPECT_EQ(buttonSize(GhostButtonStyle().makeBody(env(), false), {40, 15}), QSizeF(60, 27));
}

// A push button in a style, for the tests that draw one.
std::unique_ptr<QPushButton> styled(const QString& text, ButtonStyleKind kind,
                                    ControlSize size = ControlSize::regular) {
    auto button = std::make_unique<QPushButton>(text);
    setButtonStyle(*button, kind);
    setControlSize(*button, size);
    return button;
}

TEST(DesignStyleTest, ButtonsGrowOnlyInHeightWithTheControlSize) {
    const auto regular = styled("Submit", ButtonStyleKind::ship);
    const auto large = styled("Submit", ButtonStyleKind::ship, ControlSize::large);
    const auto extraLarge = styled("Submit", ButtonStyleKind::ship, ControlSize::extraLarge);
    const auto mini = styled("Submit", ButtonStyleKind::ship, ControlSize::mini);
    EXPECT_EQ(large->sizeHint().width(), regular->sizeHint().width());
    // The padding goes from 6 to 9 at top and bottom, which adds 6 in all; mini goes from 6 to 3
    // and loses as much.
    EXPECT_EQ(large->sizeHint().height(), regular->sizeHint().height() + 6);
    EXPECT_EQ(extraLarge->sizeHint(), large->sizeHint());
    EXPECT_EQ(mini->sizeHint().height(), regular->sizeHint().height() - 6);
    const auto ghost = styled("Submit", ButtonStyleKind::ghost);
    const auto ghostLarge = styled("Submit", ButtonStyleKind::ghost, ControlSize::large);
    EXPECT_EQ(ghost->sizeHint(), ghostLarge->sizeHint());
}

// The first picture Qt reads loads every image-format plugin with its libraries. A window's menu bar
// and tool bars are made at the start, so their overflow arrow is drawn without reading one.
TEST(DesignStyleTest, MenuAndToolBarsAreMadeWithoutLoadingAnImagePlugin) {
    // Looks in the process's own memory map for a library from the image plugin folder. Where the
    // map cannot be opened, the answer is false.
    const auto imagePluginMapped = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
    };
    // A loaded plugin stays mapped, so once another test has read a picture this one can no longer
    // tell who loaded it.
    if (imagePluginMapped())
        GTEST_SKIP() << "an earlier test in this process read a picture";
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("File"));
    window.addToolBar(QStringLiteral("Tools"));
    EXPECT_FALSE(imagePluginMapped());
    // A missing arrow would load no plugin either, so the icon must also exist. It is asked for
    // last, after the map has been checked.
    EXPECT_FALSE(QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).isNull());
}

// Covers the lookup in its order of strength. The two buttons without a parent show the defaults
// from their role, and the two inside the container show how a setting is inherited and
// overridden.
TEST(DesignStyleTest, ContainerPropertiesReachTheButtonsInsideAndUnmarkedButtonsTakeDefaults) {
    QWidget container;
    auto* inside = new QPushButton("Inside", &container);
    auto* own = new QPushButton("Own", &container);
    auto* flat = new QPushButton("Flat");
    flat->setFlat(true);
    auto* byDefault = new QPushButton("Default");
    byDefault->setDefault(true);
    EXPECT_EQ(buttonStyleKindFor(*flat), ButtonStyleKind::ghost);
    EXPECT_EQ(buttonStyleKindFor(*byDefault), ButtonStyleKind::ship);
    EXPECT_EQ(buttonStyleKindFor(*inside), ButtonStyleKind::primaryGradient);
    // Taken before the container gets its size, as the base for the two height checks below.
    const int regularHeight = inside->sizeHint().height();
    // Set before the container's style, so the result shows that nearness decides and not which
    // call came last.
    setButtonStyle(*own, ButtonStyleKind::ghost);
    setButtonStyle(container, ButtonStyleKind::solid);
    setControlSize(container, ControlSize::large);
    EXPECT_EQ(buttonStyleKindFor(*inside), ButtonStyleKind::solid);
    EXPECT_EQ(buttonStyleKindFor(*own), ButtonStyleKind::ghost);  // the nearest setting wins
    EXPECT_EQ(controlSizeFor(*inside), ControlSize::large);
    EXPECT_EQ(inside->sizeHint().height(), regularHeight + 6);
    // A property set straight on a shown button takes effect too.
    own->setProperty(buttonStyleProperty, "ship");
    EXPECT_EQ(buttonStyleKindFor(*own), ButtonStyleKind::ship);
    // Only the style was set on this button. The size still comes from the container, and it
    // counts now because the ship style follows the control size, which the ghost did not.
    EXPECT_EQ(own->sizeHint().height(), regularHeight + 6);
    // These two have no parent to delete them.
    delete flat;
    delete byDefault;
}

// One drawn state and the colour the eye should meet there. Where the look is partly transparent,
// the colour is already blended with the canvas.
struct DrawCase {
    ButtonStyleKind kind;
    ColorScheme scheme;
    bool enabled;
    bool pressed;
    QColor expectedFill;  // over the canvas colour
};

class DesignStyleDrawTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DesignStyleDrawTest, FillsWithTheLooksColourAndOpacity) {
    const auto& c = GetParam();
    // A button draws on its parent's surface, so it is grabbed inside a plain holder.
    QWidget holder;
    auto* button = new QPushButton("Go", &holder);
    setButtonStyle(*button, c.kind);
    button->setEnabled(c.enabled);
    // Holds the button in its pressed look without a mouse event, so nothing is clicked or
    // released.
    button->setDown(c.pressed);
    // Fills the holder exactly, so points in the image are points on the button.
    button->setGeometry(0, 0, 80, 28);
    const QImage image = testing::render(holder, c.scheme, QSize(80, 28));
    // Left of the label, inside the rounded corner's reach.
    EXPECT_TRUE(near(image.pixelColor(6, 14), c.expectedFill))
        << image.pixelColor(6, 14).name().toStdString();
}

// Works out the pixel a translucent colour leaves on the canvas. The ship colour at 0.85, for
// example, keeps 85 percent of itself and takes 15 percent from the canvas.
QColor over(const TokenColor& color, double opacity, ColorScheme scheme) {
    const QColor canvas = DesignTokens::palette(scheme).canvas.qcolor();
    return testing::composite(color.withOpacity(opacity).qcolor(), canvas);
}

const auto& L = DesignTokens::light();
const auto& D = DesignTokens::dark();

// Covers each style at least once at rest or pressed, and the two disabled opacities. The ghost at
// rest is expected to show the bare canvas, since it paints no fill.
INSTANTIATE_TEST_SUITE_P(
    States, DesignStyleDrawTest,
    ::testing::Values(
        DrawCase{ButtonStyleKind::ship, ColorScheme::light, true, false, L.ship.qcolor()},
        DrawCase{ButtonStyleKind::ship, ColorScheme::light, true, true,
                 over(L.ship, 0.85, ColorScheme::light)},
        DrawCase{ButtonStyleKind::ship, ColorScheme::dark, false, false,
                 over(D.ship, 0.45, ColorScheme::dark)},
        DrawCase{ButtonStyleKind::ghost, ColorScheme::light, true, false, L.canvas.qcolor()},
        DrawCase{ButtonStyleKind::ghost, ColorScheme::dark, true, true, D.chip.qcolor()},
        DrawCase{ButtonStyleKind::solid, ColorScheme::dark, true, false, D.text.qcolor()},
        DrawCase{ButtonStyleKind::solid, ColorScheme::light, false, false,
                 over(L.text, 0.4, ColorScheme::light)},
        DrawCase{ButtonStyleKind::primaryGradient, ColorScheme::light, true, false, L.panel.qcolor()},
        DrawCase{ButtonStyleKind::primaryGradient, ColorScheme::dark, true, true, D.chip.qcolor()}));

// A segmented pair as the import and add-competitor sheets make it: checkable buttons in one group.
TEST(DesignStyleTest, TheSegmentThatIsOnIsTheMarkedOneAndSwitchingMovesNothing) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const auto& p = DesignTokens::palette(scheme);
        QWidget holder;
        auto* row = new QHBoxLayout(&holder);
        row->setContentsMargins(0, 0, 0, 0);
        // With no margins or spacing, two buttons of equal text share 600 pixels as 300 each. The
        // points at x 6 and x 306 are then the same spot in either segment.
        row->setSpacing(0);
        QButtonGroup group;
        QPushButton* segments[2];
        for (auto*& segment : segments) {
            segment = new QPushButton(QStringLiteral("Import from App Store Connect"), &holder);
            segment->setCheckable(true);
            group.addButton(segment);
            row->addWidget(segment);
        }
        segments[1]->setChecked(true);
        // Read while this segment is off and compared again once it is on: a different size hint
        // would make the row shift on every switch.
        const QSize before = segments[0]->sizeHint();
        const QImage image = testing::render(holder, scheme, QSize(600, 28));
        EXPECT_TRUE(near(image.pixelColor(6, 14), p.panel.qcolor()))
            << image.pixelColor(6, 14).name().toStdString();
        EXPECT_TRUE(near(image.pixelColor(306, 14), p.text.qcolor()))
            << image.pixelColor(306, 14).name().toStdString();
        EXPECT_EQ(buttonLookFor(*segments[1]).label, p.canvas);

        // A button group is exclusive by default, so checking one segment unchecks the other; the
        // test never does that itself.
        segments[0]->setChecked(true);
        const QImage switched = testing::render(holder, scheme, QSize(600, 28));
        EXPECT_TRUE(near(switched.pixelColor(6, 14), p.text.qcolor()));
        EXPECT_TRUE(near(switched.pixelColor(306, 14), p.panel.qcolor()));
        EXPECT_EQ(segments[0]->sizeHint(), before);
    }
}

TEST(DesignStyleTest, PrimaryBorderLinesTheEdge) {
    const auto button = styled("Go", ButtonStyleKind::primaryGradient);
    const QImage image = testing::render(*button, ColorScheme::dark, QSize(80, 28));
    // Rows 0 and 27 are the first and last of the 28, and x 40 is the middle, far from the rounded
    // corners.
    EXPECT_TRUE(near(image.pixelColor(40, 0), D.borderStrong.qcolor(), 8));
    EXPECT_TRUE(near(image.pixelColor(40, 27), D.borderStrong.qcolor(), 8));
}

// A ship button inside a padded holder, and the point just below it where its shadow falls.
struct ShadowFixture {
    QWidget holder;
    QPushButton* button = new QPushButton("Ship it");
    ShadowFixture() {
        auto* layout = new QHBoxLayout(&holder);
        // The margin leaves canvas around the button for the shadow to fall on; without it the
        // point below would lie outside the picture.
        layout->setContentsMargins(20, 20, 20, 20);
        // Hands the button to the holder, which deletes it with itself.
        layout->addWidget(button);
        setButtonStyle(*button, ButtonStyleKind::ship);
    }
    // Renders afresh at every call, so it shows the button's present state. The geometry is read
    // after the render, when the layout has placed the button. A rectangle's bottom() is its last
    // row inside, so the point lies three rows under the edge.
    QColor belowButton() {
        const QImage image = testing::render(holder, ColorScheme::light);
        return image.pixelColor(button->geometry().center().x(), button->geometry().bottom() + 3);
    }
};

TEST(DesignStyleTest, ShipShadowFallsBelowTheButtonAndGoesWhilePressed) {
    ShadowFixture fixture;
    const QColor canvas = L.canvas.qcolor();
    // The shadow is faint, so a small tolerance is needed to tell it from the canvas; once
    // pressed, the pixel must match even more closely.
    EXPECT_FALSE(near(fixture.belowButton(), canvas, 2)) << fixture.belowButton().name().toStdString();
    fixture.button->setDown(true);
    EXPECT_TRUE(near(fixture.belowButton(), canvas, 1)) << fixture.belowButton().name().toStdString();
}

TEST(DesignStyleTest, SwitchingTheStyleOfAShownButtonKeepsItsEffectAndDrawsTheNewLook) {
    ShadowFixture fixture;
    fixture.holder.show();
    QApplication::processEvents();
    QGraphicsEffect* effect = fixture.button->graphicsEffect();
    ASSERT_NE(effect, nullptr);
    const QColor canvas = L.canvas.qcolor();
    // Starts from the ship style and comes back to it twice, so the shadow has to vanish and
    // return on the same button.
    for (const auto kind : {ButtonStyleKind::primaryGradient, ButtonStyleKind::ship, ButtonStyleKind::ghost,
                            ButtonStyleKind::ship}) {
        setButtonStyle(*fixture.button, kind);
        fixture.button->repaint();
        QApplication::processEvents();
        // Qt deletes a widget's effect when another one is set. The unchanged pointer shows that
        // the effect stays installed even through the styles that cast no shadow.
        EXPECT_EQ(fixture.button->graphicsEffect(), effect);
        // One comparison for both directions: the point matches the canvas exactly when the style
        // is not the ship.
        EXPECT_EQ(near(fixture.belowButton(), canvas, 2), kind != ButtonStyleKind::ship);
    }
}

TEST(DesignStyleTest, SchemeSwitchRedrawsWithTheDarkPalette) {
    const auto button = styled("Go", ButtonStyleKind::solid);
    // The light render comes first so that the button has already taken one scheme; a look kept
    // from it would show up in the checks after the switch.
    testing::render(*button, ColorScheme::light);
    EXPECT_EQ(buttonLookFor(*button).label, L.canvas);
    const QImage image = testing::render(*button, ColorScheme::dark, QSize(80, 28));
    EXPECT_EQ(buttonLookFor(*button).label, D.canvas);
    EXPECT_TRUE(near(image.pixelColor(6, 14), D.text.qcolor()));
}

// How many pixels of a grab are near a colour.
int pixelsNear(const QImage& image, const QColor& color, int tolerance) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += near(image.pixelColor(x, y), color, tolerance) ? 1 : 0;
        }
    }
    return count;
}

TEST(DesignStyleTest, KeyboardFocusShowsARing) {
    QDialog dialog;
    auto* layout = new QHBoxLayout(&dialog);
    auto* first = new QPushButton("First");
    auto* second = new QPushButton("Second");
    // An auto-default button becomes the dialog's default when it gets the focus and would then
    // draw as the ship. With this off, both stay primary, and the ring is the only change in the
    // picture.
    first->setAutoDefault(false);
    second->setAutoDefault(false);
    layout->addWidget(first);
    layout->addWidget(second);
    dialog.setPalette(schemePalette(ColorScheme::light));
    dialog.show();
    // Puts the focus on the first button, so the picture of the second is taken without a ring.
    first->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    const QImage before = second->grab().toImage();
    // The focus moves by a real Tab key, as a ring is meant for keyboard users and may depend on
    // how the focus arrived.
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    QApplication::processEvents();
    const QImage after = second->grab().toImage();
    // The ring blends the accent over the button's edge.
    const QColor ring = testing::composite(L.ship.withOpacity(0.7).qcolor(), L.panel.qcolor());
    EXPECT_EQ(pixelsNear(before, ring, 12), 0);
    // More than two full rows of ring colour, so a few stray pixels near it cannot pass for a
    // ring.
    EXPECT_GT(pixelsNear(after, ring, 12), 2 * after.width());
}

TEST(DesignStyleTest, ReturnPressesTheDefaultButtonOfADialog) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* field = new QLineEdit;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(field);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.show();
    field->setFocus();
    QApplication::processEvents();
    // The test marks no button itself: a Qt button box makes its accepting button the default when
    // it is shown, and that is what picks the ship style here.
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(buttonStyleKindFor(*ok), ButtonStyleKind::ship);  // the dialog's default draws as the ship
    EXPECT_EQ(buttonStyleKindFor(*buttons->button(QDialogButtonBox::Cancel)),
              ButtonStyleKind::primaryGradient);
    // The key goes to the field, not the button. A line edit lets Return travel on to the dialog,
    // which then presses its default button.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(DesignStyleTest, MessageBoxesMatch) {
    QMessageBox box(QMessageBox::Question, "Remove App", "Remove Pocket Ledger?",
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.show();
    QApplication::processEvents();
    const auto* ok = qobject_cast<QPushButton*>(box.button(QMessageBox::Ok));
    const auto* cancel = qobject_cast<QPushButton*>(box.button(QMessageBox::Cancel));
    // The box hands out general buttons, so the casts are checked before anything is read through
    // them.
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(buttonStyleKindFor(*ok), ButtonStyleKind::ship);
    EXPECT_EQ(buttonStyleKindFor(*cancel), ButtonStyleKind::primaryGradient);
    // The two buttons differ in style, yet must have equal height to stand level in the row.
    EXPECT_EQ(box.button(QMessageBox::Ok)->sizeHint().height(),
              box.button(QMessageBox::Cancel)->sizeHint().height());
    // Sent to the box itself, so the default button alone decides which one is clicked.
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.clickedButton(), box.button(QMessageBox::Ok));
}

TEST(DesignStyleTest, CheckBoxesFillWithTheAccentWhenOn) {
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        QCheckBox box;
        box.setChecked(true);
        const QImage image = testing::render(box, scheme, QSize(20, 20));
        // Filled in after the render, which has given the box its final size.
        QStyleOptionButton option;
        option.initFrom(&box);
        // Asks the style where the indicator is instead of fixing a place. Three pixels in from
        // its corner is past the border and still clear of the middle, where the mark is drawn.
        const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
        EXPECT_TRUE(near(image.pixelColor(indicator.left() + 3, indicator.top() + 3),
                         DesignTokens::palette(scheme).ship.qcolor(), 10));
    }
}

TEST(DesignStyleTest, IconsAndMenusTakeTheLabelColourAndRoom) {
    const auto plain = styled("Share", ButtonStyleKind::ship);
    const auto withMenu = styled("Share", ButtonStyleKind::ship);
    QMenu menu;
    menu.addAction("Copy");
    withMenu->setMenu(&menu);
    // Same text and style, so the extra width is the room kept for the menu's arrow.
    EXPECT_GT(withMenu->sizeHint().width(), plain->sizeHint().width());
    const auto withIcon = styled("", ButtonStyleKind::ship);
    QPixmap square(16, 16);
    square.fill(Qt::black);
    withIcon->setIcon(QIcon(square));
    withIcon->setIconSize(QSize(16, 16));
    // With no text the icon sits in the middle, so the centre pixel belongs to it.
    const QImage image = testing::render(*withIcon, ColorScheme::light);
    // The black icon is drawn in the ship look's label colour, white.
    EXPECT_TRUE(near(image.pixelColor(image.width() / 2, image.height() / 2), L.textOnShip.qcolor()));
    // The icon and the padding on both sides: 16 + 26 is 42. No gap may be added for the missing
    // text.
    EXPECT_EQ(image.width(), 16 + 2 * 13);
}

// Holds a factory and not a widget: a widget can be built only once the application exists, and
// each scheme takes a new one.
struct NativeCase {
    const char* name;
    std::function<QWidget*()> make;
};

class NativeControlTest : public ::testing::TestWithParam<NativeCase> {};

TEST_P(NativeControlTest, FillsFromTheSchemesPalette) {
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        // The widget has no parent, so the pointer owns it and deletes it before the next scheme
        // is drawn.
        std::unique_ptr<QWidget> widget(GetParam().make());
        const QImage image = testing::render(*widget, scheme, QSize(160, 60));
        // Away from the frame, where only the control's own surface shows.
        const auto& palette = DesignTokens::palette(scheme);
        EXPECT_TRUE(near(image.pixelColor(150, 50), palette.panel.qcolor()))
            << GetParam().name << " " << image.pixelColor(150, 50).name().toStdString();
        // The frame is the strong border in both schemes (Fusion's own darkens the window colour,
        // which vanishes on a dark window).
        EXPECT_TRUE(near(image.pixelColor(0, 30), palette.borderStrong.qcolor(), 6))
            << GetParam().name << " " << image.pixelColor(0, 30).name().toStdString();
    }
}

// A line edit draws its own frame, while the text edit and the list are scroll areas with a frame
// around a viewport, so both kinds are covered.
INSTANTIATE_TEST_SUITE_P(Controls, NativeControlTest,
                         ::testing::Values(NativeCase{"line edit", [] { return new QLineEdit; }},
                                           NativeCase{"text edit", [] { return new QTextEdit; }},
                                           NativeCase{"list", [] { return new QListWidget; }}));

}  // namespace
}  // namespace vantrel::app
