/*
 * Appends "resources" to the program's folder, which the overload without arguments takes from Qt.
 */
#include "Vantrel/Foundation/ProgramResources.hpp"

#include <QCoreApplication>

namespace vantrel::app {

std::filesystem::path programResourcesFolder(const std::filesystem::path& programFolder) {
    return programFolder / "resources";
}

std::filesystem::path programResourcesFolder() {
    // applicationDirPath() needs the application object.
    if (!QCoreApplication::instance())
        return {};
    return programResourcesFolder(QCoreApplication::applicationDirPath().toStdString());
}

}  // namespace vantrel::app
