/*
 * Builds the long-lived services in the constructor, then drives them from two events: the main
 * content appearing and changes of the application's state. Font registration is handed to the
 * pool once, and a shared future tells waiters when it has ended.
 */
#include "Vantrel/Shell/PondrelApp.hpp"

#include <utility>

#include "Vantrel/Foundation/UsageSignals.hpp"

namespace vantrel::app {

PondrelApp::PondrelApp(Setup setup, QObject* parent) : QObject(parent), pool_(setup.pool) {
    workspaceIndex_ = std::make_unique<WorkspaceIndex>(setup.pool);
    UsageSignals::configure(std::move(setup.usageWriter));
    auto opened = StoreSetup::makeCoreStore(setup.openStore);
    store_ = std::move(opened.store);
    keptAside_ = std::move(opened.keptAside);
    fontsDone_ = std::make_shared<std::promise<void>>();
    fontsRegistered_ = fontsDone_->get_future().share();
    registerFonts_ = std::move(setup.registerFonts);
    if (!registerFonts_)
        fontsDone_->set_value();
}

void PondrelApp::startFontRegistration() {
    if (!registerFonts_)
        return;
    // The exchange empties registerFonts_, so a second call returns early and the promise is never
    // set twice. The work holds its own share of the promise and doesn't need this object for it.
    pool_.run([work = std::exchange(registerFonts_, {}), registered = fontsDone_] {
        try {
            work();
        } catch (...) {
            // A failed registration also fulfils the promise; otherwise those waiting on
            // fontsRegistered() would block forever.
            registered->set_value();
            throw;
        }
        registered->set_value();
    });
}

PondrelApp::~PondrelApp() = default;

// Runs at first appearance and again on each activation, so start() must tolerate a service that
// is already running.
void PondrelApp::startServices() {
    for (auto* service : pausing_)
        service->start();
    for (auto* service : monitoring_)
        service->start();
}

void PondrelApp::mainContentAppeared() {
    startFontRegistration();
    UsageSignals::appLaunched();
    startServices();
}

void PondrelApp::applicationStateChanged(Qt::ApplicationState state) {
    switch (state) {
        case Qt::ApplicationActive:
            startServices();
            for (auto* service : monitoring_)
                service->checkIfDue();
            break;
        case Qt::ApplicationInactive:
        case Qt::ApplicationHidden:
        case Qt::ApplicationSuspended:
            for (auto* service : pausing_)
                service->stop();
            break;
    }
}

}  // namespace vantrel::app
