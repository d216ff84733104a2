/*
 * Loads a font file through QFontDatabase and turns Qt's negative failure id into an error text;
 * nullopt means success.
 */
#include "Vantrel/Shell/Views/QtFontRegistrar.hpp"

#include <QFontDatabase>

namespace vantrel::app {

std::optional<std::string> QtFontRegistrar::registerFont(const std::filesystem::path& file) {
    if (QFontDatabase::addApplicationFont(QString::fromStdString(file.string())) < 0)
        return std::string("unknown");
    return std::nullopt;
}

}  // namespace vantrel::app
