/*
 * Pins the light and dark colours and checks how the state pills and dots use them. A colour is
 * named by a pointer to a Palette member, so one table row can be read from either palette object,
 * and the tone tests compare those same pointers. The later tests render a pill or dot to an image
 * and compare single pixels. Most expected colours are written as literals, so a deliberate
 * palette change must be repeated here, both in the colour table and in the neutral pill cases.
 */
#include <array>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/StatePill.hpp"
#include "Vantrel/Design/StateTone.hpp"
#include "tests/Vantrel/Support.hpp"

namespace vantrel::app {
namespace {

using DesignTokens::Palette;

struct ColorCase {
    const char* field;
    // Pointer to a Palette member; it yields a colour only once applied to a palette with .*,
    // which lets one row serve both schemes.
    DesignTokens::ColorRole role;
    std::uint32_t lightHex;
    double lightOpacity;
    std::uint32_t darkHex;
    double darkOpacity;
};

// Unpacks 0xRRGGBB without masks, because each cast keeps only the low eight bits. 0xE8601C
// shifted by 8 is 0xE860, cut to 0x60, so the bytes come out as 0xE8, 0x60 and 0x1C.
TokenColor hex(std::uint32_t value, double opacity) {
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value), opacity};
}

class PaletteTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(PaletteTest, HoldsTheExactBytesAndOpacityInBothSchemes) {
    const auto& c = GetParam();
    // EXPECT rather than ASSERT, so a wrong light value does not hide a wrong dark one.
    EXPECT_EQ(DesignTokens::light().*c.role, hex(c.lightHex, c.lightOpacity)) << c.field;
    EXPECT_EQ(DesignTokens::dark().*c.role, hex(c.darkHex, c.darkOpacity)) << c.field;
}

// Each soft row repeats the bytes of its base colour and lowers only the opacity, with a higher
// value in dark: ship stays 0xE8601C in light while shipSoft has 0.12 there and 0.16 in dark.
// Nothing here walks the Palette members, so a new field is checked only once it gets a row.
INSTANTIATE_TEST_SUITE_P(
    EveryColor, PaletteTest,
    ::testing::Values(ColorCase{"canvas", &Palette::canvas, 0xF4F2EE, 1, 0x17171A, 1},
                      ColorCase{"sidebar", &Palette::sidebar, 0xECE9E3, 1, 0x111114, 1},
                      ColorCase{"panel", &Palette::panel, 0xFFFFFF, 1, 0x202024, 1},
                      ColorCase{"chip", &Palette::chip, 0xF7F5F1, 1, 0x26262B, 1},
                      ColorCase{"border", &Palette::border, 0xE3DFD7, 1, 0x2E2E34, 1},
                      ColorCase{"borderStrong", &Palette::borderStrong, 0xCFCAC0, 1, 0x3C3C44, 1},
                      ColorCase{"text", &Palette::text, 0x1D1C1A, 1, 0xECEAE4, 1},
                      ColorCase{"textDim", &Palette::textDim, 0x5F5B54, 1, 0xA9A59D, 1},
                      ColorCase{"textFaint", &Palette::textFaint, 0x9A958C, 1, 0x6F6B65, 1},
                      ColorCase{"ship", &Palette::ship, 0xE8601C, 1, 0xF0743A, 1},
                      ColorCase{"shipSoft", &Palette::shipSoft, 0xE8601C, 0.12, 0xF0743A, 0.16},
                      ColorCase{"textOnShip", &Palette::textOnShip, 0xFFFFFF, 1, 0x1A0E07, 1},
                      ColorCase{"success", &Palette::success, 0x2E9B5F, 1, 0x4CC280, 1},
                      ColorCase{"successSoft", &Palette::successSoft, 0x2E9B5F, 0.12, 0x4CC280, 0.14},
                      ColorCase{"warning", &Palette::warning, 0xD08A1A, 1, 0xE4A63A, 1},
                      ColorCase{"warningSoft", &Palette::warningSoft, 0xD08A1A, 0.14, 0xE4A63A, 0.16},
                      ColorCase{"danger", &Palette::danger, 0xC93B2B, 1, 0xEA6A56, 1},
                      ColorCase{"dangerSoft", &Palette::dangerSoft, 0xC93B2B, 0.12, 0xEA6A56, 0.14},
                      ColorCase{"info", &Palette::info, 0x3A6FD8, 1, 0x6E9BEC, 1},
                      ColorCase{"infoSoft", &Palette::infoSoft, 0x3A6FD8, 0.12, 0x6E9BEC, 0.16}));

