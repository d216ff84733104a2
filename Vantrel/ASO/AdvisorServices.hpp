// Vantrel/ASO/AdvisorServices.hpp
//
// The real services every AI sheet of the ASO tab starts from: the AI stack in its default folder with a
// day's reply cache (the credential store is the application's global one), and the advisor's context
// of one app in one storefront over libcurl's shared client.
//
// Errors: the stack factory throws when the cache or the cost log cannot be set up.
//
// Thread-safety: both functions run on a worker; the store follows CoreStore's rules.
#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "Core/ASO/ASOAdvisorRecords.hpp"
#include "Core/ASO/ASOClaudeStack.hpp"
#include "Core/Stores/CoreStore.hpp"

namespace vantrel::app {

ASOClaudeStack::Components makeStandardAdvisorStack();
std::function<AppContext(std::stop_token)> standardContextLoader(const ManagedApp& app,
                                                                 std::shared_ptr<CoreStore> store,
                                                                 const std::string& country);

}  // namespace vantrel::app
