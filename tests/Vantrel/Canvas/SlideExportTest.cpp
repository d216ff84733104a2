// The slide's exports through the real renderer: PNGs of each kind's pixel size, tagged sRGB, and the
// render of three locales against the stand-in AI service followed by Export All.
#include <gtest/gtest.h>

#include <QColorSpace>
#include <QImageReader>

#include "Core/AI/ClaudeClient.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Vantrel/Canvas/QtCanvasRasterizer.hpp"
#include "tests/Vantrel/Canvas/CanvasTesting.hpp"
#include "tests/Vantrel/Generator/SlideTesting.hpp"
#include "tests/support/RecordingSleeper.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInAIService.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;

QImage decoded(const fs::path& file) {
    QImageReader reader(QString::fromStdString(file.string()), "png");
    return reader.read();
}

class SlideExport : public ::testing::Test {
protected:
    testing::SlideWorld world{std::make_shared<QtCanvasRasterizer>(std::shared_future<void>{})};
};

TEST_F(SlideExport, AddsARealPNGOfEachKindsPixelSize) {
    const auto app = world.storedApp();
    for (const auto kind : allCanvasKinds()) {
        const auto slide = world.slide(app, {}, kind);
        slide->editing().setDesignName("Launch");
        slide->exports().addToScreenshots();
        ASSERT_TRUE(testing::SlideWorld::settle(*slide));
        const auto file =
            world.root / "screenshots/generated/launch" / std::string(fileSlug(kind)) / "en-US.png";
        EXPECT_EQ(slide->exports().exportMessage(),
                  "Added to screenshots: launch/" + std::string(fileSlug(kind)) + "/en-US.png");
        const auto image = decoded(file);
        ASSERT_FALSE(image.isNull()) << file;
        EXPECT_EQ(image.size(), pixelSize(kind));
        EXPECT_EQ(image.colorSpace(), QColorSpace(QColorSpace::SRgb));
    }
}

TEST_F(SlideExport, RendersThreeLocalesAgainstTheAIServiceAndExportsThem) {
    vantrel::testing::StandInAIService service("slide-secret");
    vantrel::testing::ScopedEnvironment secret("VANTREL_AI_PROXY_SECRET", "slide-secret");
    vantrel::testing::ScopedEnvironment loopback("VANTREL_ALLOW_LOOPBACK_HTTP", "1");
    auto client = std::make_shared<ClaudeClient>(
        "", service.baseURL(), CurlHTTPClient::shared(), 3, [](std::int64_t) { return Seconds(0); },
        std::make_shared<vantrel::testing::RecordingSleeper>());
    world.localeFolders({"en-US", "de-DE", "fr-FR", "ja"});
    const auto slide = world.slide(world.storedApp(), [client] { return client; });
    slide->editing().setDesignName("Tour");
    slide->editing().setSourceCanvas(testing::designWithTexts({"Capture ideas"}));
    service.reply("Ideen festhalten", 40, 6);
    service.reply("Capturez vos id\u00E9es", 40, 7);
    service.reply("\u30A2\u30A4\u30C7\u30A2\u3092\u8A18\u9332", 40, 8);

    slide->render().renderAllLocales();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    EXPECT_EQ(slide->multiLocaleRun().status().state, MultiLocaleStatus::State::completed)
        << slide->multiLocaleRun().status().message;
    const auto arrivals = service.arrivals();
    ASSERT_EQ(arrivals.size(), 3u);
    for (const auto& arrival : arrivals) {
        EXPECT_TRUE(arrival.signatureValid) << arrival.problem;
        EXPECT_TRUE(arrival.bodyValid) << arrival.problem;
    }
    EXPECT_EQ(std::get<TextSpec>(slide->editing().localeVariants().at("fr-FR").layers[0].kind).content,
              "Capturez vos id\u00E9es");

    slide->exports().exportAllLocales();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    const auto folder = world.root / "screenshots/generated/tour/iphone-69";
    EXPECT_EQ(slide->multiLocaleRun().status(), MultiLocaleStatus::done("Exported 4 PNGs", folder));
    for (const auto* locale : {"en-US", "de-DE", "fr-FR", "ja"}) {
        const auto image = decoded(folder / (std::string(locale) + ".png"));
        EXPECT_EQ(image.size(), QSize(1290, 2796)) << locale;
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 4u);  // no temporary file left behind
}

}  // namespace
}  // namespace vantrel::app
