// Core/Stores/SecretBackend.hpp
//
// Where the credential store keeps its secret values: the desktop's Secret Service in production
// (LibsecretBackend), an in-memory map in tests. One item per (service, account) pair; the value is
// an opaque text.
//
// Errors: `lookup` never throws; an unreachable or locked service reads as nothing stored, and
// `unreachableReason` tells the two apart. `store` and `remove` throw SecretBackendError, with
// `unavailable()` true when no Secret Service could be reached. Messages never contain the value.
//
// Thread-safety: implementations may be called from several threads at once.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace vantrel {

class SecretBackendError : public std::runtime_error {
public:
    SecretBackendError(bool unavailable, const std::string& message)
        : std::runtime_error(message), unavailable_(unavailable) {}
    bool unavailable() const noexcept { return unavailable_; }

private:
    bool unavailable_;
};

class SecretBackend {
public:
    virtual ~SecretBackend() = default;
    virtual std::optional<std::string> lookup(const std::string& service,
                                              const std::string& account) const = 0;
    virtual void store(const std::string& service, const std::string& account,
                       const std::string& value) const = 0;
    // Removing an item that does not exist succeeds.
    virtual void remove(const std::string& service, const std::string& account) const = 0;
    // Why a lookup cannot find what is stored, or absent when the service answers: what the caller of a
    // lookup that found nothing asks before it says nothing is stored. A backend that cannot tell
    // answers absent.
    virtual std::optional<std::string> unreachableReason() const { return std::nullopt; }
};

}  // namespace vantrel
