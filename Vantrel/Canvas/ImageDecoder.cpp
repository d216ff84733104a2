#include "Vantrel/Canvas/ImageDecoder.hpp"

#include <algorithm>
#include <memory>

#include <QColorSpace>
#include <QImageReader>

#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/SharedLibrary.hpp"
#include "Vantrel/Canvas/HEIFLibrary.hpp"

namespace vantrel::app {

namespace {

// A pipe or a device would block the reader for good; only regular files (or links to them) are read.
bool isRegularFile(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

bool isHEIF(const std::filesystem::path& file) {
    const QString extension = QString::fromStdString(file.extension().string()).toLower();
    return extension == QLatin1String(".heic") || extension == QLatin1String(".heif");
}

// Scaled to fit `longSide` square, each side kept at least one pixel: a 1 × 5000 strip scales its short
// side to a fraction, which a plain scaling rounds to nothing and the reader then fails on.
QSize scaledWithin(QSize size, int longSide) {
    const QSize scaled = size.scaled(longSide, longSide, Qt::KeepAspectRatio);
    return {std::max(scaled.width(), 1), std::max(scaled.height(), 1)};
}

QSize boundedSize(QSize size, int longSide) {
    if (size.width() <= longSide && size.height() <= longSide)
        return size;
    return scaledWithin(size, longSide);
}

QImage inSRGB(QImage image) {
    if (image.isNull())
        return image;
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace::SRgb)
        image.convertToColorSpace(QColorSpace::SRgb);
    image.setColorSpace(QColorSpace::SRgb);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// libheif, or none when it cannot be loaded: a HEIC picture then reads as an unreadable one.
const HEIFLibrary* heifLibrary() {
    try {
        return &HEIFLibrary::get();
    } catch (const SharedLibraryError& missing) {
        Logger(std::string(kLogSubsystem), "Images").error(missing.what());
        return nullptr;
    }
}

struct HEIFFile {
    const HEIFLibrary* heif = heifLibrary();
    heif_context* context = heif ? heif->context_alloc() : nullptr;
    heif_image_handle* handle = nullptr;

    explicit HEIFFile(const std::filesystem::path& file) {
        if (!context || heif->context_read_from_file(context, file.c_str(), nullptr).code != heif_error_Ok)
            return;
        if (heif->context_get_primary_image_handle(context, &handle).code != heif_error_Ok)
            handle = nullptr;
    }
    ~HEIFFile() {
        if (handle)
            heif->image_handle_release(handle);
        if (context)
            heif->context_free(context);
    }
    HEIFFile(const HEIFFile&) = delete;
    HEIFFile& operator=(const HEIFFile&) = delete;

    QColorSpace colorSpace() const {
        if (heif->image_handle_get_color_profile_type(handle) == heif_color_profile_type_not_present)
            return QColorSpace::SRgb;
        const std::size_t bytes = heif->image_handle_get_raw_color_profile_size(handle);
        QByteArray profile(static_cast<qsizetype>(bytes), Qt::Uninitialized);
        if (bytes == 0 ||
            heif->image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
            return QColorSpace::SRgb;
        const QColorSpace space = QColorSpace::fromIccProfile(profile);
        return space.isValid() ? space : QColorSpace(QColorSpace::SRgb);
    }
};

QImage decodeHEIF(const std::filesystem::path& file, int longSide) {
    HEIFFile heif(file);
    if (!heif.handle)
        return {};
    const HEIFLibrary& library = *heif.heif;
    heif_image* decoded = nullptr;
    if (library
            .decode_image(heif.handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
            .code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, decltype(library.image_release)> owned(decoded, library.image_release);
    int stride = 0;
    const uint8_t* pixels = library.image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int width = library.image_get_width(decoded, heif_channel_interleaved);
    const int height = library.image_get_height(decoded, heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0)
        return {};
    QImage image = QImage(pixels, width, height, stride, QImage::Format_RGBA8888).copy();
    image.setColorSpace(heif.colorSpace());
    const QSize bounded = boundedSize(image.size(), longSide);
    if (bounded != image.size())
        image = image.scaled(bounded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage decodeWithQt(const std::filesystem::path& file, int longSide) {
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const bool vector = reader.format() == "svg" || reader.format() == "svgz";
    const int vectorSide = std::min(ImageDecoder::vectorLongSide, longSide);
    if (vector && stored.isValid())
        reader.setScaledSize(scaledWithin(stored, vectorSide));
    else if (stored.isValid() && boundedSize(stored, longSide) != stored)
        reader.setScaledSize(boundedSize(stored, longSide));
    return reader.read();
}

}  // namespace

QImage ImageDecoder::decode(const std::filesystem::path& file, int longSide) {
    if (!isRegularFile(file))
        return {};
    const int side = std::clamp(longSide, 1, maxLongSide);
    return inSRGB(isHEIF(file) ? decodeHEIF(file, side) : decodeWithQt(file, side));
}

std::optional<QSize> ImageDecoder::size(const std::filesystem::path& file) {
    if (!isRegularFile(file))
        return std::nullopt;
    if (isHEIF(file)) {
        HEIFFile heif(file);
        if (!heif.handle)
            return std::nullopt;
        return QSize(heif.heif->image_handle_get_width(heif.handle),
                     heif.heif->image_handle_get_height(heif.handle));
    }
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setAutoTransform(true);
    QSize stored = reader.size();
    if (!stored.isValid())
        return std::nullopt;
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        stored.transpose();
    return stored;
}

}  // namespace vantrel::app
