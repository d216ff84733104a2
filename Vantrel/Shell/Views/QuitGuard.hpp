// Vantrel/Shell/Views/QuitGuard.hpp
//
// Quitting while paid work runs (RunningWork) asks first, whichever way the quit comes: the Quit
// command (Ctrl+Q, the tray's Quit) or closing a window whose closing quits the program (the last
// one, with the tray item off). Cancel keeps the program and the window as they are; a quit the user
// agreed to closes the windows without asking again.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

#include <QObject>

#include "Vantrel/Foundation/Alerts.hpp"
#include "Vantrel/Foundation/RunningWork.hpp"

class QWidget;

namespace vantrel::app {

class QuitGuard : public QObject {
    Q_OBJECT
public:
    // `quitApplication` ends the program (QApplication::quit unless given).
    QuitGuard(const RunningWork& work, Alerts& alerts, std::function<void()> quitApplication = {},
              QObject* parent = nullptr);

    // Asks while work runs; true when nothing runs or the user chose to quit.
    bool mayQuit() const;
    // The Quit command: asks first, then ends the program.
    void quit();
    // Ends the program without the question: the user agreed to quitting elsewhere (the uninstall).
    void quitWithoutAsking();
    // Closing `window` asks first when its closing would quit the program.
    void guardClosing(QWidget& window);

    // Closing `window` ends the program: the application quits on its last window and no other window
    // that counts for that stays open.
    static bool closingQuits(const QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const RunningWork& work_;
    Alerts& alerts_;
    std::function<void()> quitApplication_;
    bool quitting_ = false;  // the user agreed; the windows close as part of the quit
};

}  // namespace vantrel::app
