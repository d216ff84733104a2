// Core/Client/ASCAuth.hpp
//
// One App Store Connect API key (key ID, issuer ID, P-256 private key) and the ES256 bearer tokens it
// mints. The key is parsed once at construction: the trimmed PEM text must hold a P-256 private key
// (the ".p8" PKCS #8 block; SEC 1 "EC PRIVATE KEY" blocks are accepted too; an encrypted one is refused
// as such, never asked a pass phrase for). Construction throws ASCError::invalidPrivateKey; makeToken throws
// ASCError::jwtEncodingFailed when the header or claims cannot be encoded or the signing itself fails. The
// private key never leaves the value and is never written to a log or an error text.
//
// Thread-safety: immutable; copies share the parsed key and may mint from any thread at once.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "Core/Foundation/Time.hpp"

namespace vantrel {

struct ASCToken {
    std::string token;
    TimePoint expiresAt;
};

class ASCAuth {
public:
    static constexpr const char* audience = "appstoreconnect-v1";
    static constexpr double tokenLifetime = 1200;   // seconds
    static constexpr double refreshThreshold = 60;  // seconds, read by the token cache
    // A ".p8" file holds a few hundred bytes; a larger one picked or dropped is not a key.
    static constexpr std::size_t keyFileLimit = 64 * 1024;

    ASCAuth(std::string keyID, std::string issuerID, const std::string& privateKeyPEM);

    const std::string& keyID() const noexcept { return keyID_; }
    const std::string& issuerID() const noexcept { return issuerID_; }

    // A token issued at `now` that expires tokenLifetime later (the fraction of a second kept).
    ASCToken makeToken(TimePoint now) const;

private:
    struct Key;
    std::string keyID_;
    std::string issuerID_;
    std::shared_ptr<const Key> privateKey_;
};

}  // namespace vantrel
