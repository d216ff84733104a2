/*
 * Writes an editable iOS version with its pulled screenshot catalog into an already seeded app's
 * folder, and prints the matching server listings. One nested loop over locale, device and shot
 * builds both sides together, so catalog entries and printed JSON carry the same ids, sizes and
 * order. Images are painted from fixed tables of pages and devices, and each JPEG goes both to the
 * thumbnail cache and to the image host's folder. A set's listing is printed when its shots are
 * done, the locale's list of sets after them, and the catalog is saved once both locales are
 * through.
 */
#include "tests/Vantrel/Screens/ScreenshotsSeed.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <vector>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Paths.hpp"
#include "Core/Metadata/MetadataFolder.hpp"
#include "Core/Screenshots/ScreenshotsCatalog.hpp"
#include "Core/Screenshots/ScreenshotsStore.hpp"
#include "Core/Stores/ContextsStore.hpp"
#include "Core/Stores/CoreStore.hpp"

namespace vantrel::screens {

namespace {

namespace fs = std::filesystem;

constexpr int thumbnailWidth = 400;

struct Device {
    const char* tag;  // in the ids
    const char* displayType;
    // Goes into the catalog and the listing as the screenshot's size. The JPEGs keep only its
    // proportions, while the generated PNGs are drawn at the first device's full size.
    QSize pixels;  // the store's size
    // Indexes pages, so it must not exceed the number of pages, now three.
    int shots;
};

const Device devices[] = {
    {"iphone", "APP_IPHONE_67", {1290, 2796}, 3},
    {"ipad", "APP_IPAD_PRO_3GEN_129", {2048, 2732}, 2},
};

struct Page {
    const char* english;
    const char* german;
    QColor top;
    QColor bottom;
};

// Shot n of a set shows entry n - 1, so the iPad set uses the first two and the iPhone set all
// three.
const Page pages[] = {
    {"Write a line a day", "Jeden Tag eine Zeile", QColor(0x1f, 0x8a, 0x8a), QColor(0x0e, 0x3d, 0x4f)},
    {"Track your moods", "Stimmungen festhalten", QColor(0x5b, 0x4b, 0xd6), QColor(0x24, 0x1c, 0x63)},
    {"Look back calmly", "Ruhig zur\u00fcckblicken", QColor(0xe0, 0x6c, 0x4f), QColor(0x7a, 0x26, 0x2a)},
};

// A store screenshot: a gradient, the headline at the top and a screen of journal entries below.
QImage drawScreenshot(QSize size, const Page& page, const QString& headline) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, page.top);
    gradient.setColorAt(1, page.bottom);
    painter.fillRect(image.rect(), gradient);

    // Margins, type and rows are in hundredths of the width, so a 400 pixel thumbnail (unit 4,
    // type 30 pixels) and a 1290 pixel PNG (unit 12.9, type 96 pixels) get the same layout.
    const double unit = size.width() / 100.0;
    QFont font(QStringLiteral("Sans Serif"));
    font.setBold(true);
    font.setPixelSize(static_cast<int>(unit * 7.5));
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRectF title(unit * 8, size.height() * 0.09, size.width() - unit * 16, size.height() * 0.14);
    painter.drawText(title, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, headline);

    // 26% plus 80% passes the bottom edge by 6%, so the panel looks cut off there and its lower
    // round corners are not seen.
    const QRectF screen(unit * 12, size.height() * 0.26, size.width() - unit * 24, size.height() * 0.8);
    QPainterPath frame;
    frame.addRoundedRect(screen, unit * 6, unit * 6);
    painter.fillPath(frame, QColor(250, 248, 243));
    for (int row = 0; row < 6; ++row) {
        // Rows step by 17 units and are 13 high, leaving gaps of 4. The sixth ends 106 units below
        // the panel's top: on the 400 x 866 iPhone thumbnail it fits, on the 400 x 533 iPad one
        // the image edge cuts it.
        const QRectF entry(screen.left() + unit * 5, screen.top() + unit * 8 + row * unit * 17,
                           screen.width() - unit * 10, unit * 13);
        QPainterPath card;
        card.addRoundedRect(entry, unit * 2.5, unit * 2.5);
        painter.fillPath(card, QColor(236, 232, 224));
        painter.fillRect(
            QRectF(entry.left() + unit * 3, entry.top() + unit * 3, entry.width() * 0.45, unit * 2.5),
            page.top);
        painter.fillRect(
            QRectF(entry.left() + unit * 3, entry.top() + unit * 7.5, entry.width() * 0.75, unit * 1.8),
            QColor(190, 184, 174));
    }
    return image;
}

// Qt reads the quality of a PNG as little compression; only the JPEG thumbnails take one.
QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