TEST(DesignTokensTest, CardShadowsDifferInColourRadiusAndOffset) {
    EXPECT_EQ(DesignTokens::light().cardShadow, (DesignTokens::ShadowSpec{hex(0x1D1C1A, 0.06), 10, 3}));
    EXPECT_EQ(DesignTokens::dark().cardShadow, (DesignTokens::ShadowSpec{hex(0x000000, 0.45), 16, 6}));
}

TEST(DesignTokensTest, QColorKeepsTheComponentsAndOpacity) {
    const QColor text = DesignTokens::light().text.qcolor();
    EXPECT_EQ(text.red(), 0x1D);
    // 0x1D is 29, so the fractional component must scale back to exactly 29 of 255.
    EXPECT_DOUBLE_EQ(text.redF() * 255, 29.0);
    const QColor soft = DesignTokens::light().warningSoft.qcolor();
    // rgb() puts 0xFF in the top byte whatever the opacity, so the mask leaves just the three
    // colour bytes.
    EXPECT_EQ(soft.rgb() & 0xFFFFFF, 0xD08A1Au);
    // QColor stores alpha in 16 bits, so 0.14 comes back within about 0.00001. Rounding through 8
    // bits would give 36/255, about 0.1412, and fail this tolerance.
    EXPECT_NEAR(soft.alphaF(), 0.14, 1e-4);
}

// Compares addresses, not values: each accessor must return a reference to one lasting object,
// even when eight threads ask at once.
TEST(DesignTokensTest, ConcurrentFirstReadsSeeOnePalette) {
    std::array<const Palette*, 8> seen{};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Each thread writes only its own slot, so the array needs no lock. The index is captured
        // by value because the loop changes it while the threads run.
        threads.emplace_back(
            [&seen, i] { seen[i] = i % 2 == 0 ? &DesignTokens::dark() : &DesignTokens::light(); });
    }
    // Joining makes the slots written by the threads visible to the reads below, and a std::thread
    // destroyed while still joinable would end the program.
    for (auto& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], i % 2 == 0 ? &DesignTokens::dark() : &DesignTokens::light());
    }
    EXPECT_EQ(DesignTokens::dark().ship, hex(0xF0743A, 1));
}

TEST(DesignTokensTest, SchemeFollowsTheInheritedPalette) {
    QWidget parent;
    // The child never gets a palette of its own, so its scheme can only come from the parent.
    // Declared second, it is destroyed first and detaches itself before the parent deletes its
    // remaining children.
    QWidget child(&parent);
    parent.setPalette(schemePalette(ColorScheme::dark));
    EXPECT_EQ(colorScheme(child), ColorScheme::dark);
    EXPECT_EQ(&paletteFor(child), &DesignTokens::dark());
    // Switching back shows that the answer follows the current palette and is not kept from the
    // first call.
    parent.setPalette(schemePalette(ColorScheme::light));
    EXPECT_EQ(colorScheme(child), ColorScheme::light);
}

struct ToneCase {
    // An absent state and an empty one are separate inputs, though both end up neutral.
    std::optional<std::string_view> state;
    StateTone tone;
};

class StateToneTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(StateToneTest, ClassifiesTheStateExactly) {
    EXPECT_EQ(stateTone(GetParam().state), GetParam().tone) << GetParam().state.value_or("(absent)");
}

