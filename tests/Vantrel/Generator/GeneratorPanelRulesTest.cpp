// The rules beside the generator's panels: readouts and number fields, the slider mapping, the
// preview's scale and its inverse, the layer list's order and signals, and the library sheet's chips,
// filter, subtitle and layer names.
#include <gtest/gtest.h>

#include <cmath>

#include <QSignalSpy>

#include "Vantrel/Generator/Editing/InspectorValues.hpp"
#include "Vantrel/Generator/Editing/PreviewPlacement.hpp"
#include "Vantrel/Generator/Illustrations/LibraryBrowsing.hpp"
#include "Vantrel/Generator/LayerListModel.hpp"
#include "tests/Vantrel/Generator/SlideTesting.hpp"
#include "tests/support/FakeCanvasRasterizer.hpp"

namespace vantrel::app {
namespace {

using namespace InspectorValues;

TEST(InspectorValuesTest, ReadoutsTruncateTowardZeroAndNumbersFollowTheLocale) {
    struct Case {
        double value;
        const char* suffix;
        const char* shown;
    };
    // Each value is cut, not rounded: -45.7 shows -45. Values that cannot be cut need their own
    // rule: -0.5 must not show as "-0", not-a-number shows 0, and infinity stops at the largest
    // 64-bit integer, because converting it directly would be undefined.
    for (const auto& c : {Case{-45.7, "°", "-45°"}, Case{359.9, "°", "359°"}, Case{-0.5, "°", "0°"},
                          Case{47.9, " pt", "47 pt"}, Case{std::nan(""), " pt", "0 pt"},
                          Case{INFINITY, "", "9223372036854775807"}})
        EXPECT_EQ(readout(c.value, c.suffix), c.shown);
    // 0.567 is 56.7 percent, cut to 56 like the other readouts.
    EXPECT_EQ(percentReadout(0.567), "56%");
    EXPECT_EQ(percentReadout(1), "100%");

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(wholeNumberText(1290, english), QStringLiteral("1,290"));
    // Number fields round where readouts cut: 12.6 becomes 13.
    EXPECT_EQ(wholeNumberText(12.6, english), QStringLiteral("13"));
    EXPECT_EQ(parseNumber(QStringLiteral("1,290"), english), 1290);
    EXPECT_EQ(parseNumber(QStringLiteral("-45"), english), -45);
    // The words "nan" and "inf" are read as numbers by Qt's own parser, so they have to be refused
    // explicitly. The result is empty for anything refused, which keeps it apart from a typed 0.
    for (const auto* bad : {"", "abc", "nan", "inf", "-inf"})
        EXPECT_FALSE(parseNumber(QString::fromLatin1(bad), english)) << bad;
    // In German the dot groups thousands, so the same text that would be 1.29 in English means
    // 1290.
    EXPECT_EQ(parseNumber(QStringLiteral("1.290"), QLocale(QLocale::German, QLocale::Germany)), 1290);
}

TEST(InspectorValuesTest, SlidersHaveTenThousandStepsAndShowOutsideValuesAtTheEnds) {
    // A position is the value's share of the range times sliderSteps, held between 0 and
    // sliderSteps. For 380 in 16 to 360 the share is above 1, so the handle stays at the end.
    const Range size{16, 360};
    EXPECT_EQ(sliderPosition(16, size), 0);
    EXPECT_EQ(sliderPosition(360, size), sliderSteps);
    EXPECT_EQ(sliderPosition(380, size), sliderSteps);  // a template's 380-point headline
    EXPECT_EQ(sliderPosition(-36, Range{-30, 40}), 0);
    EXPECT_DOUBLE_EQ(sliderValue(0, Range{-30, 40}), -30);
    EXPECT_DOUBLE_EQ(sliderValue(sliderSteps, Range{-5, 20}), 20);
    // Half the steps of 0 to 360 give 180. The way back starts from the range's lower end, which
    // is why step 0 of -30 to 40 above is -30.
    EXPECT_DOUBLE_EQ(sliderValue(sliderSteps / 2, Range{0, 360}), 180);
}

TEST(PreviewPlacementTest, ScalesToFitWithMarginsAndMapsBackToCanvasUnits) {
    const auto placement = PreviewPlacement::place({680, 700}, {1290, 2796});
    // A margin of 12 on each side leaves 656 x 676 of the 680 x 700 view. The ratios are about
    // 0.509 across and 0.242 down, so the height decides and the canvas is about 312 wide on
    // screen.
    const double s = std::min(656.0 / 1290, 676.0 / 2796);
    EXPECT_DOUBLE_EQ(placement.scale, s);
    EXPECT_NEAR(placement.frame.center().x(), 340, 1e-9);
    EXPECT_NEAR(placement.frame.center().y(), 350, 1e-9);
    EXPECT_GE(placement.frame.top(), 12 - 1e-9);
    EXPECT_GE(placement.frame.left(), 12 - 1e-9);

    const QPointF start = placement.frame.topLeft() + QPointF(50, 60);
    const QPointF moved = start + QPointF(30, -20);
    // Subtracting two mapped points cancels the frame's offset and leaves only the scale: 30
    // screen pixels become about 124 canvas units, and the upward 20 about -83.
    const QPointF delta = placement.toCanvas(moved) - placement.toCanvas(start);
    EXPECT_NEAR(delta.x(), 30 / s, 1e-9);
    EXPECT_NEAR(delta.y(), -20 / s, 1e-9);

    // A view of 10 is smaller than its two margins of 12. The scale must stop at 0 here, as 10 -
    // 24 would otherwise turn it negative.
    EXPECT_EQ(PreviewPlacement::place({10, 10}, {1290, 2796}).scale, 0);
    EXPECT_EQ(previewCaption(CanvasKind::macOSWindow), "2880 × 1800 px · Mac · drag to move");
    EXPECT_EQ(previewCaption(CanvasKind::iPhone69), "1290 × 2796 px · iPhone 6.9″ · drag to move");
}

class LayerList : public ::testing::Test {
protected:
    // Runs after all members exist, so the model is already attached to the editing object when
    // the canvas is set and has to follow the change by itself.
    LayerList() {
        auto canvas = testing::designWithTexts({"A", "B", "C"});
        // Gives the layers the names A, B and C, so that rows can be told apart. B then becomes a
        // device frame to test the kind roles.
        for (std::size_t i = 0; i < canvas.layers.size(); ++i)
            canvas.layers[i].name = std::string(1, static_cast<char>('A' + i));
        canvas.layers[1].kind = PhoneFrameSpec{};
        slide->editing().setSourceCanvas(canvas);
    }
    // Reads the rows through the display role, as a view would.
    std::vector<QString> names() const {
        std::vector<QString> result;
        for (int row = 0; row < model.rowCount(); ++row)
            result.push_back(model.index(row).data().toString());
        return result;
    }

