// Vantrel/Screenshots/LightboxItem.hpp
//
// What the screenshot lightbox shows: an image's address (a local file, or a remote http(s) URL) and
// an optional caption. Hosts tell items apart by `id()`, the address alone; two items with one
// address and different captions share an id but are not equal.
//
// Thread-safety: a plain value.
#pragma once

#include <optional>

#include <QString>
#include <QUrl>

namespace vantrel::app {

struct LightboxItem {
    QUrl url;
    std::optional<QString> caption;

    static LightboxItem forFile(const QString& path, std::optional<QString> caption = std::nullopt) {
        return {QUrl::fromLocalFile(path), std::move(caption)};
    }
    QString id() const { return url.toString(QUrl::FullyEncoded); }
    bool isLocalFile() const { return url.isLocalFile(); }
    // The caption line shows only for a caption with text.
    bool showsCaption() const { return caption && !caption->isEmpty(); }

    friend bool operator==(const LightboxItem&, const LightboxItem&) = default;
};

}  // namespace vantrel::app
