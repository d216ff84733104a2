// Vantrel/Platform/SystemDesktopServices.hpp
//
// The desktop seam over the running desktop: addresses open through QDesktopServices; a file is shown
// selected through org.freedesktop.FileManager1 on the session bus, else its folder is opened.
//
// Thread-safety: GUI thread only.
#pragma once

#include "Vantrel/Foundation/DesktopServices.hpp"

namespace vantrel::app {

class SystemDesktopServices final : public DesktopServices {
public:
    void openURL(const QString& url) override;
    void showInFileManager(const QString& path) override;
};

}  // namespace vantrel::app