// The rows rule out matching on parts of a name: METADATA_REJECTED is rejected but
// DEVELOPER_REJECTED is neutral, and PROCESSING_FOR_DISTRIBUTION is live but
// PROCESSING_FOR_APP_STORE is waiting. Unknown text, other letter case and a trailing space fall
// back to neutral.
INSTANTIATE_TEST_SUITE_P(
    States, StateToneTest,
    ::testing::Values(
        ToneCase{"READY_FOR_SALE", StateTone::live}, ToneCase{"READY_FOR_DISTRIBUTION", StateTone::live},
        ToneCase{"PROCESSING_FOR_DISTRIBUTION", StateTone::live},
        ToneCase{"WAITING_FOR_REVIEW", StateTone::waiting},
        ToneCase{"PENDING_DEVELOPER_RELEASE", StateTone::waiting},  // not live
        ToneCase{"PENDING_APPLE_RELEASE", StateTone::waiting},
        ToneCase{"PROCESSING_FOR_APP_STORE", StateTone::waiting},
        ToneCase{"WAITING_FOR_EXPORT_COMPLIANCE", StateTone::waiting},
        ToneCase{"PENDING_CONTRACT", StateTone::waiting}, ToneCase{"REJECTED", StateTone::rejected},
        ToneCase{"DEVELOPER_REJECTED", StateTone::neutral},  // withdrawn, not rejected
        ToneCase{"METADATA_REJECTED", StateTone::rejected}, ToneCase{"INVALID_BINARY", StateTone::rejected},
        ToneCase{"REMOVED_FROM_SALE", StateTone::rejected},
        ToneCase{"DEVELOPER_REMOVED_FROM_SALE", StateTone::rejected},
        ToneCase{"IN_REVIEW", StateTone::review},
        ToneCase{"ACCEPTED", StateTone::review},          // in review, not waiting
        ToneCase{"READY_FOR_REVIEW", StateTone::review},  // in review, not waiting
        ToneCase{std::nullopt, StateTone::neutral}, ToneCase{"", StateTone::neutral},
        ToneCase{"PREPARE_FOR_SUBMISSION", StateTone::neutral},
        ToneCase{"ready_for_sale", StateTone::neutral},  // case-sensitive
        ToneCase{"READY_FOR_SALE ", StateTone::neutral}, ToneCase{"SOME_FUTURE_STATE", StateTone::neutral}));

// For four tones the statistic uses the same role as the pill text. Neutral is the exception, with
// faint text on the pill but full text colour for the number.
TEST(StateToneTest, ToneColoursAreThePaletteFields) {
    const std::array<
        std::tuple<StateTone, DesignTokens::ColorRole, DesignTokens::ColorRole, DesignTokens::ColorRole>, 5>
        rows{{
            {StateTone::live, &Palette::success, &Palette::successSoft, &Palette::success},
            {StateTone::waiting, &Palette::warning, &Palette::warningSoft, &Palette::warning},
            {StateTone::rejected, &Palette::danger, &Palette::dangerSoft, &Palette::danger},
            {StateTone::review, &Palette::info, &Palette::infoSoft, &Palette::info},
            {StateTone::neutral, &Palette::textFaint, &Palette::chip,
             &Palette::text},  // neutral statistic: text
        }};
    for (const auto& [tone, color, background, stat] : rows) {
        EXPECT_EQ(toneColorRole(tone), color);
        EXPECT_EQ(toneBackgroundRole(tone), background);
        EXPECT_EQ(statValueRole(tone), stat);
    }
}

// 40 + 2 * 8 = 56 wide and 13 + 2 * 2 = 17 high.
TEST(StatePillTest, PadsItsTextByEightAndTwo) {
    EXPECT_EQ(statePillSize({40, 13}), QSizeF(56, 17));
}

