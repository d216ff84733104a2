// Vantrel/Design/Symbols.hpp
//
// Symbols by name. The screens name symbols with the design's own names ("info.circle",
// "xmark.circle.fill"); each name maps to an SVG icon of the Lucide set (ISC licence, see
// Symbols/LICENSE), shipped in the program's resources under ":/symbols/". A symbol is drawn as a
// single-colour silhouette in the colour the caller gives; the set has no filled variants, so a
// ".fill" name draws its outline. An unknown name draws nothing.
//
// Drawing rasterises a symbol once per size and colour and puts the image on whole pixels, so small
// symbols stay sharp. symbolIcon wraps a symbol as a QIcon for actions, tool buttons, menus and the
// tray, coloured from the application's palette (the disabled text colour when disabled, the
// highlighted text colour when selected).
//
// Thread-safety: main thread only (keeps a cache of parsed and rasterised icons).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace vantrel::app {

// Every symbol name that has an icon, in table order.
std::vector<std::string_view> knownSymbols();
// The icon file of a symbol name: the file name without ".svg", or none.
std::optional<QString> symbolIconName(std::string_view name);
// The resource path of the symbol's SVG file, or none when the name is unknown.
std::optional<QString> symbolFile(std::string_view name);

// Draws the symbol centred in `box`, as large as fits, keeping its aspect ratio, in `color`.
void paintSymbol(QPainter& painter, const QRectF& box, std::string_view name, const QColor& color);
// The same into a fresh transparent image of `size` device pixels.
QImage renderSymbol(std::string_view name, QSize size, const QColor& color);

// The symbol as an icon; a null icon for an unknown name.
QIcon symbolIcon(const QString& name);

}  // namespace vantrel::app
