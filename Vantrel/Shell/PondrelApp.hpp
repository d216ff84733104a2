// Vantrel/Shell/PondrelApp.hpp
//
// The application's start-up and its long-lived services, created once and in a fixed order: the
// workspace index, the usage signals' writer, the data store (StoreSetup; nothing opens a window
// before it is open). Later services join the pausing and monitoring lists in their order.
//
// When the main window's content comes on screen: the registration of the generator's fonts as work
// on the task pool (not before: the font database is locked while a font registers, and the window's
// first layout needs it), the "App.launched" signal, then every pausing service starts, then every
// monitoring service. fontsRegistered() ends with the registration (at once when there is nothing to
// register), and every render of a design waits for it. On a change of the application's state: inactive,
// hidden or suspended stops the pausing services (the monitors keep running); active starts them,
// starts the monitors and asks each monitor to check when due.
//
// The program makes its StoreChanges over store() (see main.cpp).
//
// Errors: the constructor throws StoreSetupError when no data store can be opened.
//
// Thread-safety: GUI thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>

#include "Vantrel/Foundation/LaunchService.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Foundation/UsageSignalWriter.hpp"
#include "Vantrel/Foundation/WorkspaceIndex.hpp"
#include "Vantrel/Shell/StoreSetup.hpp"

namespace vantrel::app {

class PondrelApp : public QObject {
    Q_OBJECT
public:
    struct Setup {
        TaskPool& pool;
        StoreSetup::Opener openStore = StoreSetup::defaultOpener();
        std::shared_ptr<UsageSignalWriter> usageWriter{};  // none: the default file
        std::function<void()> registerFonts{};             // run on the pool; none: nothing to register
    };

    explicit PondrelApp(Setup setup, QObject* parent = nullptr);
    ~PondrelApp() override;

    WorkspaceIndex& workspaceIndex() { return *workspaceIndex_; }
    const std::shared_future<void>& fontsRegistered() const { return fontsRegistered_; }
    const std::shared_ptr<CoreStore>& store() const { return store_; }
    // Where an unreadable store was kept; the window tells the user once it shows.
    const std::optional<std::filesystem::path>& keptAsideStore() const { return keptAside_; }

    void addPausingService(PausingService& service) { pausing_.push_back(&service); }
    void addMonitoringService(MonitoringService& service) { monitoring_.push_back(&service); }

    void mainContentAppeared();
    void applicationStateChanged(Qt::ApplicationState state);

private:
    void startFontRegistration();
    void startServices();

    std::unique_ptr<WorkspaceIndex> workspaceIndex_;
    std::shared_ptr<CoreStore> store_;
    std::optional<std::filesystem::path> keptAside_;
    TaskPool& pool_;
    std::function<void()> registerFonts_;  // until it is handed to the pool
    std::shared_ptr<std::promise<void>> fontsDone_;
    std::shared_future<void> fontsRegistered_;
    std::vector<PausingService*> pausing_;
    std::vector<MonitoringService*> monitoring_;
};

}  // namespace vantrel::app
