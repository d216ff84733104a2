// Core/Foundation/CryptoLibrary.hpp
//
// OpenSSL's libcrypto, opened at its first use: the digest, MAC, random and key functions the program
// calls, resolved once per process. A program that never hashes, signs or draws random bytes never
// loads it.
//
// Errors: get throws SharedLibraryError naming libcrypto's file when the library or one of its functions
// is missing; the next call tries again.
//
// Thread-safety: get may be called from any thread; the functions follow OpenSSL's own rules.
#pragma once

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

namespace vantrel {

struct CryptoLibrary {
    decltype(&::ERR_get_error) ERR_get_error;
    decltype(&::ERR_clear_error) ERR_clear_error;
    decltype(&::ERR_error_string_n) ERR_error_string_n;
    decltype(&::ERR_reason_error_string) ERR_reason_error_string;
    decltype(&::EVP_Digest) EVP_Digest;
    decltype(&::EVP_sha256) EVP_sha256;
    decltype(&::EVP_md5) EVP_md5;
    decltype(&::EVP_MAC_fetch) EVP_MAC_fetch;
    decltype(&::EVP_MAC_free) EVP_MAC_free;
    decltype(&::EVP_MAC_CTX_new) EVP_MAC_CTX_new;
    decltype(&::EVP_MAC_CTX_free) EVP_MAC_CTX_free;
    decltype(&::EVP_MAC_init) EVP_MAC_init;
    decltype(&::EVP_MAC_update) EVP_MAC_update;
    decltype(&::EVP_MAC_final) EVP_MAC_final;
    decltype(&::OSSL_PARAM_construct_utf8_string) OSSL_PARAM_construct_utf8_string;
    decltype(&::OSSL_PARAM_construct_end) OSSL_PARAM_construct_end;
    decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new;
    decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free;
    decltype(&::EVP_DigestInit_ex) EVP_DigestInit_ex;
    decltype(&::EVP_DigestUpdate) EVP_DigestUpdate;
    decltype(&::EVP_DigestFinal_ex) EVP_DigestFinal_ex;
    decltype(&::EVP_DigestSignInit) EVP_DigestSignInit;
    decltype(&::EVP_DigestSign) EVP_DigestSign;
    decltype(&::RAND_bytes) RAND_bytes;
    decltype(&::BIO_new_mem_buf) BIO_new_mem_buf;
    decltype(&::BIO_free) BIO_free;
    decltype(&::PEM_read_bio_PrivateKey) PEM_read_bio_PrivateKey;
    decltype(&::EVP_PKEY_free) EVP_PKEY_free;
    decltype(&::EVP_PKEY_get_base_id) EVP_PKEY_get_base_id;
    decltype(&::EVP_PKEY_get_utf8_string_param) EVP_PKEY_get_utf8_string_param;
    decltype(&::d2i_ECDSA_SIG) d2i_ECDSA_SIG;
    decltype(&::ECDSA_SIG_free) ECDSA_SIG_free;
    decltype(&::ECDSA_SIG_get0_r) ECDSA_SIG_get0_r;
    decltype(&::ECDSA_SIG_get0_s) ECDSA_SIG_get0_s;
    decltype(&::BN_bn2binpad) BN_bn2binpad;

    static const CryptoLibrary& get();
};

}  // namespace vantrel
