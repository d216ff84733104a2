// tests/support/RecordingFilePicker.hpp
//
// A FilePicker that records what it was asked and answers with the file or folder the test set
// (none: as if the user cancelled). Header-only, for the application's tests.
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
    };

    std::optional<QString> chooseFile(const QString& title, const QString& nameFilter,
                                      const QString& acceptLabel = {}) override {
        requests.push_back({title, nameFilter, acceptLabel, {}});
        return answer;
    }
    std::optional<QString> chooseFolder(const QString& title, const QString& startDirectory,
                                        const QString& acceptLabel = {}) override {
        requests.push_back({title, {}, acceptLabel, startDirectory});
        return answer;
    }

    std::optional<QString> answer;
    std::vector<Request> requests;
};

}  // namespace vantrel::testing
