// tests/support/RecordingFilePicker.hpp
//
// A FilePicker that records what it was asked (the start path of a save in `startDirectory`) and
// answers with the file or folder the test set (none: as if the user cancelled). Header-only, for the
// application's tests.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>
#include <vector>

#include "Vantrel/Foundation/FilePicker.hpp"

namespace vantrel::testing {

class RecordingFilePicker final : public app::FilePicker {
public:
    struct Request {
        QString title;
        QString nameFilter;
        QString acceptLabel;
        QString startDirectory;
        QString defaultSuffix;
        bool saving = false;
    };

    std::optional<QString> chooseFile(const QString& title, const QString& nameFilter,
                                      const QString& acceptLabel = {},
                                      const QString& startDirectory = {}) override {
        requests.push_back({title, nameFilter, acceptLabel, startDirectory, {}, false});
        return answer;
    }
    QStringList chooseFiles(const QString& title, const QString& nameFilter,
                            const QString& acceptLabel = {}) override {
        requests.push_back({title, nameFilter, acceptLabel, {}, {}, false});
        return files;
    }
    std::optional<QString> chooseFolder(const QString& title, const QString& startDirectory,
                                        const QString& acceptLabel = {}) override {
        requests.push_back({title, {}, acceptLabel, startDirectory, {}, false});
        return answer;
    }
    std::optional<QString> chooseSaveFile(const QString& title, const QString& nameFilter,
                                          const QString& acceptLabel, const QString& startPath,
                                          const QString& defaultSuffix) override {
        requests.push_back({title, nameFilter, acceptLabel, startPath, defaultSuffix, true});
        return answer;
    }

    // What chooseFiles answers; empty as if cancelled.
    QStringList files;
    std::optional<QString> answer;
    std::vector<Request> requests;
};

}  // namespace vantrel::testing
