#include "Vantrel/Canvas/ImageDecoder.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <unistd.h>

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "Core/Foundation/Gzip.hpp"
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

constexpr qint64 kMaxVectorBytes = 32LL * 1024 * 1024;

// A data: address holding a picture that is no drawing itself (whose own <image>s Qt would open).
bool isPlainDataPicture(QStringView href) {
    const QString address = href.trimmed().toString();
    if (!address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return false;
    const qsizetype comma = address.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    const QString header = address.mid(5, comma - 5);
    const QByteArray payload = address.mid(comma + 1).toLatin1();
    QByteArray data = header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)
                          ? QByteArray::fromBase64(payload)
                          : QByteArray::fromPercentEncoding(payload);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    return !format.isEmpty() && !isVector(format);
}

bool namesOnlyData(const QXmlStreamAttributes& attributes) {
    return std::all_of(attributes.begin(), attributes.end(), [](const QXmlStreamAttribute& attribute) {
        return attribute.name() != QLatin1String("href") || isPlainDataPicture(attribute.value());
    });
}

// The drawing with every <image> that names anything but a data: picture left out, and no document
// type (whose entities could name files): Qt's SVG reader opens whatever file an <image> names, a pipe
// or a device included. Empty when the drawing is not well-formed.
QByteArray withoutOutsideImages(const QByteArray& svg) {
    QXmlStreamReader reader(svg);
    QByteArray kept;
    QXmlStreamWriter writer(&kept);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.hasError())
            return {};
        if (reader.tokenType() == QXmlStreamReader::DTD ||
            reader.tokenType() == QXmlStreamReader::EntityReference)
            continue;
        if (reader.isStartElement() && reader.name() == QLatin1String("image") &&
            !namesOnlyData(reader.attributes())) {
            reader.skipCurrentElement();
            continue;
        }
        writer.writeCurrentToken(reader);
    }
    return kept;
}

// The bytes of a drawing file, unpacked when it is compressed, bounded; empty when too large.
QByteArray drawingBytes(const std::filesystem::path& file, const QByteArray& format) {
    QFile opened(QString::fromStdString(file.string()));
    if (!opened.open(QIODevice::ReadOnly) || opened.size() > kMaxVectorBytes)
        return {};
    const QByteArray bytes = opened.readAll();
    if (format != "svgz")
        return bytes;
    try {
        const auto plain = gunzip(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                  {static_cast<std::size_t>(kMaxVectorBytes), 100, 1024 * 1024});
        return QByteArray(plain.data(), static_cast<qsizetype>(plain.size()));
    } catch (const GzipError&) {
        return {};
    }
}

// A reader of the picture file. A drawing is read from its own bytes, its outside pictures left out,
// so nothing it names is ever opened.
class PictureReader {
public:
    explicit PictureReader(const std::filesystem::path& file)
        : fileReader_(QString::fromStdString(file.string())) {
        vector_ = isVector(fileReader_.format());
        if (!vector_)
            return;
        drawing_ = withoutOutsideImages(drawingBytes(file, fileReader_.format()));
        buffer_.setBuffer(&drawing_);
        buffer_.open(QIODevice::ReadOnly);
        drawingReader_.setDevice(&buffer_);
        drawingReader_.setFormat("svg");
    }
    PictureReader(const PictureReader&) = delete;
    PictureReader& operator=(const PictureReader&) = delete;

    QImageReader& reader() { return vector_ ? drawingReader_ : fileReader_; }
    bool isDrawing() const { return vector_; }

private:
    QImageReader fileReader_;
    bool vector_ = false;
    QByteArray drawing_;
    QBuffer buffer_;
    QImageReader drawingReader_;
};

// The size a picture of `stored` pixels is read at: a drawing's scaled to its bound, up or down.
QSize readSize(bool vector, QSize stored, int longSide) {
    return vector ? scaledWithin(stored, std::min(ImageDecoder::vectorLongSide, longSide))
                  : boundedSize(stored, longSide);
}

QImage decodeWithQt(const std::filesystem::path& file, int longSide) {
    PictureReader picture(file);
    QImageReader& reader = picture.reader();
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid() && readSize(picture.isDrawing(), stored, longSide) != stored)
        reader.setScaledSize(readSize(picture.isDrawing(), stored, longSide));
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
    PictureReader picture(file);
    QImageReader& reader = picture.reader();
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
    const bool vector = !isHEIF(file) && PictureReader(file).isDrawing();
    return readSize(vector, *stored, std::clamp(longSide, 1, maxLongSide));
}

}  // namespace vantrel::app
