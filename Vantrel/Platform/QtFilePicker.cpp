/*
 * Runs the desktop's file dialogs and returns the picked paths. Each method builds a dialog on the
 * stack, sets its file mode and runs it modally. The single-path methods finish in chosen(), while
 * chooseFiles() repeats those steps itself because it returns the whole selection.
 */
#include "Vantrel/Platform/QtFilePicker.hpp"

#include <QFileDialog>

namespace vantrel::app {

namespace {

// Runs a dialog whose file mode is already set and reduces its selection to the first path. The
// accept mode defaults to opening; only saving passes another one.
std::optional<QString> chosen(QFileDialog& dialog, const QString& acceptLabel,
                              QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen) {
    dialog.setAcceptMode(mode);
    if (!acceptLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, acceptLabel);
    // An accepted dialog with an empty selection counts as cancelled, which also keeps front()
    // below from reading an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

}  // namespace

std::optional<QString> QtFilePicker::chooseFile(const QString& title, const QString& nameFilter,
                                                const QString& acceptLabel, const QString& startDirectory) {
    QFileDialog dialog(window_, title, startDirectory, nameFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosen(dialog, acceptLabel);
}

QStringList QtFilePicker::chooseFiles(const QString& title, const QString& nameFilter,
                                      const QString& acceptLabel) {
    QFileDialog dialog(window_, title, QString(), nameFilter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!acceptLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, acceptLabel);
    // Cancelling gives an empty list, as there is no optional here to tell it apart.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

std::optional<QString> QtFilePicker::chooseFolder(const QString& title, const QString& startDirectory,
                                                  const QString& acceptLabel) {
    QFileDialog dialog(window_, title, startDirectory);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return chosen(dialog, acceptLabel);
}

std::optional<QString> QtFilePicker::chooseSaveFile(const QString& title, const QString& nameFilter,
                                                    const QString& acceptLabel, const QString& startPath,
                                                    const QString& defaultSuffix) {
    QFileDialog dialog(window_, title, startPath, nameFilter);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added only to a name entered without a suffix: with "txt", "notes" becomes "notes.txt".
    dialog.setDefaultSuffix(defaultSuffix);
    return chosen(dialog, acceptLabel, QFileDialog::AcceptSave);
}

}  // namespace vantrel::app
