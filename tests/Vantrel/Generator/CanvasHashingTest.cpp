// Hashes of the generator's values agree with their equality, so the values can key unordered containers.
#include <unordered_set>

#include <gtest/gtest.h>

#include "Vantrel/Generator/CanvasHashing.hpp"

namespace vantrel::app {
namespace {

// Checks both sides of hashing the generator's values: equal values must have equal hashes, and
// unequal ones must stay separate members of a set. The first test compares hashes directly
// through hashOf(); the second counts what is left in unordered sets, which use hash and equality
// together. The canvas tests change copies of this one template canvas.
CanvasState heroCanvas() {
    return ScreenshotTemplate::makeCanvas(CanvasKind::iPhone69, "heroTop", "graphite", "Hello", {});
}

template <class Value>
std::size_t hashOf(const Value& value) {
    return std::hash<Value>{}(value);
}

// 0.0 == -0.0 is true although their bits differ, so a hash over the raw bits would break the rule
// that equal values hash alike.
TEST(CanvasHashingTest, EqualValuesHashAlikeWithZeroOfEitherSign) {
    const CanvasState canvas = heroCanvas();
    CanvasState negativeZeros = canvas;
    for (auto& layer : negativeZeros.layers)
        layer.rotation = -0.0;
    negativeZeros.background = GradientBackground{"#111111", "#222222", -0.0};
    CanvasState zeros = canvas;
    zeros.background = GradientBackground{"#111111", "#222222", 0.0};
    // zeros keeps the template's rotations, so this holds only while they are all 0. It stops the
    // test before a hash comparison that would mean nothing.
    ASSERT_EQ(zeros, negativeZeros);
    EXPECT_EQ(hashOf(zeros), hashOf(negativeZeros));
    EXPECT_EQ(hashOf(canvas), hashOf(CanvasState(canvas)));
    EXPECT_EQ(hashOf(ImageSpec{}), hashOf(ImageSpec{std::nullopt, ImageContentMode::fit, -0.0}));
}

TEST(CanvasHashingTest, ValuesThatDifferKeepApartInASet) {
    const CanvasState canvas = heroCanvas();
    CanvasLayer other = canvas.layers.front();
    other.id = QUuid::createUuid();
    CanvasState reordered = canvas;
    std::swap(reordered.layers.front(), reordered.layers.back());
    CanvasState imageBackground = canvas;
    imageBackground.background = ImageBackground{};
    CanvasState imageWithURL = canvas;
    imageWithURL.background = ImageBackground{FileURL("/tmp/back.png")};

    EXPECT_EQ((std::unordered_set<CanvasLayer>{canvas.layers.front(), other}).size(), 2U);
    // Five values go in, but canvas is there twice, so four remain.
    EXPECT_EQ(
        (std::unordered_set<CanvasState>{canvas, reordered, imageBackground, imageWithURL, canvas}).size(),
        4U);
    const auto& themes = ScreenshotTheme::all();
    EXPECT_EQ(std::unordered_set<ScreenshotTheme>(themes.begin(), themes.end()).size(), themes.size());
    const auto templates = ScreenshotTemplate::templates(CanvasKind::iPhone69);
    EXPECT_EQ(std::unordered_set<ScreenshotTemplate>(templates.begin(), templates.end()).size(),
              templates.size());
    const IllustrationAsset rocket{"threed/rocket", "Rocket", "threed", "/r/rocket.png", true};
    IllustrationAsset custom = rocket;
    custom.isBundled = false;
    EXPECT_EQ((std::unordered_set<IllustrationAsset>{rocket, custom, rocket}).size(), 2U);
}

}  // namespace
}  // namespace vantrel::app
