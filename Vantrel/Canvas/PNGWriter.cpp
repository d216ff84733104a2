/*
 * Writes a QImage through QImageWriter into a byte array in memory and returns the bytes as a
 * std::string.
 */
#include "Vantrel/Canvas/PNGWriter.hpp"

#include <stdexcept>

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>

namespace vantrel::app {

std::string PNGWriter::encode(QImage image) {
    if (image.isNull())
        throw std::runtime_error("There is no image to encode.");
    // This tags the pixels without converting them; the image came by value, so the caller's keeps
    // its own tag.
    image.setColorSpace(QColorSpace::SRgb);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw std::runtime_error("The image could not be encoded as PNG: " +
                                 writer.errorString().toStdString());
    return bytes.toStdString();
}

}  // namespace vantrel::app
