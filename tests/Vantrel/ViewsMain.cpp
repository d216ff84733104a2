// Runs the widget tests inside one QApplication on the offscreen platform, with a fixed font and user
// settings in a temporary folder.
#include <cstdlib>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QSettings>
#include <QTemporaryDir>

#include "Vantrel/Design/DesignStyle.hpp"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // discovery runs outside CTest's environment too
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    QApplication::setStyle(new vantrel::app::DesignStyle);
    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid())
        return EXIT_FAILURE;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    return RUN_ALL_TESTS();
}
