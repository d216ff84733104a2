/*
 * Fills one table of libcrypto function pointers by looking up each name in the shared library.
 * get() does this at its first successful call and hands out the same table from then on, so
 * callers pay for the lookups once.
 */
#include "Core/Foundation/CryptoLibrary.hpp"

#include "Core/Foundation/SharedLibrary.hpp"

namespace vantrel {

namespace {

CryptoLibrary resolve(const SharedLibrary& library) {
    CryptoLibrary crypto{};
// The member's name serves twice: as the field to fill and, turned into a string, as the symbol to
// look up. The field's own type sets the pointer type, so the signature follows OpenSSL's headers.
// A new function needs both a field in the struct and a line here; a field without a line stays
// null.
#define VANTREL_RESOLVE(member) crypto.member = library.function<decltype(crypto.member)>(#member)
    VANTREL_RESOLVE(ERR_get_error);
    VANTREL_RESOLVE(ERR_clear_error);
    VANTREL_RESOLVE(ERR_error_string_n);
    VANTREL_RESOLVE(ERR_reason_error_string);
    VANTREL_RESOLVE(EVP_Digest);
    VANTREL_RESOLVE(EVP_sha256);
    VANTREL_RESOLVE(EVP_md5);
    VANTREL_RESOLVE(EVP_MAC_fetch);
    VANTREL_RESOLVE(EVP_MAC_free);
    VANTREL_RESOLVE(EVP_MAC_CTX_new);
    VANTREL_RESOLVE(EVP_MAC_CTX_free);
    VANTREL_RESOLVE(EVP_MAC_init);
    VANTREL_RESOLVE(EVP_MAC_update);
    VANTREL_RESOLVE(EVP_MAC_final);
    VANTREL_RESOLVE(OSSL_PARAM_construct_utf8_string);
    VANTREL_RESOLVE(OSSL_PARAM_construct_end);
    VANTREL_RESOLVE(EVP_MD_CTX_new);
    VANTREL_RESOLVE(EVP_MD_CTX_free);
    VANTREL_RESOLVE(EVP_DigestInit_ex);
    VANTREL_RESOLVE(EVP_DigestUpdate);
    VANTREL_RESOLVE(EVP_DigestFinal_ex);
    VANTREL_RESOLVE(EVP_DigestSignInit);
    VANTREL_RESOLVE(EVP_DigestSign);
    VANTREL_RESOLVE(RAND_bytes);
    VANTREL_RESOLVE(BIO_new_mem_buf);
    VANTREL_RESOLVE(BIO_free);
    VANTREL_RESOLVE(PEM_read_bio_PrivateKey);
    VANTREL_RESOLVE(EVP_PKEY_free);
    VANTREL_RESOLVE(EVP_PKEY_get_base_id);
    VANTREL_RESOLVE(EVP_PKEY_get_utf8_string_param);
    VANTREL_RESOLVE(d2i_ECDSA_SIG);
    VANTREL_RESOLVE(ECDSA_SIG_free);
    VANTREL_RESOLVE(ECDSA_SIG_get0_r);
    VANTREL_RESOLVE(ECDSA_SIG_get0_s);
    VANTREL_RESOLVE(BN_bn2binpad);
#undef VANTREL_RESOLVE
    return crypto;
}

}  // namespace

const CryptoLibrary& CryptoLibrary::get() {
    // A throw leaves the static unmade, so a later call tries again.
    static const CryptoLibrary crypto = resolve(SharedLibrary::open(VANTREL_CRYPTO_SONAME));
    return crypto;
}

}  // namespace vantrel