    // The order of these members matters: the slide is made by the world, and the model holds on
    // to the slide's editing object. Members are destroyed in reverse, so the model goes first.
    testing::SlideWorld world{std::make_shared<vantrel::testing::FakeCanvasRasterizer>()};
    std::unique_ptr<GeneratorViewModel> slide = world.slide(std::nullopt);
    LayerListModel model{slide->editing()};
};

TEST_F(LayerList, ListsFrontMostFirstAndSignalsOnlyChangedRows) {
    // The canvas stores layers back to front and the list shows them the other way round: with
    // three layers, index 0 is row 2.
    EXPECT_EQ(names(), (std::vector<QString>{"C", "B", "A"}));
    EXPECT_EQ(model.index(1).data(LayerListModel::kindSymbolRole).toString(), QStringLiteral("iphone"));
    EXPECT_EQ(model.index(1).data(LayerListModel::kindLabelRole).toString(), QStringLiteral("Device"));

    // Both spies are attached after the canvas was set, so they count only what the drag and the
    // move cause.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    const auto a = slide->editing().sourceCanvas().layers[0].id;
    // Starting the drag also selects A, so row 2 changes for two reasons and no other row may be
    // reported.
    slide->editing().beginDrag(a, {0, 0});
    slide->editing().updateDrag({40, 10});
    ASSERT_FALSE(changed.isEmpty());
    for (const auto& signal : changed)
        EXPECT_EQ(signal[0].toModelIndex().row(), 2);  // A, selected and moved
    EXPECT_TRUE(model.index(2).data(LayerListModel::selectedRole).toBool());
    EXPECT_EQ(reset.count(), 0);

    slide->editing().moveSelectedLayer(1);
    // A change of order resets the whole model instead of moving rows. One step forward turns the
    // stored A, B, C into B, A, C, which the list shows as C, A, B.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(names(), (std::vector<QString>{"C", "A", "B"}));
}

TEST(LibraryBrowsingTest, ChipsFilterSubtitleAndLayerNames) {
    // The last value says whether the asset is bundled. Two are, and the third comes from a custom
    // folder.
    const std::vector<IllustrationAsset> assets{
        {"b:1", "Rocket Launch", "objects", "/r/objects/rocket-launch.png", true},
        {"b:2", "Happy Person", "people", "/r/people/happy-person.png", true},
        {"u:3", "Blue Rocket", "threed", "/m/threed/blue_rocket.svg", false},
    };
    // "All" comes first and carries no category. Both "threed" and "3d" are labelled 3D, yet each
    // chip keeps its own category, since that value is what the filter compares.
    EXPECT_EQ(LibraryBrowsing::chips({"people", "threed", "3d"}),
              (std::vector<LibraryBrowsing::Chip>{
                  {"All", std::nullopt}, {"People", "people"}, {"3D", "threed"}, {"3D", "3d"}}));

    struct Case {
        std::optional<std::string> category;
        const char* search;
        std::vector<std::string> ids;
    };
    // The search is trimmed and ignores case, and it applies together with the category. It does
    // not look at the category's name: "people" finds nothing although b:2 is in that category.
    // Blank text counts as no search, and a category without assets gives an empty list.
    for (const auto& c :
         {Case{std::nullopt, "", {"b:1", "b:2", "u:3"}}, Case{std::nullopt, " \t ", {"b:1", "b:2", "u:3"}},
          Case{std::nullopt, "ROCKET", {"b:1", "u:3"}}, Case{"threed", " rocket ", {"u:3"}},
          Case{std::nullopt, "people", {}}, Case{"abstract", "", {}}}) {
        SCOPED_TRACE(c.search);
        std::vector<std::string> ids;
        for (const auto& asset : LibraryBrowsing::filteredAssets(assets, c.category, c.search))
            ids.push_back(asset.id);
        EXPECT_EQ(ids, c.ids);
    }

    // With a custom folder only the assets that are not bundled are counted, here one of three.
    EXPECT_EQ(LibraryBrowsing::subtitle(assets, std::filesystem::path("/m/Mine")),
              "Custom folder: Mine · 1 files");
    // A path ending in a slash has an empty last component, so the folder's name has to be taken
    // from the part before it.
    EXPECT_EQ(LibraryBrowsing::subtitle({}, std::filesystem::path("/m/Empty/")),
              "Custom folder: Empty · 0 files");
    // Without a custom folder the whole list is counted, whatever each asset's bundled flag says.
    EXPECT_EQ(LibraryBrowsing::subtitle(assets, std::nullopt), "3 bundled illustrations");
    EXPECT_EQ(LibraryBrowsing::subtitle({}, std::nullopt),
              "No illustrations yet — pick a folder via the menu");
    EXPECT_EQ(LibraryBrowsing::cellHelp(assets[0]), "Rocket Launch · objects · bundled");
    EXPECT_EQ(LibraryBrowsing::cellHelp(assets[2]), "Blue Rocket · threed");
    // The extension is dropped, dashes and underscores become spaces, and each word gets a
    // capital.
    EXPECT_EQ(LibraryBrowsing::illustrationLayerName("/x/rocket-launch_blue.png"), "Rocket Launch Blue");
}

}  // namespace
}  // namespace vantrel::app
