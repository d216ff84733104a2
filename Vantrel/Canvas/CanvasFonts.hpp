// Vantrel/Canvas/CanvasFonts.hpp
//
// The fonts a design draws with. Every family draws a font the program ships, never the desktop's, so
// an image is the same on every machine: the four system families draw stand-ins (SF Pro: Inter, SF Pro
// Rounded: Nunito, New York: Source Serif 4, Monospaced: JetBrains Mono); the others their own family.
// Weights are 100…900, lightest first. Sizes are canvas pixels on the 72-dpi layout device, where a
// point is a pixel; hinting is off so a layout is the same at every scale.
//
// installFallbacks registers the fallback scripts' fonts from their system files (Noto Sans CJK,
// Arabic, Hebrew, Devanagari and Thai, then Noto Color Emoji) and makes every family fall back to Inter (the
// serif families to Source Serif 4) and then to those, in that order, so a glyph a family lacks never comes
// from the desktop's fonts and never draws as a box.
//
// Thread-safety: installFallbacks once, before the first render (with the shipped fonts'
// registration); the rest on any thread.
#pragma once

#include <filesystem>
#include <vector>

#include <QFont>
#include <QPaintDevice>
#include <QString>

#include "Vantrel/Generator/Document/TextFontFamily.hpp"
#include "Vantrel/Generator/Document/TextFontWeight.hpp"
#include "Vantrel/Generator/Document/TextSpec.hpp"

namespace vantrel::app {

struct CanvasFonts {
    static QString familyName(TextFontFamily family);
    static QFont font(TextFontFamily family, double pixelSize, TextFontWeight weight);
    static QFont font(const TextSpec& spec);
    // A device of 72 dots per inch for text layouts.
    static QPaintDevice* layoutDevice();

    static std::vector<std::filesystem::path> fallbackFontFiles();
    static QStringList fallbackFamilies(TextFontFamily family);
    static void installFallbacks();
};

}  // namespace vantrel::app
