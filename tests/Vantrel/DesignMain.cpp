// Runs the design library's tests inside one QApplication on the offscreen platform, in the
// application's style, with a fixed font so that text metrics do not depend on the machine, and with
// user settings in a temporary folder.
#include <cstdlib>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "Vantrel/Design/DesignStyle.hpp"

int main(int argc, char** argv) {
    // Test discovery runs this program outside CTest's environment too.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);

    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VantrelTests"));
    QApplication::setApplicationName(QStringLiteral("test_Vantrel"));
    // 9.75 points are 13 pixels on the offscreen platform's 96 dpi: the design's body size.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9.75);
    QApplication::setFont(font);
    QApplication::setStyle(new vantrel::app::DesignStyle);

    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid()) {
        return EXIT_FAILURE;
    }
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    return RUN_ALL_TESTS();
}
