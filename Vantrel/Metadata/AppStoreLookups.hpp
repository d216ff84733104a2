// Vantrel/Metadata/AppStoreLookups.hpp
//
// How an app's App Store ID and its icon are found: the ID as stored, else App Store Connect's app of
// the bundle id under the app's own key; the icon's artwork address from the public store's lookup.
// Neither throws: a failure is logged (naming the service that was asked) and reads as none.
//
// Thread-safety: a value; its members block and run on any thread, several at once.
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "Core/Foundation/Log.hpp"
#include "Core/Stores/ManagedModels.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"

namespace vantrel::app {

class AppStoreLookups {
public:
    // The artwork address of the app's icon in the public store, or none; may throw.
    using IconLookup =
        std::function<std::optional<std::string>(const std::string& appStoreId, std::stop_token)>;

    // No clients: only a stored ID is found; no icon lookup: no icon is.
    AppStoreLookups(StoredKeyClients clients, IconLookup icons, Logger logger);

    std::optional<std::string> appStoreId(const ManagedApp& app, std::stop_token stop) const;
    std::optional<std::string> iconURL(const std::string& appStoreId, std::stop_token stop) const;

private:
    StoredKeyClients clients_;
    IconLookup icons_;
    Logger logger_;
};

}  // namespace vantrel::app
