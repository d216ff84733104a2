#include "Core/Client/ASCAuth.hpp"

#include <cstring>

#include <openssl/core_names.h>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/CryptoLibrary.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

const CryptoLibrary& openssl() {
    return CryptoLibrary::get();
}

}  // namespace

struct ASCAuth::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { openssl().EVP_PKEY_free(pkey); }
};

namespace {

// Never prompt on a terminal for the pass phrase of an encrypted key: refuse it instead.
int refusePassphrase(char*, int, int, void*) {
    return -1;
}

std::string lastOpenSSLReason(const char* fallback) {
    unsigned long code = 0;
    unsigned long last = 0;
    while ((code = openssl().ERR_get_error()) != 0)
        last = code;
    if (last == 0)
        return fallback;
    const char* reason = openssl().ERR_reason_error_string(last);
    return reason ? std::string(fallback) + ": " + reason : std::string(fallback);
}

std::string curveName(EVP_PKEY* pkey) {
    char name[64] = {};
    size_t length = 0;
    if (openssl().EVP_PKEY_get_utf8_string_param(pkey, OSSL_PKEY_PARAM_GROUP_NAME, name, sizeof name,
                                                 &length) != 1) {
        return {};
    }
    return std::string(name, length);
}

std::int64_t wholeSecondsSince1970(TimePoint instant) {
    // duration_cast truncates toward zero, as the claims require.
    return std::chrono::duration_cast<std::chrono::seconds>(instant.time_since_epoch()).count();
}

std::string encodeJSON(const JSON& value) {
    try {
        // nlohmann writes objects with sorted keys, compact, and leaves "/" unescaped.
        return value.dump();
    } catch (const JSON::exception&) {
        throw ASCError::jwtEncodingFailed();
    }
}

std::string signES256(EVP_PKEY* pkey, std::string_view input) {
    std::unique_ptr<EVP_MD_CTX, decltype(CryptoLibrary::EVP_MD_CTX_free)> context(openssl().EVP_MD_CTX_new(),
                                                                                  openssl().EVP_MD_CTX_free);
    if (!context ||
        openssl().EVP_DigestSignInit(context.get(), nullptr, openssl().EVP_sha256(), nullptr, pkey) != 1) {
        throw crypto::CryptoError(lastOpenSSLReason("ES256 signing could not start"));
    }
    size_t derLength = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    if (openssl().EVP_DigestSign(context.get(), nullptr, &derLength, bytes, input.size()) != 1) {
        throw crypto::CryptoError(lastOpenSSLReason("ES256 signing failed"));
    }
    std::string der(derLength, '\0');
    if (openssl().EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(der.data()), &derLength,
                                 bytes, input.size()) != 1) {
        throw crypto::CryptoError(lastOpenSSLReason("ES256 signing failed"));
    }
    const auto* derBytes = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<ECDSA_SIG, decltype(CryptoLibrary::ECDSA_SIG_free)> signature(
        openssl().d2i_ECDSA_SIG(nullptr, &derBytes, static_cast<long>(derLength)), openssl().ECDSA_SIG_free);
    if (!signature)
        throw crypto::CryptoError(lastOpenSSLReason("ES256 signature unreadable"));
    std::string raw(64, '\0');
    auto* out = reinterpret_cast<unsigned char*>(raw.data());
    if (openssl().BN_bn2binpad(openssl().ECDSA_SIG_get0_r(signature.get()), out, 32) != 32 ||
        openssl().BN_bn2binpad(openssl().ECDSA_SIG_get0_s(signature.get()), out + 32, 32) != 32) {
        throw crypto::CryptoError("ES256 signature does not fit 64 bytes");
    }
    return raw;
}

}  // namespace

ASCAuth::ASCAuth(std::string keyID, std::string issuerID, const std::string& privateKeyPEM)
    : keyID_(std::move(keyID)), issuerID_(std::move(issuerID)) {
    const std::string trimmed = text::trimmedWhiteSpace(privateKeyPEM);
    if (trimmed.empty())
        throw ASCError::invalidPrivateKey("PEM is empty");
    // Read without a pass phrase, an encrypted key fails as "bad password read", which says nothing.
    if (trimmed.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos ||
        trimmed.find("Proc-Type: 4,ENCRYPTED") != std::string::npos)
        throw ASCError::invalidPrivateKey("the key is encrypted; App Store Connect keys are not");

    openssl().ERR_clear_error();
    std::unique_ptr<BIO, decltype(CryptoLibrary::BIO_free)> bio(
        openssl().BIO_new_mem_buf(trimmed.data(), static_cast<int>(trimmed.size())), openssl().BIO_free);
    auto key = std::make_shared<Key>();
    if (bio)
        key->pkey = openssl().PEM_read_bio_PrivateKey(bio.get(), nullptr, refusePassphrase, nullptr);
    if (!key->pkey) {
        throw ASCError::invalidPrivateKey(lastOpenSSLReason("no PEM private key could be read"));
    }
    openssl().ERR_clear_error();
    if (openssl().EVP_PKEY_get_base_id(key->pkey) != EVP_PKEY_EC) {
        throw ASCError::invalidPrivateKey("the key is not an elliptic-curve key");
    }
    if (curveName(key->pkey) != "prime256v1") {
        throw ASCError::invalidPrivateKey("the key is not on the P-256 curve");
    }
    privateKey_ = std::move(key);
}

ASCToken ASCAuth::makeToken(TimePoint now) const {
    const TimePoint expiresAt = now + std::chrono::seconds(static_cast<std::int64_t>(tokenLifetime));

    const std::string header = encodeJSON(JSON{{"alg", "ES256"}, {"kid", keyID_}, {"typ", "JWT"}});
    const std::string claims = encodeJSON(JSON{{"aud", audience},
                                               {"exp", wholeSecondsSince1970(expiresAt)},
                                               {"iat", wholeSecondsSince1970(now)},
                                               {"iss", issuerID_}});

    std::string token = crypto::base64URL(header);
    token += '.';
    token += crypto::base64URL(claims);
    std::string signature;
    try {
        signature = signES256(privateKey_->pkey, token);
    } catch (const crypto::CryptoError&) {
        // Callers of the client handle ASCError alone; a token that cannot be signed is not encoded.
        throw ASCError::jwtEncodingFailed();
    }
    token += '.';
    token += crypto::base64URL(signature);
    return {std::move(token), expiresAt};
}

}  // namespace vantrel