TEST(StatePillTest, LongTextGrowsTheWidthOnOneLine) {
    StatePill shortPill("Live", StateTone::live);
    StatePill longPill("Waiting for export compliance and a very long explanation", StateTone::waiting);
    EXPECT_EQ(shortPill.sizeHint().height(), longPill.sizeHint().height());
    EXPECT_GT(longPill.sizeHint().width(), 3 * shortPill.sizeHint().width());
    EXPECT_EQ(longPill.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // With the minimum equal to the hint, a layout has no reason to squeeze the pill and cut its
    // text.
    EXPECT_EQ(longPill.minimumSizeHint(), longPill.sizeHint());
    const QFontMetrics metrics(longPill.font());
    EXPECT_EQ(longPill.sizeHint().height(), metrics.height() + 4);
    // At least, not exactly, because the hint may round a fractional text width up.
    EXPECT_GE(longPill.sizeHint().width(), metrics.horizontalAdvance(longPill.text()) + 16);
}

// Expected colours for the neutral pill, which repeat the textFaint and chip rows of the colour
// table.
struct SchemeCase {
    ColorScheme scheme;
    QColor text;
    QColor background;
};

class NeutralPillTest : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(NeutralPillTest, DrawsFaintTextOnChip) {
    StatePill pill("PREPARE", StateTone::neutral);
    const QImage image = testing::render(pill, GetParam().scheme);
    // Inside the capsule, left of the text: the background.
    EXPECT_TRUE(testing::near(image.pixelColor(4, image.height() / 2), GetParam().background))
        << image.pixelColor(4, image.height() / 2).name().toStdString();
    // The darkest (light scheme) or brightest (dark scheme) pixel of the text is the text colour.
    QColor extreme = GetParam().background;
    for (int y = 0; y < image.height(); ++y) {
        // Skips the 8 pixels of padding at each end, so the rounded corners cannot supply the
        // extreme pixel.
        for (int x = 8; x < image.width() - 8; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Antialiased glyph edges blend towards the background, so the pixel furthest from it
            // comes closest to the real text colour. If no text were drawn, extreme would stay the
            // background and the check below would fail.
            const bool further = GetParam().scheme == ColorScheme::light
                                     ? c.lightness() < extreme.lightness()
                                     : c.lightness() > extreme.lightness();
            if (further) {
                extreme = c;
            }
        }
    }
    EXPECT_TRUE(testing::near(extreme, GetParam().text, 6)) << extreme.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Schemes, NeutralPillTest,
                         ::testing::Values(SchemeCase{ColorScheme::dark, QColor(0x6F6B65), QColor(0x26262B)},
                                           SchemeCase{ColorScheme::light, QColor(0x9A958C),
                                                      QColor(0xF7F5F1)}));

// The expected pixel is 0x2E9B5F at opacity 0.12 over the canvas 0xF4F2EE, roughly (220, 232,
// 221).
TEST(StatePillTest, TintIsTheSoftColourOverTheSurface) {
    StatePill pill("Live", StateTone::live);
    const QImage image = testing::render(pill, ColorScheme::light);
    const auto& light = DesignTokens::light();
    EXPECT_TRUE(testing::near(image.pixelColor(4, image.height() / 2),
                              testing::composite(light.successSoft.qcolor(), light.canvas.qcolor())));
}

TEST(StateDotTest, FillsACircleOfItsSizeWithTheTone) {
    StateDot dot(StateTone::rejected, 7);
    EXPECT_EQ(dot.sizeHint(), QSize(7, 7));
    // The image is three times the dot's size, so a dot stretched to fill it would be noticed.
    // Centred, the circle covers 7 to 14 on both axes, leaving (10, 5) and (3, 10) outside.
    const QImage image = testing::render(dot, ColorScheme::dark, QSize(21, 21));
    const auto& dark = DesignTokens::dark();
    EXPECT_TRUE(testing::near(image.pixelColor(10, 10), dark.danger.qcolor()));
    EXPECT_TRUE(
        testing::near(image.pixelColor(10, 5), dark.canvas.qcolor()));  // centred, 3.5 across either way
    EXPECT_TRUE(testing::near(image.pixelColor(3, 10), dark.canvas.qcolor()));
}

}  // namespace
}  // namespace vantrel::app
