// Vantrel/Design/Symbols.hpp
//
// Symbols by name. The screens name symbols with the design's own names ("info.circle",
// "xmark.circle.fill"); each name maps to a symbolic icon of the freely licensed Adwaita icon theme,
// installed from Debian (adwaita-icon-theme), found under the XDG data folders. A symbol is drawn as a
// single-colour silhouette in the colour the caller gives. An unknown name, or a theme file that is
// missing, draws nothing.
//
// Thread-safety: main thread only (keeps a cache of parsed icons).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace vantrel::app {

// Every symbol name that has an icon, in table order.
std::vector<std::string_view> knownSymbols();
// The icon file of a symbol name: its path relative to the theme's scalable folder, or none.
std::optional<QString> symbolIconName(std::string_view name);
// The absolute path of the symbol's SVG file, or none when the name is unknown or the file is absent.
std::optional<QString> symbolFile(std::string_view name);

// Draws the symbol centred in `box`, as large as fits, keeping its aspect ratio, in `color`.
void paintSymbol(QPainter& painter, const QRectF& box, std::string_view name, const QColor& color);
// The same into a fresh transparent image of `size` device pixels.
QImage renderSymbol(std::string_view name, QSize size, const QColor& color);

}  // namespace vantrel::app
