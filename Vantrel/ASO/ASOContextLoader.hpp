// Vantrel/ASO/ASOContextLoader.hpp
//
// Gathers what every AI store-advice feature tells the advisor about one app in one storefront: the
// source locale's texts and the English keywords fields from the app's metadata folder (through its
// bookmark), the public lookup of its App Store ID, the product page's subtitle (fetched only when the
// local texts have none), its tracked keyword terms (every storefront, in store order) and the newest
// snapshot of each tracked competitor. Local texts win over the lookup, the lookup over the page; the
// display name is the last fallback of the title.
//
// At most two requests, one after the other, lookup first; nothing is cached, logged or written.
//
// Errors: none. A source that cannot be read (no bookmark, a bookmark that no longer resolves, a failed
// request, a store read error, a stop request) contributes nothing; the result always holds the display
// name and the country.
//
// Thread-safety: a blocking call for a worker thread; the store follows CoreStore's rules.
#pragma once

#include <memory>
#include <stop_token>
#include <string>

#include "Core/ASO/ASOAdvisorRecords.hpp"
#include "Core/Client/HTTPClient.hpp"
#include "Core/Stores/CoreStore.hpp"

namespace vantrel::app {

// `http` carries both requests; the public store hosts are settings (PublicStore).
AppContext loadASOAppContext(const ManagedApp& app, CoreStore& store, const std::string& country,
                             std::shared_ptr<const HTTPClient> http, std::stop_token stop = {});

}  // namespace vantrel::app
