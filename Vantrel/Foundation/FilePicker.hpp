// Vantrel/Foundation/FilePicker.hpp
//
// The seam of the file dialogs: choose one existing file (with name filters such as "Keys (*.p8)"),
// several (empty when cancelled), one
// folder, or where to save a file (proposing `startPath`, a folder and a file name; `defaultSuffix` is
// added to a name typed without one). The dialogs start in `startDirectory` when it is given. None when
// the user cancels. The accept label, when given, names the confirm button. QtFilePicker (Platform) is
// the real one.
//
// Thread-safety: GUI thread only; the calls wait for the user.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace vantrel::app {

class FilePicker {
public:
    virtual ~FilePicker() = default;
    virtual std::optional<QString> chooseFile(const QString& title, const QString& nameFilter,
                                              const QString& acceptLabel = {},
                                              const QString& startDirectory = {}) = 0;
    virtual QStringList chooseFiles(const QString& title, const QString& nameFilter,
                                    const QString& acceptLabel = {}) = 0;
    virtual std::optional<QString> chooseFolder(const QString& title, const QString& startDirectory,
                                                const QString& acceptLabel = {}) = 0;
    virtual std::optional<QString> chooseSaveFile(const QString& title, const QString& nameFilter,
                                                  const QString& acceptLabel, const QString& startPath,
                                                  const QString& defaultSuffix) = 0;
};

}  // namespace vantrel::app
