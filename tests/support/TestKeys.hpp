// tests/support/TestKeys.hpp
//
// App Store Connect API keys made at test time (never committed) and the checks a real App Store
// Connect applies to a bearer token: ES256 signature against the key's public half, the header, the
// claims, the audience and the expiry.
//
// Thread-safety: a TestSigningKey is immutable after construction and may verify from any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Core/Foundation/Time.hpp"

namespace vantrel::testing {

class TestSigningKey {
public:
    TestSigningKey();  // a fresh P-256 key
    ~TestSigningKey();
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    std::string pkcs8PEM() const;  // "-----BEGIN PRIVATE KEY-----", the ".p8" form
    std::string sec1PEM() const;   // "-----BEGIN EC PRIVATE KEY-----"
    // "-----BEGIN ENCRYPTED PRIVATE KEY-----", under a pass phrase: App Store Connect never issues one.
    std::string encryptedPKCS8PEM() const;

    // True when `rawSignature` (64 bytes, r then s) is this key's ES256 signature of `input`.
    bool verifyES256(std::string_view input, std::string_view rawSignature) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// PEM texts of keys App Store Connect never issues: a P-384 key and an RSA key (PKCS #8).
std::string p384PrivateKeyPEM();
std::string rsaPrivateKeyPEM();

struct DecodedJWT {
    std::string headerJSON;  // the decoded bytes of segment 1
    std::string claimsJSON;  // segment 2
    std::string signature;   // segment 3, raw
    std::string signingInput;
};

// Absent unless the token has exactly three base64url segments.
std::optional<DecodedJWT> decodeJWT(std::string_view token);

struct TokenExpectation {
    std::string keyID;
    std::string issuerID;
    TimePoint now = std::chrono::system_clock::now();
};

// Empty when `token` is a valid App Store Connect token for the key, else the first fault found.
std::string checkASCToken(std::string_view token, const TestSigningKey& key,
                          const TokenExpectation& expected);

}  // namespace vantrel::testing
