// Vantrel/Platform/QtFilePicker.hpp
//
// The file dialogs of the desktop, as children of a window (window-modal).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include "Vantrel/Foundation/FilePicker.hpp"

namespace vantrel::app {

// An empty acceptLabel keeps the dialog's own button text in each method.
class QtFilePicker final : public FilePicker {
public:
    explicit QtFilePicker(QWidget* window) : window_(window) {}
    // None when the user cancels.
    std::optional<QString> chooseFile(const QString& title, const QString& nameFilter,
                                      const QString& acceptLabel = {},
                                      const QString& startDirectory = {}) override;
    // An empty list means the user cancelled.
    QStringList chooseFiles(const QString& title, const QString& nameFilter,
                            const QString& acceptLabel = {}) override;
    std::optional<QString> chooseFolder(const QString& title, const QString& startDirectory,
                                        const QString& acceptLabel = {}) override;
    // The returned path may name a file that does not exist yet.
    std::optional<QString> chooseSaveFile(const QString& title, const QString& nameFilter,
                                          const QString& acceptLabel, const QString& startPath,
                                          const QString& defaultSuffix) override;

private:
    // Becomes null by itself when the window is destroyed, so a later dialog opens without a
    // parent instead of using a dangling pointer.
    QPointer<QWidget> window_;
};

}  // namespace vantrel::app
