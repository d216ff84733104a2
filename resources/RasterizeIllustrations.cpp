// rasterize-illustrations <art folder> <output folder>: draws every <category>/<name>.svg of the art
// folder as <output folder>/<category>/<name>.png, 1200 pixels on its long side, on a transparent
// ground. Exits 1 naming the first file it cannot read or write.
#include <cstdio>
#include <filesystem>

#include <QColorSpace>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

constexpr int kLongSide = 1200;

// Returns false for an SVG that does not parse or a PNG that cannot be saved; main then names the
// file and stops.
bool rasterize(const std::filesystem::path& art, const std::filesystem::path& output) {
    QSvgRenderer svg(QString::fromStdString(art.string()));
    if (!svg.isValid())
        return false;
    // The default size grows or shrinks to fit the square with its shape kept: 300 × 200 becomes
    // 1200 × 800, and 200 × 300 becomes 800 × 1200.
    const QSize size = svg.defaultSize().scaled(kLongSide, kLongSide, Qt::KeepAspectRatio);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialized pixels, so they are cleared before the drawing is laid over
    // them.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is tagged and saved.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        svg.render(&painter);
    }
    image.setColorSpace(QColorSpace::SRgb);
    std::error_code error;
    // A failure here is left to the save below, which cannot write into a missing folder and so
    // returns false.
    std::filesystem::create_directories(output.parent_path(), error);
    return image.save(QString::fromStdString(output.string()), "png");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rasterize-illustrations <art folder> <output folder>\n");
        return 2;
    }
    const std::filesystem::path art = argv[1];
    const std::filesystem::path output = argv[2];
    std::error_code error;
    for (const auto& category : std::filesystem::directory_iterator(art, error)) {
        if (!category.is_directory())
            continue;
        for (const auto& file : std::filesystem::directory_iterator(category.path(), error)) {
            if (file.path().extension() != ".svg")
                continue;
            // For example, <art>/intro/first.svg is drawn to <output>/intro/first.png.
            auto target = output / category.path().filename() / file.path().filename();
            target.replace_extension(".png");
            if (!rasterize(file.path(), target)) {
                std::fprintf(stderr, "rasterize-illustrations: cannot draw %s\n", file.path().c_str());
                return 1;
            }
        }
    }
    return error ? 1 : 0;
}