void writeBytes(const fs::path& file, const QByteArray& bytes) {
    files::createFolders(file.parent_path());
    // The length is passed explicitly because image data can hold zero bytes, which would end a C
    // string early.
    files::writeFileAtomically(file, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void printServe(const std::string& path, const JSON& data) {
    std::cout << JSON{{"serve", {{"method", "GET"}, {"path", path}, {"document", {{"data", data}}}}}}.dump()
              << "\n";
}

QString headlineFor(const std::string& locale, const Page& page) {
    // Any locale but de-DE falls back to English. The table is read as UTF-8 for the ü in the
    // third German headline.
    return QString::fromUtf8(locale == "de-DE" ? page.german : page.english);
}

}  // namespace

int seedScreenshots(const std::string& imageBase, const fs::path& imageFolder) {
    try {
        CoreStore store(paths::appDataFolder() / "vantrel.store");
        // The context, catalog and images are written only after this check, so a run ahead of the
        // app seed leaves none of them behind.
        if (!store.app("1b7e0c2a-5d3f-4c1e-9a8b-000000000002")) {
            std::fprintf(stderr, "app-screens: seed first\n");
            return EXIT_FAILURE;
        }
        const fs::path root = paths::homeFolder() / "Documents" / "Pondrel" / "quill-journal";
        const PlatformContext context{ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.1",
                                      "PREPARE_FOR_SUBMISSION", "version-1"};
        ContextsStore(root).save({context}, context.id());
        const ScreenshotsStore screenshots(MetadataFolder(root), context);

        ScreenshotsCatalog catalog;
        catalog.lastPulledAt = std::chrono::system_clock::now() - std::chrono::hours(2);
        catalog.versionString = context.versionString;
        catalog.versionState = context.appStoreState;
        for (const std::string locale : {"en-US", "de-DE"}) {
            JSON sets = JSON::array();
            for (const auto& device : devices) {
                const std::string setId = "set-" + locale + "-" + device.tag;
                sets.push_back({{"type", "appScreenshotSets"},
                                {"id", setId},
                                {"attributes", {{"screenshotDisplayType", device.displayType}}}});
                JSON shots = JSON::array();
                // Indexing creates the group, and the reference lets the shots below be appended
                // in place.
                auto& entries = catalog.sets[locale][device.displayType];
                for (int index = 0; index < device.shots; ++index) {
                    const Page& page = pages[index];
                    const std::string id =
                        "shot-" + locale + "-" + device.tag + "-" + std::to_string(index + 1);
                    // Multiplied before dividing, in whole numbers: 400 * 2796 / 1290 gives 866
                    // for the iPhone, 400 * 2732 / 2048 gives 533 for the iPad.
                    const QSize thumbnail(thumbnailWidth,
                                          thumbnailWidth * device.pixels.height() / device.pixels.width());
                    const QByteArray jpeg =
                        encoded(drawScreenshot(thumbnail, page, headlineFor(locale, page)), "JPG", 90);
                    const std::string thumbnailName = setId + "_" + id + ".jpg";
                    writeBytes(screenshots.thumbnailsDirectory() / thumbnailName, jpeg);
                    writeBytes(imageFolder / (id + ".jpg"), jpeg);

                    ScreenshotsCatalog::Entry entry;
                    entry.id = id;
                    entry.fileName = locale + "-" + device.tag + "-" + std::to_string(index + 1) + ".png";
                    // A made-up size that differs per shot; it is not derived from the drawn JPEG.
                    entry.fileSize = 700000 + 1000 * index;
                    entry.imageURLTemplate = imageBase + "/shots/" + id + "/{w}x{h}{c}.{f}";
                    entry.width = device.pixels.width();
                    entry.height = device.pixels.height();
                    // Counts from 0 while the ids and file names count from 1: order 0 is
                    // shot-en-US-iphone-1.
                    entry.displayOrder = index;
                    entry.thumbnailFileName = thumbnailName;
                    entry.assetState = "COMPLETE";
                    entries.push_back(entry);
                    // Reads the optional values back from the entry filled just above, so the
                    // server's listing and the local catalog cannot drift apart.
                    shots.push_back({{"type", "appScreenshots"},
                                     {"id", id},
                                     {"attributes",
                                      {{"fileName", *entry.fileName},
                                       {"fileSize", *entry.fileSize},
                                       {"imageAsset",
                                        {{"templateUrl", *entry.imageURLTemplate},
                                         {"width", *entry.width},
                                         {"height", *entry.height}}},
                                       {"assetDeliveryState", {{"state", "COMPLETE"}}}}}});
                }
                printServe("/v1/appScreenshotSets/" + setId + "/appScreenshots", shots);
            }
            printServe("/v1/appStoreVersionLocalizations/version-1-" + locale + "/appScreenshotSets", sets);
        }
        // After the loop, when each thumbnail the catalog names has been written.
        files::writeFileAtomically(screenshots.catalogURL(), catalog.encode());

        // Generated in the design "Calm Gradient", waiting unchosen beside the store's screenshots.
        const Page fresh{"Private by design", "Privat von Anfang an", QColor(0x3f, 0x9b, 0x5f),
                         QColor(0x1d, 0x43, 0x2c)};
        for (const std::string locale : {"en-US", "de-DE"}) {
            // The iphone-69 folder below belongs to the same display type as devices[0]: the edit
            // state's tests find such files in the APP_IPHONE_67 group.
            const QImage image = drawScreenshot(devices[0].pixels, fresh, headlineFor(locale, fresh));
            writeBytes(root / "screenshots" / "generated" / "Calm Gradient" / "iphone-69" / (locale + ".png"),
                       encoded(image, "PNG"));
        }
        std::cout.flush();
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "app-screens: %s\n", error.what());
        return EXIT_FAILURE;
    }
}

}  // namespace vantrel::screens
