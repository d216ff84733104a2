// Runs the renderer's tests inside one QGuiApplication on the offscreen platform, drawing with the fonts
// the build laid in the program's resources and the fallback scripts' fonts, as the program does at
// start-up.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGuiApplication>

#include "Vantrel/Canvas/CanvasFonts.hpp"
#include "tests/Vantrel/Canvas/CanvasTesting.hpp"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // discovery runs outside CTest's environment too
    QGuiApplication application(argc, argv);
    for (const auto& entry :
         std::filesystem::directory_iterator(vantrel::app::testing::resourcesFolder() / "Fonts")) {
        const auto extension = entry.path().extension();
        if (extension == ".ttf" || extension == ".otf")
            QFontDatabase::addApplicationFont(QString::fromStdString(entry.path().string()));
    }
    vantrel::app::CanvasFonts::installFallbacks();
    return RUN_ALL_TESTS();
}
