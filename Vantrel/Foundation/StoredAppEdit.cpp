/*
 * Runs the caller's edit on a freshly loaded app, saves it and returns a message on failure, or
 * nullopt once saved.
 */
#include "Vantrel/Foundation/StoredAppEdit.hpp"

namespace vantrel::app {

std::optional<std::string> editStoredApp(CoreStore& store, const std::string& appID, TimePoint now,
                                         const std::function<void(ManagedApp&)>& change) {
    try {
        auto app = store.app(appID);
        if (!app)
            return "This app is no longer in the data store.";
        change(*app);
        // Set after the callback, so an updatedAt written by the change is overwritten.
        app->updatedAt = now;
        store.save(*app);
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

}  // namespace vantrel::app
