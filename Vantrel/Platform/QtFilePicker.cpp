#include "Vantrel/Platform/QtFilePicker.hpp"

#include <QFileDialog>

namespace vantrel::app {

std::optional<QString> QtFilePicker::chooseFile(const QString& title, const QString& nameFilter,
                                                const QString& acceptLabel) {
    QFileDialog dialog(window_, title, {}, nameFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!acceptLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, acceptLabel);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

std::optional<QString> QtFilePicker::chooseFolder(const QString& title, const QString& startDirectory) {
    const QString folder = QFileDialog::getExistingDirectory(window_, title, startDirectory);
    return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
}

}  // namespace vantrel::app
