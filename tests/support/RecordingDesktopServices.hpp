// tests/support/RecordingDesktopServices.hpp
//
// A DesktopServices that records what it was asked to open or show and opens nothing.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QStringList>

#include "Vantrel/Foundation/DesktopServices.hpp"

namespace vantrel::testing {

class RecordingDesktopServices final : public app::DesktopServices {
public:
    void openURL(const QString& url) override { opened.push_back(url); }
    void showInFileManager(const QString& path) override { shown.push_back(path); }

    QStringList opened;
    QStringList shown;
};

}  // namespace vantrel::testing
