#include "Vantrel/Canvas/ImageDecoder.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <unistd.h>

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
    // Scaled straight from libheif's pixels: a 48-megapixel photo is not copied whole first.
    const QImage decodedPixels(pixels, width, height, stride, QImage::Format_RGBA8888);
    const QSize bounded = boundedSize(decodedPixels.size(), longSide);
    QImage image = bounded == decodedPixels.size()
                       ? decodedPixels.copy()
                       : decodedPixels.scaled(bounded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setColorSpace(heif.colorSpace());
    return image;
}

bool isVector(const QByteArray& format) {
    return format == "svg" || format == "svgz";
}

// The size a picture of `stored` pixels is read at: a drawing's scaled to its bound, up or down.
QSize readSize(bool vector, QSize stored, int longSide) {
    return vector ? scaledWithin(stored, std::min(ImageDecoder::vectorLongSide, longSide))
                  : boundedSize(stored, longSide);
}

QImage decodeWithQt(const std::filesystem::path& file, int longSide) {
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid() && readSize(isVector(reader.format()), stored, longSide) != stored)
        reader.setScaledSize(readSize(isVector(reader.format()), stored, longSide));
    return reader.read();
}

}  // namespace

QImage ImageDecoder::decode(const std::filesystem::path& file, int longSide) {
    if (!isRegularFile(file))
        return {};
    const int side = std::clamp(longSide, 1, maxLongSide);
    return inSRGB(isHEIF(file) ? decodeHEIF(file, side) : decodeWithQt(file, side));
}

std::string ImageDecoder::whyUnreadable(const std::filesystem::path& file) {
    const std::string picture = "The picture \u201C" + file.filename().string() + "\u201D";
    if (!isRegularFile(file))
        return picture + " is not a regular file.";
    if (::access(file.c_str(), R_OK) != 0)
        return picture + " cannot be read: " + std::strerror(errno) + ".";
    if (!size(file))
        return picture + " is not in a format this program reads.";
    return picture + " could not be decoded: it may be damaged, or too large for the memory left.";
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

std::optional<QSize> ImageDecoder::decodedSize(const std::filesystem::path& file, int longSide) {
    const auto stored = size(file);
    if (!stored)
        return std::nullopt;
    const bool vector =
        !isHEIF(file) && isVector(QImageReader::imageFormat(QString::fromStdString(file.string())));
    return readSize(vector, *stored, std::clamp(longSide, 1, maxLongSide));
}

}  // namespace vantrel::app
