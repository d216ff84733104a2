// tests/support/InMemorySecretBackend.hpp
//
// A SecretBackend in memory for tests of everything above the Secret Service. `setAvailable(false)`
// makes it behave like a machine without one: lookups find nothing, stores and removals throw with
// `unavailable()` true, and `unreachableReason()` says so.
//
// Thread-safety: locked; may be shared between threads.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "Core/Stores/SecretBackend.hpp"

namespace vantrel::testing {

class InMemorySecretBackend final : public SecretBackend {
public:
    std::optional<std::string> lookup(const std::string& service, const std::string& account) const override;
    void store(const std::string& service, const std::string& account,
               const std::string& value) const override;
    void remove(const std::string& service, const std::string& account) const override;
    std::optional<std::string> unreachableReason() const override;

    void setAvailable(bool available);
    std::map<std::pair<std::string, std::string>, std::string> items() const;

private:
    mutable std::mutex mutex_;
    mutable std::map<std::pair<std::string, std::string>, std::string> items_;
    bool available_ = true;
};

}  // namespace vantrel::testing
