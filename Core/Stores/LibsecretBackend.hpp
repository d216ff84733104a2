// Core/Stores/LibsecretBackend.hpp
//
// The Secret Service through libsecret: one item per account in the default collection (the login
// keyring), with the schema "com.quenlow.pondrel.Credential" and the attributes "service" and
// "account". Every program of the user that runs in the same desktop session reads the same items.
//
// Errors as SecretBackend says; a service that cannot be reached, or a default collection that does
// not exist, makes `store` and `remove` throw with `unavailable()` true.
//
// Thread-safety: stateless; libsecret's synchronous calls may be made from any thread.
#pragma once

#include <optional>
#include <string>

#include "Core/Stores/SecretBackend.hpp"

namespace vantrel {

class LibsecretBackend final : public SecretBackend {
public:
    std::optional<std::string> lookup(const std::string& service, const std::string& account) const override;
    void store(const std::string& service, const std::string& account,
               const std::string& value) const override;
    void remove(const std::string& service, const std::string& account) const override;
    // What unavailableReason() says: no session bus, no libsecret, no service, no default keyring, or a
    // locked one.
    std::optional<std::string> unreachableReason() const override;

    // Absent when a Secret Service answers on the session bus with an unlocked default collection;
    // otherwise why not. Never prompts.
    static std::optional<std::string> unavailableReason();
};

}  // namespace vantrel
