/*
 * Keeps secrets in a map keyed by service and account together, behind a switch that simulates an
 * unreachable store. Lookup, store and remove test that switch under the lock before they touch
 * the map. A nullopt from lookup can mean either a missing item or an unreachable store;
 * unreachableReason() tells the two apart.
 */
#include "tests/support/InMemorySecretBackend.hpp"

namespace vantrel::testing {

std::optional<std::string> InMemorySecretBackend::lookup(const std::string& service,
                                                         const std::string& account) const {
    std::lock_guard guard(mutex_);
    if (!available_)
        return std::nullopt;
    auto found = items_.find({service, account});
    if (found == items_.end())
        return std::nullopt;
    return found->second;
}

void InMemorySecretBackend::store(const std::string& service, const std::string& account,
                                  const std::string& value) const {
    std::lock_guard guard(mutex_);
    if (!available_)
        throw SecretBackendError(true, "no Secret Service is reachable (test)");
    // Replaces a value already stored for the same pair.
    items_[{service, account}] = value;
}

void InMemorySecretBackend::remove(const std::string& service, const std::string& account) const {
    std::lock_guard guard(mutex_);
    if (!available_)
        throw SecretBackendError(true, "no Secret Service is reachable (test)");
    // Removing a pair that is not stored does nothing.
    items_.erase({service, account});
}

std::optional<std::string> InMemorySecretBackend::unreachableReason() const {
    std::lock_guard guard(mutex_);
    if (!available_)
        return std::string("no Secret Service is reachable (test)");
    return std::nullopt;
}

void InMemorySecretBackend::setAvailable(bool available) {
    std::lock_guard guard(mutex_);
    // The items stay in place while the store is unavailable and can be found again afterwards.
    available_ = available;
}

std::map<std::pair<std::string, std::string>, std::string> InMemorySecretBackend::items() const {
    std::lock_guard guard(mutex_);
    // Returns a copy, whatever the availability, so a test can inspect the contents during a
    // simulated outage.
    return items_;
}

}  // namespace vantrel::testing
