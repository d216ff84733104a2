// The program Vantrel: opens the data store before any window and shows the main window. A data store
// that cannot be opened ends the program with its text in a message box and on standard error.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include "Shell/StoreSetup.hpp"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Pondrel"));
    QApplication::setApplicationName(QStringLiteral("Vantrel"));

    vantrel::app::StoreSetup::Result store;
    try {
        store = vantrel::app::StoreSetup::makeCoreStore();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Vantrel: %s\n", error.what());
        QMessageBox::critical(nullptr, QStringLiteral("Vantrel"), QString::fromStdString(error.what()));
        return EXIT_FAILURE;
    }

    QMainWindow window;
    window.setObjectName(QStringLiteral("main"));
    window.resize(1400, 860);
    window.show();
    return QApplication::exec();
}
