// Vantrel/Shell/Views/CriticalUpdateOverlay.hpp
//
// The required-update notice: a child of the window it covers, kept at the window's size and above its
// content while the checker's flag is set. The backdrop takes every click meant for the content. The
// card says "Update required" with the version when known, offers "Quit" and "Install & Restart" (the
// default button; it opens the feed's download address in the browser, nothing is downloaded or run)
// and, with a release-notes address, the link "What's in this update?".
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include "Vantrel/Foundation/DesktopServices.hpp"
#include "Vantrel/Shell/AutoUpdater.hpp"

class QLabel;
class QPushButton;

namespace vantrel::app {

class CriticalUpdateOverlay : public QWidget {
    Q_OBJECT
public:
    CriticalUpdateOverlay(AutoUpdater& updater, DesktopServices& desktop, QWidget& window);

    QLabel* message() { return message_; }
    QLabel* releaseNotesLink() { return link_; }
    QPushButton* installButton() { return install_; }
    QPushButton* quitButton() { return quit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void update();

    AutoUpdater& updater_;
    DesktopServices& desktop_;
    QWidget* card_;
    QLabel* message_;
    QLabel* link_;
    QPushButton* quit_;
    QPushButton* install_;
};

}  // namespace vantrel::app
