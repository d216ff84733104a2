// The slide's exports through the real renderer: PNGs of each kind's pixel size, tagged sRGB, the
// render of three locales against the stand-in AI service followed by Export All, and Export All of a
// dozen large photos within the memory it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include <QColorSpace>
#include <QImageReader>

#include "Core/AI/ClaudeClient.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Vantrel/Canvas/QtCanvasRasterizer.hpp"
#include "Vantrel/Generator/ExportConcurrency.hpp"
#include "tests/Vantrel/Canvas/CanvasTesting.hpp"
#include "tests/Vantrel/Generator/SlideTesting.hpp"
#include "tests/support/RecordingSleeper.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInAIService.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;

// Reads the file as PNG whatever its name says. A missing or unreadable file gives a null image,
// so callers check isNull() or the size.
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
        // Each kind gets a slide of its own under the same design name; the kind's slug in the
        // path keeps their files apart.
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
        // The colour space comes from the decoded file, so this holds only if the tag was written
        // into the PNG.
        EXPECT_EQ(image.colorSpace(), QColorSpace(QColorSpace::SRgb));
    }
}

TEST_F(SlideExport, RendersThreeLocalesAgainstTheAIServiceAndExportsThem) {
    // The service is built with the same secret that the environment variable carries, which lets
    // the signature check below succeed.
    vantrel::testing::StandInAIService service("slide-secret");
    vantrel::testing::ScopedEnvironment secret("VANTREL_AI_PROXY_SECRET", "slide-secret");
    vantrel::testing::ScopedEnvironment loopback("VANTREL_ALLOW_LOOPBACK_HTTP", "1");
    // The delay function returns zero seconds whatever it is given, and the sleeper is the
    // recording one from the test support.
    auto client = std::make_shared<ClaudeClient>(
        "", service.baseURL(), CurlHTTPClient::shared(), 3, [](std::int64_t) { return Seconds(0); },
        std::make_shared<vantrel::testing::RecordingSleeper>());
    world.localeFolders({"en-US", "de-DE", "fr-FR", "ja"});
    const auto slide = world.slide(world.storedApp(), [client] { return client; });
    slide->editing().setDesignName("Tour");
    slide->editing().setSourceCanvas(testing::designWithTexts({"Capture ideas"}));
    // Three replies serve four locale folders, because the source already is the en-US text. fr-FR
    // is expected to hold the second reply, so the queue has to follow the order in which the
    // locales ask.
    service.reply("Ideen festhalten", 40, 6);
    service.reply("Capturez vos id\u00E9es", 40, 7);
    service.reply("\u30A2\u30A4\u30C7\u30A2\u3092\u8A18\u9332", 40, 8);

    slide->render().renderAllLocales();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    EXPECT_EQ(slide->multiLocaleRun().status().state, MultiLocaleStatus::State::completed)
        << slide->multiLocaleRun().status().message;
    const auto arrivals = service.arrivals();
    // Exactly one request for each translated locale: a fourth would mean that en-US was sent too
    // or that a request was repeated.
    ASSERT_EQ(arrivals.size(), 3u);
    for (const auto& arrival : arrivals) {
        EXPECT_TRUE(arrival.signatureValid) << arrival.problem;
        EXPECT_TRUE(arrival.bodyValid) << arrival.problem;
    }
    EXPECT_EQ(std::get<TextSpec>(slide->editing().localeVariants().at("fr-FR").layers[0].kind).content,
              "Capturez vos id\u00E9es");

    // Starts only after the render has settled, since the export draws the locale variants which
    // that run filled in. The source and three variants make the four PNGs.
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

// The real rasterizer, counting the drawings of its batches under way at once and the most there were.
class CountingRasterizer final : public CanvasRasterizer {
public:
    // own_ is declared before real_, so it is already constructed when real_ receives it.
    explicit CountingRasterizer(CanvasImageCache::Decoder decoder) : real_({}, own_, std::move(decoder)) {}

    std::string renderPNG(const CanvasState& state) override { return real_.renderPNG(state); }
    std::optional<QSize> imageSize(const fs::path& file) override { return real_.imageSize(file); }
    std::uint64_t decodedBytes(const fs::path& file) override { return real_.decodedBytes(file); }
    // Only drawings made through a batch are counted; the direct renderPNG above passes straight
    // to the real rasterizer.
    std::unique_ptr<Batch> batch() override { return std::make_unique<Counted>(*this, real_.batch()); }

    std::atomic<int> mostAtOnce{0};

private:
    class Counted final : public Batch {
    public:
        Counted(CountingRasterizer& owner, std::unique_ptr<Batch> inner)
            : owner_(owner), inner_(std::move(inner)) {}
        std::string renderPNG(const CanvasState& state) override {
            // The increment returns the new count in one atomic step, so each drawing sees a
            // number that includes itself.
            const int now = ++owner_.underWay_;
            int most = owner_.mostAtOnce.load();
            // Raises the maximum without a lock. A failed exchange reloads `most`: with now = 3
            // and most = 1, another thread storing 2 makes this one try again, while another
            // storing 4 ends the loop with the larger value kept.
            while (now > most && !owner_.mostAtOnce.compare_exchange_weak(most, now)) {
            }
            try {
                auto png = inner_->renderPNG(state);
                --owner_.underWay_;
                return png;
            } catch (...) {
                // A drawing that throws, as the one with the broken picture may, must leave the
                // count too; otherwise every later drawing would seem to overlap it and mostAtOnce
                // would come out too high.
                --owner_.underWay_;
                throw;
            }
        }

    private:
        // A plain reference, so a batch must not outlive the rasterizer that made it.
        CountingRasterizer& owner_;
        std::unique_ptr<Batch> inner_;
    };

    CanvasImageCache own_{1};  // single drawings keep nothing
    QtCanvasRasterizer real_;
    std::atomic<int> underWay_{0};
};

// For indexes 0 to 11 every channel stays within 0 to 255: red runs from 0 to 220 and green from
// 250 down to 85. Any two photos differ by at least 20 in red, well above the tolerance of 6 used
// below, so a photo drawn in another's place is noticed.
QRgb photoColour(int index) {
    return qRgb(20 * index, 250 - 15 * index, (97 * index) % 256);
}

// Twelve phone photos drew eight at once against 4 GB and peaked at 3.7 GB: the budget left out the
// pictures, and each drawing decoded them again as the export's cache thrashed. A photo that found no
// memory to decode in left a placeholder in a PNG counted as written. Now the pictures come off the
// memory first, each is decoded once for the export and shared, and a picture that does not decode
// makes its PNG an error with the reason.
TEST(SlideExportOfLargePhotos, DrawsWithinTheMemoryDecodesEachPhotoOnceAndNeverWritesOneWithout) {
    const fs::path broken = "broken.jpg";  // decodes in no memory: the stand-in decoder says so
    std::mutex lock;
    std::map<std::string, int> decodes;
    // Export threads may decode at the same time, so the map is guarded. The lock covers the
    // counting alone and leaves the decoding free to overlap. The refused picture is counted as
    // well, before its null image is returned.
    auto rasterizer = std::make_shared<CountingRasterizer>([&](const fs::path& file, int longSide) {
        {
            const std::lock_guard guard(lock);
            ++decodes[file.filename().string()];
        }
        return file.filename() == broken ? QImage() : ImageDecoder::decode(file, longSide);
    });
    testing::SlideWorld world(rasterizer);
    const fs::path photos = world.temp.path() / "photos";
    fs::create_directories(photos);
    std::vector<CanvasLayer> layers;
    for (int i = 0; i < 12; ++i) {
        const fs::path photo = photos / ("photo-" + std::to_string(i) + ".jpg");
        QImage picture(4032, 3024, QImage::Format_RGB888);
        picture.fill(photoColour(i));
        ASSERT_TRUE(picture.save(QString::fromStdString(photo.string()), "jpg", 80));
        // Three columns of 430 and four rows of 699 cover the 1290 x 2796 canvas exactly. Photo 5
        // is in column 2, row 1, and so starts at (860, 699).
        layers.push_back(testing::layerOf(ImageSpec{photo, ImageContentMode::fill, 0},
                                          {i % 3 * 430.0, i / 3 * 699.0, 430, 699}));
    }
    // The copy is a sound JPEG; it fails only because the decoder above refuses its name.
    fs::copy_file(photos / "photo-11.jpg", photos / broken);
    const auto source = testing::canvasOf(CanvasKind::iPhone69, SolidBackground{"#FFFFFF"}, layers);
    auto withBroken = source;
    // The last layer held photo 11, so ja differs from the other locales in that one picture.
    std::get<ImageSpec>(withBroken.layers.back().kind).url = photos / broken;

    // Four bytes for each pixel of the decoded photo: 48,771,072 bytes.
    const std::uint64_t photoBytes = 4ull * 4032 * 3024;
    const std::uint64_t drawing = ExportConcurrency::bytesPerDrawing(CanvasKind::iPhone69);
    auto services = world.services();
    // Eight threads are offered so that memory, not the thread count, sets the limit. After the
    // photos there is room for two and a half drawings, and a third does not fit.
    services.exportThreads = 8;
    // Half of it holds the thirteen photos and two drawings and a half.
    services.availableMemory = [=] { return 2 * (13 * photoBytes + 2 * drawing + drawing / 2); };
    // Built directly from the changed services, so that the thread count and memory set above are
    // the ones in force.
    const auto slide = std::make_unique<GeneratorViewModel>(
        world.storedApp(), services, GeneratorFolders{world.root, world.root / "ios" / "next"},
        CanvasKind::iPhone69);
    slide->editing().setDesignName("Photos");
    slide->editing().setSourceCanvas(source);
    // en-US has no variant here and is drawn from the source canvas, which makes four drawings in
    // all.
    slide->editing().setLocaleVariants({{"de-DE", source}, {"fr-FR", source}, {"ja", withBroken}});
    slide->exports().exportAllLocales();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));

    const auto folder = world.root / "screenshots/generated/photos/iphone-69";
    EXPECT_EQ(slide->multiLocaleRun().status(),
              MultiLocaleStatus::partial(
                  "Exported 3 PNGs \u00B7 1 error \u2014 ja: The picture \u201Cbroken.jpg\u201D "
                  "could not be decoded: it may be damaged, or too large for the memory left.",
                  folder));
    // Exactly two: three would exceed the budget, and one would leave room unused.
    EXPECT_EQ(rasterizer->mostAtOnce.load(), 2);
    // Twelve photos and the broken one. Four locales share them, so a cache that dropped pictures
    // between drawings would show up as a count above 1.
    EXPECT_EQ(decodes.size(), 13u);
    for (const auto& [file, count] : decodes)
        EXPECT_EQ(count, 1) << file << " decoded once for the export";
    for (const auto* locale : {"en-US", "de-DE", "fr-FR"}) {
        const auto png = decoded(folder / (std::string(locale) + ".png"));
        ASSERT_FALSE(png.isNull()) << locale;
        for (int i = 0; i < 12; ++i) {
            // The middle of the photo's cell: photo 5 gives (1075, 1049). Each photo is one flat
            // colour, so cropping does not matter, and the tolerance leaves room for JPEG loss.
            const QPoint centre(i % 3 * 430 + 215, i / 3 * 699 + 350);
            EXPECT_LE(testing::channelDistance(png.pixel(centre), photoColour(i)), 6)
                << locale << " photo " << i;
        }
    }
    EXPECT_FALSE(fs::exists(folder / "ja.png")) << "no PNG without its photo";
}

}  // namespace
}  // namespace vantrel::app
