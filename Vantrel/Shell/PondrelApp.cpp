#include "Vantrel/Shell/PondrelApp.hpp"

#include "Vantrel/Foundation/EventBus.hpp"
#include "Vantrel/Foundation/UsageSignals.hpp"

namespace vantrel::app {

PondrelApp::PondrelApp(Setup setup, QObject* parent) : QObject(parent) {
    workspaceIndex_ = std::make_unique<WorkspaceIndex>(*setup.pool);
    UsageSignals::configure(std::move(setup.usageWriter));
    auto opened = StoreSetup::makeCoreStore(setup.openStore);
    store_ = std::move(opened.store);
    keptAside_ = std::move(opened.keptAside);
    changeToken_ = store_->changes().connect([](const std::string& model) {
        EventBus::instance().storeChangedFromAnyThread(QString::fromStdString(model));
    });
    auto registered = std::make_shared<std::promise<void>>();
    fontsRegistered_ = registered->get_future().share();
    if (!setup.registerFonts) {
        registered->set_value();
        return;
    }
    setup.pool->run([work = std::move(setup.registerFonts), registered] {
        try {
            work();
        } catch (...) {
            registered->set_value();
            throw;
        }
        registered->set_value();
    });
}

PondrelApp::~PondrelApp() {
    if (store_)
        store_->changes().disconnect(changeToken_);
}

void PondrelApp::startServices() {
    for (auto* service : pausing_)
        service->start();
    for (auto* service : monitoring_)
        service->start();
}

void PondrelApp::mainContentAppeared() {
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
