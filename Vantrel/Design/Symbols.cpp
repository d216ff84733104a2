#include "Design/Symbols.hpp"

#include <map>
#include <memory>
#include <string>
#include <utility>

#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>

namespace vantrel::app {

namespace {

struct SymbolEntry {
    std::string_view name;
    const char* icon;  // relative to icons/Adwaita/scalable, without ".svg"
};

constexpr SymbolEntry symbolTable[] = {
    {"info.circle", "actions/help-about-symbolic"},
    {"exclamationmark.triangle.fill", "status/dialog-warning-symbolic"},
    {"xmark.octagon.fill", "status/dialog-error-symbolic"},
    {"checkmark.circle.fill", "emblems/emblem-default-symbolic"},
    {"xmark.circle.fill", "actions/edit-delete-symbolic"},
    {"sun.max.fill", "status/weather-clear-symbolic"},
    {"moon.fill", "status/weather-clear-night-symbolic"},
};

const QString themeFolder = QStringLiteral("icons/Adwaita/scalable/");

QSvgRenderer* rendererFor(std::string_view name) {
    static std::map<std::string, std::unique_ptr<QSvgRenderer>, std::less<>> cache;
    if (auto found = cache.find(name); found != cache.end()) {
        return found->second.get();
    }
    std::unique_ptr<QSvgRenderer> renderer;
    if (const auto file = symbolFile(name)) {
        renderer = std::make_unique<QSvgRenderer>(*file);
        if (!renderer->isValid()) {
            renderer.reset();
        }
    }
    return cache.emplace(std::string(name), std::move(renderer)).first->second.get();
}

}  // namespace

std::vector<std::string_view> knownSymbols() {
    std::vector<std::string_view> names;
    for (const auto& entry : symbolTable) {
        names.push_back(entry.name);
    }
    return names;
}

std::optional<QString> symbolIconName(std::string_view name) {
    for (const auto& entry : symbolTable) {
        if (entry.name == name) {
            return QString::fromLatin1(entry.icon);
        }
    }
    return std::nullopt;
}

std::optional<QString> symbolFile(std::string_view name) {
    const auto icon = symbolIconName(name);
    if (!icon) {
        return std::nullopt;
    }
    const QString relative = themeFolder + *icon + QStringLiteral(".svg");
    QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative);
    if (path.isEmpty() && QFileInfo::exists(QStringLiteral("/usr/share/") + relative)) {
        path = QStringLiteral("/usr/share/") + relative;
    }
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

QImage renderSymbol(std::string_view name, QSize size, const QColor& color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer* renderer = rendererFor(name);
    if (renderer == nullptr || size.isEmpty()) {
        return image;
    }
    QPainter painter(&image);
    QSizeF drawn = QSizeF(renderer->defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
    const QRectF target((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2,
                        drawn.width(), drawn.height());
    renderer->render(&painter, target);
    // The theme's own colours give way to the caller's; the icon's coverage stays.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

void paintSymbol(QPainter& painter, const QRectF& box, std::string_view name, const QColor& color) {
    if (box.isEmpty()) {
        return;
    }
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (box.size() * ratio).toSize();
    QImage image = renderSymbol(name, pixels, color);
    image.setDevicePixelRatio(ratio);
    painter.drawImage(box.topLeft(), image);
}

}  // namespace vantrel::app
