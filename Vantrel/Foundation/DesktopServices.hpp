// Vantrel/Foundation/DesktopServices.hpp
//
// The seam to the desktop: open an address in the user's browser, show a file selected in the file
// manager (org.freedesktop.FileManager1, else its folder is opened). SystemDesktopServices
// (Platform) is the real one; tests record calls with a fake. Failures are not reported: the desktop
// shows nothing.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QString>

namespace vantrel::app {

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    virtual void openURL(const QString& url) = 0;
    virtual void showInFileManager(const QString& path) = 0;
};

}  // namespace vantrel::app
