// tests/support/StoredApps.hpp
//
// One app put in a test's data store with the fields the per-app views read.
#pragma once

#include <string>

#include "Core/Stores/CoreStore.hpp"

namespace vantrel::testing {

inline ManagedApp insertApp(CoreStore& store, const std::string& id, const std::string& displayName,
                            const std::string& appStoreId = {}, const std::string& bundleId = {}) {
    ManagedApp app;
    app.id = id;
    app.slug = "app-" + id.substr(0, 4);
    app.displayName = displayName;
    app.sourceLocale = "en-US";
    app.appStoreId = appStoreId;
    app.bundleId = bundleId;
    store.insert(app);
    return app;
}

}  // namespace vantrel::testing
