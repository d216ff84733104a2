// Runs the desktop application's tests inside one QApplication on the offscreen platform, with a fixed
// font so that text metrics do not depend on the machine, and with user settings in a temporary folder.
#include <cstdlib>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    // Test discovery runs this program outside CTest's environment too.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);

    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VantrelTests"));
    QApplication::setApplicationName(QStringLiteral("test_Vantrel"));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));

    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid()) {
        return EXIT_FAILURE;
    }
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    return RUN_ALL_TESTS();
}
