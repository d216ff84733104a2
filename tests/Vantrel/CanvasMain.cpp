// Runs the renderer's tests inside one QGuiApplication on the offscreen platform, drawing with the fonts
// the build laid in the program's resources (VANTREL_RESOURCES_DIR) and the fallback scripts' fonts, as
// the program does at start-up.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGuiApplication>

#include "Vantrel/Canvas/CanvasFonts.hpp"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication application(argc, argv);
    const char* resources = std::getenv("VANTREL_RESOURCES_DIR");
    if (!resources)
        return EXIT_FAILURE;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(resources) / "Fonts")) {
        const auto extension = entry.path().extension();
        if (extension == ".ttf" || extension == ".otf")
            QFontDatabase::addApplicationFont(QString::fromStdString(entry.path().string()));
    }
    vantrel::app::CanvasFonts::installFallbacks();
    return RUN_ALL_TESTS();
}
