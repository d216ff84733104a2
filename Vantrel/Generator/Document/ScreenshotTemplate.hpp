// Vantrel/Generator/Document/ScreenshotTemplate.hpp
//
// The built-in design templates and their builder. The iPhone and iPad kinds offer "heroTop" and the
// six modern and scene templates; the Mac offers "macHero", "macSide" and "macShowcase". makeCanvas
// builds a complete design for a kind from a template id (any other id: the fallback layout), a theme
// id (through ScreenshotTheme::named) and a headline, every layer with a fresh id. The layout follows
// the id alone, so a Mac template on an iPhone canvas is laid out in the iPhone's pixels. The modern
// and scene templates bring their own gradient and colours and use their own headline when the given
// one is empty.
//
// The scene templates' pictures are "<resources>/Illustrations/threed/<name>.png"; a missing file
// leaves the image layer without a picture.
//
// Thread-safety: pure functions; the default resources folder needs the application object.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vantrel/Foundation/ProgramResources.hpp"
#include "Vantrel/Generator/Document/CanvasState.hpp"
#include "Vantrel/Generator/Document/FileURL.hpp"

namespace vantrel::app {

struct ScreenshotTemplate {
    std::string id;
    std::string name;
    std::string tagline;

    static std::vector<ScreenshotTemplate> templates(CanvasKind kind);
    static std::string defaultId(CanvasKind kind);
    static CanvasState makeCanvas(CanvasKind kind, std::string_view templateId, std::string_view themeId,
                                  const std::string& headline,
                                  const std::filesystem::path& resources = programResourcesFolder());
    static std::optional<FileURL> illustrationURL(
        std::string_view name, const std::filesystem::path& resources = programResourcesFolder());

    friend bool operator==(const ScreenshotTemplate&, const ScreenshotTemplate&) = default;
};

}  // namespace vantrel::app
