// tests/support/ShellWorld.hpp
//
// What the main window's logic stands on, for tests: a temporary home with a real data store, the
// settings in a temporary file, the store's changes and the screens' requests (which carry only what a
// test emits: the store's own writes are not relayed, so a test re-reads as it means to), the live apps
// query, the workspace index over a manual task pool, a manual scheduler, a credential answer the test sets,
// a workspace revenue the test sets and exchange rates with no service behind them (a refresh sends nothing).
// Header-only, for the application's tests.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include <QTemporaryDir>

#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/AppsQuery.hpp"
#include "Vantrel/Foundation/ScreenRequests.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/WorkspaceIndex.hpp"
#include "Vantrel/Home/FXRatesModel.hpp"
#include "tests/support/FakeWorkspaceRevenue.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/ManualScheduler.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::testing {

// "00000000-0000-4000-8000-<n in 12 digits>".
inline std::string testUUID(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return text;
}

struct ShellWorld {
    TemporaryHome home;
    QTemporaryDir folder;
    ManualScheduler scheduler;
    ManualTaskPool pool;
    std::shared_ptr<CoreStore> store = std::make_shared<CoreStore>(home.home() / "vantrel.store");
    app::AppSettings settings{folder.filePath("settings.ini")};
    app::StoreChanges changes;
    app::ScreenRequests requests;
    app::AppsQuery apps{store, changes};
    app::WorkspaceIndex index{pool};
    bool credentials = false;
    FakeWorkspaceRevenue revenue;
    std::shared_ptr<FXRateStore> fxStore =
        FXRateStore::make(nullptr, std::make_shared<ScriptedHTTPClient>(), std::make_shared<ManualClock>());
    app::FXRatesModel rates{fxStore};

    // Stores app `n` (slug "app-<n>", bundle id "com.example.<n>") and re-reads the query.
    ManagedApp addApp(int n, const std::string& name) {
        ManagedApp app;
        app.id = testUUID(n);
        app.slug = "app-" + std::to_string(n);
        app.displayName = name;
        app.bundleId = "com.example." + std::to_string(n);
        store->insert(app);
        apps.reload();
        return app;
    }
};

}  // namespace vantrel::testing
