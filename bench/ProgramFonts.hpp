// bench/ProgramFonts.hpp
//
// The fonts the generator's benchmarks draw with: every font file the build laid in the program's
// resources, then the fallback scripts' system fonts, as the program registers them at its start.
#pragma once

#include <filesystem>

#include <QFontDatabase>
#include <QString>

#include "Vantrel/Canvas/CanvasFonts.hpp"

namespace vantrel::app {

inline void addProgramFonts(const std::filesystem::path& resources) {
    for (const auto& entry : std::filesystem::directory_iterator(resources / "Fonts")) {
        const auto extension = entry.path().extension();
        if (extension == ".ttf" || extension == ".otf")
            QFontDatabase::addApplicationFont(QString::fromStdString(entry.path().string()));
    }
    CanvasFonts::installFallbacks();
}

}  // namespace vantrel::app
