// The program Vantrel: opens the data store, creates the long-lived services in their order and shows
// the main window. A data store that cannot be opened ends the program with its text in a message box
// and on standard error.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include "Shell/PondrelApp.hpp"
#include "Shell/UsageSignals.hpp"
#include "Shell/Views/QtFontRegistrar.hpp"

namespace {

using namespace vantrel::app;

PondrelApp::Setup setup() {
    PondrelApp::Setup result;
    const std::filesystem::path program = QApplication::applicationDirPath().toStdString();
    result.registerFonts = [resources = bundledResourcesFolder(program)] {
        QtFontRegistrar registrar;
        registerBundledFonts(resources, registrar);
    };
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Pondrel"));
    QApplication::setApplicationName(QStringLiteral("Vantrel"));

    std::unique_ptr<PondrelApp> app;
    try {
        app = std::make_unique<PondrelApp>(setup());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Vantrel: %s\n", error.what());
        QMessageBox::critical(nullptr, QStringLiteral("Vantrel"), QString::fromStdString(error.what()));
        return EXIT_FAILURE;
    }
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, app.get(),
                     [&app](Qt::ApplicationState state) { app->applicationStateChanged(state); });

    QMainWindow window;
    window.setObjectName(QStringLiteral("main"));
    window.resize(1400, 860);
    window.show();
    app->mainContentAppeared();
    const int status = QApplication::exec();
    UsageSignals::shutdown();
    return status;
}
