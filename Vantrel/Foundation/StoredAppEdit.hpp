// Vantrel/Foundation/StoredAppEdit.hpp
//
// One field of a stored app changed at once, for the per-app settings: the app is read anew by id, the
// change and updatedAt are set on that copy and it is saved, so a field another writer changed
// meanwhile survives.
//
// Errors: none thrown; the message of a failed read or save (or of an app that is gone) is returned.
//
// Thread-safety: the store's rules; the settings call it on the GUI thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"

namespace vantrel::app {

std::optional<std::string> editStoredApp(CoreStore& store, const std::string& appID, TimePoint now,
                                         const std::function<void(ManagedApp&)>& change);

}  // namespace vantrel::app
