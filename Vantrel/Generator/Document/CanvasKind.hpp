// Vantrel/Generator/Document/CanvasKind.hpp
//
// The four device kinds a design is drawn for, with the pixel size of their images (the canvas's
// coordinate space: one unit is one exported pixel, y downwards), their labels, symbols and the folder
// names an export uses. Only the Mac is landscape. The 13-inch iPad's folder keeps the 12.9-inch name.
//
// Thread-safety: constant tables.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include <QSize>

#include "Core/Foundation/JSON.hpp"

namespace vantrel::app {

enum class CanvasKind { iPhone69, iPadPro13, iPadPro11, macOSWindow };

std::array<CanvasKind, 4> allCanvasKinds();
std::string_view rawValue(CanvasKind kind);
std::optional<CanvasKind> canvasKindFromRaw(std::string_view raw);
// "iPhone 6.9″" (U+2033), "iPad Pro 13″", "iPad Pro 11″", "Mac".
std::string_view displayName(CanvasKind kind);
QSize pixelSize(CanvasKind kind);
std::string_view systemImage(CanvasKind kind);
std::string_view fileSlug(CanvasKind kind);
bool isIPad(CanvasKind kind);

// Throws JSONDecodeError for any other text.
CanvasKind readCanvasKind(const JSONReader& reader);

}  // namespace vantrel::app
