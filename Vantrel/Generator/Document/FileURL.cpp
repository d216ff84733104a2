#include "Vantrel/Generator/Document/FileURL.hpp"

#include <QUrl>

namespace vantrel::app {

std::string fileURLString(const FileURL& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()))
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

FileURL readFileURL(const JSONReader& reader) {
    const QUrl url(QString::fromStdString(reader.string()), QUrl::StrictMode);
    // Strict parsing rejects malformed text, and the second test rejects valid URLs of other
    // schemes, whose local path would be empty.
    if (!url.isValid() || !url.isLocalFile())
        reader.fail("data corrupted: not a file URL");
    return url.toLocalFile().toStdString();
}

std::optional<FileURL> readOptionalFileURL(const JSONReader& object, std::string_view key) {
    const auto member = object.optional(key);
    if (!member)
        return std::nullopt;
    return readFileURL(*member);
}

void putFileURL(JSON& object, const char* key, const std::optional<FileURL>& url) {
    if (url)
        object[key] = fileURLString(*url);
}

}  // namespace vantrel::app
