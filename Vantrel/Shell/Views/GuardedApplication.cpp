/*
 * Wraps the base class's notify in a callable, so that delivery runs inside the guard's deliver.
 */
#include "Vantrel/Shell/Views/GuardedApplication.hpp"

namespace vantrel::app {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    return guard_.deliver([&] { return QApplication::notify(receiver, event); });
}

}  // namespace vantrel::app
