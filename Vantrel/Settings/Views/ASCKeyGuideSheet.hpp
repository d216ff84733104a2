// Vantrel/Settings/Views/ASCKeyGuideSheet.hpp
//
// The API key guide: a window-modal sheet of 700 × 740 (fixed) that shows, on a drawn sketch of App
// Store Connect's API keys page, where the Issuer ID (1), the Key ID (2) and the one-time ".p8"
// download (3) are, five short steps that use the same numbers, and a notice about switching teams.
// Only the middle scrolls. "Open App Store Connect" opens the keys page in the browser and leaves the
// sheet open; "Done", the default button, closes it (so does Return). The guide reads and writes
// nothing.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>
#include <QString>

#include "Vantrel/Foundation/DesktopServices.hpp"

class QPushButton;

namespace vantrel::app {

class ASCKeyGuideSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* keysPageURL = "https://appstoreconnect.apple.com/access/integrations/api";
    static constexpr const char* webHost = "appstoreconnect.apple.com";

    ASCKeyGuideSheet(DesktopServices& desktop, QWidget* parent);

    QPushButton* openButton() const { return open_; }
    QPushButton* doneButton() const { return done_; }

private:
    QPushButton* open_;
    QPushButton* done_;
};

// The scrolling content of the guide: sketch, steps, notice.
class ASCKeyGuideView : public QWidget {
    Q_OBJECT
public:
    explicit ASCKeyGuideView(QWidget* parent = nullptr);
};

}  // namespace vantrel::app
