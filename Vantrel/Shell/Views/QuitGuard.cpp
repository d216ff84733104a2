/*
 * Puts one question, worded by the running work, in front of both ways to quit. The quit command
 * and the close filter both decide through mayQuit, and quitting_ links them: it is set while the
 * quit runs, so the closes it causes pass the filter unasked. A window is covered only once
 * guardClosing has been called on it.
 */
#include "Vantrel/Shell/Views/QuitGuard.hpp"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>

namespace vantrel::app {

QuitGuard::QuitGuard(const RunningWork& work, Alerts& alerts, std::function<void()> quitApplication,
                     QObject* parent)
    : QObject(parent),
      work_(work),
      alerts_(alerts),
      quitApplication_(quitApplication ? std::move(quitApplication) : [] { QApplication::quit(); }) {}

bool QuitGuard::mayQuit() const {
    const auto question = work_.quitQuestion();
    return !question ||
           alerts_.confirm(QString::fromStdString(*question), QString::fromUtf8(RunningWork::quitMessage),
                           QStringLiteral("Quit"), Alerts::Role::destructive);
}

void QuitGuard::quit() {
    if (!quitting_ && mayQuit())
        quitWithoutAsking();
}

void QuitGuard::quitWithoutAsking() {
    if (quitting_)
        return;
    // The quit closes every window; a window that refuses ends it, and later closes ask again.
    quitting_ = true;
    quitApplication_();
    quitting_ = false;
}

void QuitGuard::guardClosing(QWidget& window) {
    window.installEventFilter(this);
}

bool QuitGuard::closingQuits(const QWidget& window) {
    if (!QApplication::quitOnLastWindowClosed() || !window.testAttribute(Qt::WA_QuitOnClose))
        return false;
    // Picks out the windows that would keep the application alive. With two visible, parentless
    // WA_QuitOnClose windows open, closing either one quits nothing.
    const auto counts = [&window](const QWidget* other) {
        const auto type = other->windowType();
        return other != &window && other->isVisible() && !other->parentWidget() &&
               other->testAttribute(Qt::WA_QuitOnClose) && type != Qt::Popup && type != Qt::ToolTip &&
               type != Qt::SplashScreen;
    };
    const auto windows = QApplication::topLevelWidgets();
    return std::none_of(windows.begin(), windows.end(), counts);
}

bool QuitGuard::eventFilter(QObject* watched, QEvent* event) {
    // mayQuit is tested last because it may put up the question, which belongs only to a close
    // that would quit.
    if (event->type() == QEvent::Close && !quitting_ && watched->isWidgetType() &&
        closingQuits(*static_cast<QWidget*>(watched)) && !mayQuit()) {
        // A close event starts out accepted, so swallowing it is not enough: without ignore() the
        // window would still close.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vantrel::app
