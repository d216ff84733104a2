#include "tests/support/TestKeys.hpp"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <stdexcept>

#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/JSON.hpp"

namespace vantrel::testing {

namespace {

EVP_PKEY* generate(const char* curve) {
    EVP_PKEY* key = EVP_EC_gen(curve);
    if (!key)
        throw std::runtime_error("EC key generation failed");
    return key;
}

std::string bioText(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(length));
}

std::string pkcs8(EVP_PKEY* key) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (PEM_write_bio_PKCS8PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        throw std::runtime_error("PKCS #8 export failed");
    }
    return bioText(bio.get());
}

}  // namespace

struct TestSigningKey::Impl {
    EVP_PKEY* key = nullptr;
    ~Impl() { EVP_PKEY_free(key); }
};

TestSigningKey::TestSigningKey() : impl_(std::make_unique<Impl>()) {
    impl_->key = generate("P-256");
}
TestSigningKey::~TestSigningKey() = default;

std::string TestSigningKey::pkcs8PEM() const {
    return pkcs8(impl_->key);
}

std::string TestSigningKey::encryptedPKCS8PEM() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    char passphrase[] = "test pass phrase";
    if (PEM_write_bio_PKCS8PrivateKey(bio.get(), impl_->key, EVP_aes_256_cbc(), passphrase,
                                      sizeof passphrase - 1, nullptr, nullptr) != 1) {
        throw std::runtime_error("encrypted PKCS #8 export failed");
    }
    return bioText(bio.get());
}

std::string TestSigningKey::sec1PEM() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    // The traditional writer emits the SEC 1 "EC PRIVATE KEY" block for EC keys.
    if (PEM_write_bio_PrivateKey_traditional(bio.get(), impl_->key, nullptr, nullptr, 0, nullptr, nullptr) !=
        1) {
        throw std::runtime_error("SEC 1 export failed");
    }
    return bioText(bio.get());
}

bool TestSigningKey::verifyES256(std::string_view input, std::string_view rawSignature) const {
    if (rawSignature.size() != 64)
        return false;
    const auto* raw = reinterpret_cast<const unsigned char*>(rawSignature.data());
    ECDSA_SIG* signature = ECDSA_SIG_new();
    ECDSA_SIG_set0(signature, BN_bin2bn(raw, 32, nullptr), BN_bin2bn(raw + 32, 32, nullptr));
    unsigned char* der = nullptr;
    const int derLength = i2d_ECDSA_SIG(signature, &der);
    ECDSA_SIG_free(signature);
    if (derLength <= 0)
        return false;

    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool valid =
        EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, impl_->key) == 1 &&
        EVP_DigestVerify(context, der, static_cast<size_t>(derLength),
                         reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
    EVP_MD_CTX_free(context);
    OPENSSL_free(der);
    return valid;
}

std::string p384PrivateKeyPEM() {
    EVP_PKEY* key = generate("P-384");
    std::string pem = pkcs8(key);
    EVP_PKEY_free(key);
    return pem;
}

std::string rsaPrivateKeyPEM() {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key)
        throw std::runtime_error("RSA key generation failed");
    std::string pem = pkcs8(key);
    EVP_PKEY_free(key);
    return pem;
}

std::optional<DecodedJWT> decodeJWT(std::string_view token) {
    const auto first = token.find('.');
    if (first == std::string_view::npos)
        return std::nullopt;
    const auto second = token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    auto header = crypto::decodeBase64URL(token.substr(0, first));
    auto claims = crypto::decodeBase64URL(token.substr(first + 1, second - first - 1));
    auto signature = crypto::decodeBase64URL(token.substr(second + 1));
    if (!header || !claims || !signature)
        return std::nullopt;
    return DecodedJWT{*header, *claims, *signature, std::string(token.substr(0, second))};
}

std::string checkASCToken(std::string_view token, const TestSigningKey& key,
                          const TokenExpectation& expected) {
    const auto jwt = decodeJWT(token);
    if (!jwt)
        return "not three base64url segments";
    if (!key.verifyES256(jwt->signingInput, jwt->signature))
        return "bad ES256 signature";
    JSON header;
    JSON claims;
    try {
        header = JSON::parse(jwt->headerJSON);
        claims = JSON::parse(jwt->claimsJSON);
    } catch (const JSON::exception&) {
        return "header or claims are not JSON";
    }
    if (header != JSON{{"alg", "ES256"}, {"kid", expected.keyID}, {"typ", "JWT"}}) {
        return "unexpected header " + jwt->headerJSON;
    }
    if (claims.size() != 4 || claims.value("aud", "") != "appstoreconnect-v1")
        return "wrong audience";
    if (claims.value("iss", "") != expected.issuerID)
        return "wrong issuer";
    if (!claims["iat"].is_number_integer() || !claims["exp"].is_number_integer())
        return "iat/exp not integers";
    const auto iat = claims["iat"].get<std::int64_t>();
    const auto exp = claims["exp"].get<std::int64_t>();
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(expected.now.time_since_epoch()).count();
    if (exp - iat > 1200)
        return "lifetime longer than 20 minutes";
    if (exp <= now)
        return "token expired";
    if (iat > now + 60)
        return "token issued in the future";
    return {};
}

}  // namespace vantrel::testing
