/*
 * Runs Qt's standard file and folder dialogs with window_ as their parent; Qt answers a cancelled
 * dialog with an empty string, which both methods turn into nullopt.
 */
#include "Shell/Views/QtFilePicker.hpp"

#include <QFileDialog>

namespace vantrel::app {

std::optional<QString> QtFilePicker::chooseFile(const QString& title, const QString& nameFilter) {
    const QString file = QFileDialog::getOpenFileName(window_, title, {}, nameFilter);
    return file.isEmpty() ? std::nullopt : std::optional<QString>(file);
}

std::optional<QString> QtFilePicker::chooseFolder(const QString& title) {
    const QString folder = QFileDialog::getExistingDirectory(window_, title);
    return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
}

}  // namespace vantrel::app
