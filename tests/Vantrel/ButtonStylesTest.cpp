/*
 * Checks the button styles at two levels. The first asks makeBody for a ButtonLook, given a
 * scheme, an enabled flag, a control size and a pressed state, and compares its values with the
 * palette. The second puts a style into a StyledButton and checks its size hints and the pixels it
 * draws. Tables of cases cover the styles and their states, and single tests cover pressed fills,
 * shadows, padding, the border and a change of scheme.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>

#include "Design/ButtonStyles.hpp"
#include "Design/StyledButton.hpp"
#include "Support.hpp"

namespace vantrel::app {
namespace {

using DesignTokens::Palette;
using testing::near;

// The arguments run from the most to the least often varied and so differ in order from the fields
// of ButtonEnvironment, which start with the enabled flag and end with the scheme.
ButtonEnvironment env(ColorScheme scheme = ColorScheme::light, bool enabled = true,
                      ControlSize size = ControlSize::regular) {
    return {enabled, size, scheme};
}

// One row of the style table. The colours are pointers to members of Palette, so a single row
// serves both schemes: p.*c.label reads the same role from whichever palette is in use. The name
// only labels failures.
struct LookCase {
    const char* name;
    std::shared_ptr<const ButtonStyle> style;
    QFont::Weight weight;
    DesignTokens::ColorRole label;
    double horizontalPadding;
    // Null stands for a style without a background, which is checked as a fill of opacity 0.
    DesignTokens::ColorRole fill;
    double disabledOpacity;
};

// Its tests run under the prefix "Styles/", so the plain tests below that share the name
// ButtonLookTest form a suite of their own and do not clash with this fixture.
class ButtonLookTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(ButtonLookTest, TakesFontLabelPaddingFillAndDimmingFromTheTable) {
    const auto& c = GetParam();
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        const auto& p = DesignTokens::palette(scheme);
        const ButtonLook look = c.style->makeBody(env(scheme), false);
        EXPECT_EQ(look.weight, c.weight) << c.name;
        EXPECT_EQ(look.label, p.*c.label) << c.name;
        EXPECT_EQ(look.horizontalPadding, c.horizontalPadding) << c.name;
        EXPECT_EQ(look.opacity, 1) << c.name;
        if (c.fill != nullptr) {
            EXPECT_EQ(look.fill, p.*c.fill) << c.name;
        } else {
            EXPECT_EQ(look.fill.opacity, 0) << c.name;  // the ghost: no background until pressed
        }
        // Dimming is a property of the look as a whole: only opacity drops when the button is
        // disabled.
        EXPECT_EQ(c.style->makeBody(env(scheme, false), false).opacity, c.disabledOpacity) << c.name;
        // The label never changes with the pressed state.
        EXPECT_EQ(c.style->makeBody(env(scheme), true).label, look.label) << c.name;
    }
}

// The solid style pairs the canvas colour as label with the text colour as fill, so it inverts
// along with the scheme. It also dims a little further than the others, to 0.4.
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

// Two kinds of feedback: ship and solid thin their own fill, to 0.85 and 0.8, while primary and
// ghost switch to the chip colour.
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
        // A hidden shadow is still present, with a colour of opacity 0, so reading it through the
        // arrow is valid in both states. A style that has no shadow, like the primary one below,
        // leaves the value empty instead.
        EXPECT_EQ(ShipButtonStyle().makeBody(env(scheme), true).shadow->color.opacity, 0);
        const ButtonLook disabled = ShipButtonStyle().makeBody(env(scheme, false), false);
        EXPECT_EQ(disabled.shadow->color.opacity, 0);
        EXPECT_EQ(disabled.fill, ship);  // the full fill, dimmed as a whole
        EXPECT_EQ(disabled.opacity, 0.45);
    }
    EXPECT_FALSE(PrimaryGradientButtonStyle().makeBody(env(), false).shadow);
}

TEST(ButtonLookTest, VerticalPaddingFollowsTheControlSizeExceptForTheGhost) {
    // Padding above and below the label for each size. It stops growing at large, so extraLarge
    // shares the 9.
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
        // The whole looks are compared, so the ghost fails here if any of its values starts to
        // depend on the control size.
        EXPECT_EQ(GhostButtonStyle().makeBody(e, false), GhostButtonStyle().makeBody(env(), false));
        EXPECT_EQ(ShipButtonStyle().makeBody(e, false).horizontalPadding, 13);  // never wider
    }
    // Padding counts on both sides: a label of 40 x 15 with the ghost's 10 across and 6 down gives
    // 40 + 20 = 60 and 15 + 12 = 27.
    EXPECT_EQ(buttonSize(GhostButtonStyle().makeBody(env(), false), {40, 15}), QSizeF(60, 27));
}

// All the ship buttons share text and style, so a difference between their hints comes from the
// control size alone.
TEST(StyledButtonTest, GrowsOnlyInHeightWithTheControlSize) {
    StyledButton regular("Submit", std::make_shared<ShipButtonStyle>());
    StyledButton large("Submit", std::make_shared<ShipButtonStyle>());
    StyledButton extraLarge("Submit", std::make_shared<ShipButtonStyle>());
    StyledButton mini("Submit", std::make_shared<ShipButtonStyle>());
    large.setControlSize(ControlSize::large);
    extraLarge.setControlSize(ControlSize::extraLarge);
    mini.setControlSize(ControlSize::mini);
    EXPECT_EQ(large.sizeHint().width(), regular.sizeHint().width());
    // Large pads by 9 where regular pads by 6, and the 3 extra count above and below, which makes
    // 6. Mini pads by 3 and loses the same amount.
    EXPECT_EQ(large.sizeHint().height(), regular.sizeHint().height() + 6);
    EXPECT_EQ(extraLarge.sizeHint(), large.sizeHint());
    EXPECT_EQ(mini.sizeHint().height(), regular.sizeHint().height() - 6);
    StyledButton ghost("Submit", std::make_shared<GhostButtonStyle>());
    StyledButton ghostLarge("Submit", std::make_shared<GhostButtonStyle>());
    ghostLarge.setControlSize(ControlSize::large);
    EXPECT_EQ(ghost.sizeHint(), ghostLarge.sizeHint());
}

// One state of a drawn button and the colour its background should show on screen, after any
// opacity has been blended in.
struct DrawCase {
    std::shared_ptr<const ButtonStyle> style;
    ColorScheme scheme;
    bool enabled;
    bool pressed;
    QColor expectedFill;  // over the canvas colour
};

class StyledButtonDrawTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(StyledButtonDrawTest, FillsWithTheLooksColourAndOpacity) {
    const auto& c = GetParam();
    // A button draws on its parent's surface, so it is grabbed inside a plain holder.
    QWidget holder;
    // The holder is the parent and deletes the button when it goes out of scope. The button fills
    // the holder exactly, so positions in the image are also positions in the button.
    auto* button = new StyledButton("Go", c.style, &holder);
    button->setEnabled(c.enabled);
    // Sets the pressed state directly, with no mouse event and no click.
    button->setDown(c.pressed);
    button->setGeometry(0, 0, 80, 28);
    const QImage image = testing::render(holder, c.scheme, QSize(80, 28));
    // Left of the label, inside the rounded corner's reach.
    EXPECT_TRUE(near(image.pixelColor(6, 14), c.expectedFill))
        << image.pixelColor(6, 14).name().toStdString();
}

// Gives the opaque colour left on the canvas when a token is drawn at the given opacity. The
// scheme picks the canvas, so it has to be the one the token was taken from.
QColor over(const TokenColor& color, double opacity, ColorScheme scheme) {
    const QColor canvas = DesignTokens::palette(scheme).canvas.qcolor();
    return testing::composite(color.withOpacity(opacity).qcolor(), canvas);
}

// Both palettes under short names, for the table below and the pixel tests after it.
const auto& L = DesignTokens::light();
const auto& D = DesignTokens::dark();

// Rows at rest expect the palette colour itself, or the bare canvas for the ghost. Pressed ship
// and the disabled rows expect a blend: a disabled dark ship button is its full fill at 0.45 over
// the dark canvas.
INSTANTIATE_TEST_SUITE_P(
    States, StyledButtonDrawTest,
    ::testing::Values(
        DrawCase{std::make_shared<ShipButtonStyle>(), ColorScheme::light, true, false, L.ship.qcolor()},
        DrawCase{std::make_shared<ShipButtonStyle>(), ColorScheme::light, true, true,
                 over(L.ship, 0.85, ColorScheme::light)},
        DrawCase{std::make_shared<ShipButtonStyle>(), ColorScheme::dark, false, false,
                 over(D.ship, 0.45, ColorScheme::dark)},
        DrawCase{std::make_shared<GhostButtonStyle>(), ColorScheme::light, true, false, L.canvas.qcolor()},
        DrawCase{std::make_shared<GhostButtonStyle>(), ColorScheme::dark, true, true, D.chip.qcolor()},
        DrawCase{std::make_shared<SolidButtonStyle>(), ColorScheme::dark, true, false, D.text.qcolor()},
        DrawCase{std::make_shared<SolidButtonStyle>(), ColorScheme::light, false, false,
                 over(L.text, 0.4, ColorScheme::light)},
        DrawCase{std::make_shared<PrimaryGradientButtonStyle>(), ColorScheme::light, true, false,
                 L.panel.qcolor()},
        DrawCase{std::make_shared<PrimaryGradientButtonStyle>(), ColorScheme::dark, true, true,
                 D.chip.qcolor()}));

TEST(StyledButtonTest, PrimaryBorderLinesTheEdge) {
    StyledButton button("Go", std::make_shared<PrimaryGradientButtonStyle>());
    const QImage image = testing::render(button, ColorScheme::dark, QSize(80, 28));
    // In an image 28 pixels high, rows 0 and 27 are the top and bottom edges, and x = 40 is the
    // middle, far from the rounded corners. The tolerance is wider than in the shadow test.
    EXPECT_TRUE(near(image.pixelColor(40, 0), D.borderStrong.qcolor(), 8));
    EXPECT_TRUE(near(image.pixelColor(40, 27), D.borderStrong.qcolor(), 8));
}

TEST(StyledButtonTest, ShipShadowFallsBelowTheButtonAndGoesWhilePressed) {
    QWidget holder;
    auto* layout = new QHBoxLayout(&holder);
    // The margins leave bare canvas around the button for the shadow to fall on.
    layout->setContentsMargins(20, 20, 20, 20);
    auto* button = new StyledButton("Ship it", std::make_shared<ShipButtonStyle>());
    layout->addWidget(button);
    const QImage raised = testing::render(holder, ColorScheme::light);
    // Taken after the first render, once the layout has placed the button. QRect::bottom() is the
    // last row inside the rectangle, so adding 3 lands on the third row below it.
    const QPoint below(button->geometry().center().x(), button->geometry().bottom() + 3);
    const QColor canvas = L.canvas.qcolor();
    EXPECT_FALSE(near(raised.pixelColor(below), canvas, 2)) << raised.pixelColor(below).name().toStdString();
    // The same spot is compared before and after: clearly off the canvas colour while raised, and
    // back to it within 1 once pressed.
    button->setDown(true);
    const QImage pressed = testing::render(holder, ColorScheme::light);
    EXPECT_TRUE(near(pressed.pixelColor(below), canvas, 1)) << pressed.pixelColor(below).name().toStdString();
}

TEST(StyledButtonTest, SchemeSwitchRedrawsWithTheDarkPalette) {
    StyledButton button("Go", std::make_shared<SolidButtonStyle>());
    // Rendered only to put the button into the light scheme; the image is dropped. The same button
    // is then rendered in dark, so a look kept from the first drawing would show up as the wrong
    // label colour.
    testing::render(button, ColorScheme::light);
    EXPECT_EQ(button.currentLook().label, L.canvas);
    testing::render(button, ColorScheme::dark);
    EXPECT_EQ(button.currentLook().label, D.canvas);
    EXPECT_EQ(button.environment().colorScheme, ColorScheme::dark);
}

}  // namespace
}  // namespace vantrel::app
