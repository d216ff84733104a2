/*
 * Wraps OpenSSL's digests, HMAC and random generator, and writes hex and base64 by hand. Library
 * calls go through the function table that openssl() returns, and a failed one ends in fail(),
 * which turns OpenSSL's error queue into a CryptoError. Both base64 forms share one encoder and
 * one decoder that take the alphabet as an argument. An MD5Stream is built, updated as often as
 * needed and finished once.
 */
#include "Core/Foundation/Crypto.hpp"

#include <array>
#include <climits>

#include <openssl/core_names.h>

#include "Core/Foundation/CryptoLibrary.hpp"

namespace vantrel::crypto {

namespace {

const CryptoLibrary& openssl() {
    return CryptoLibrary::get();
}

[[noreturn]] void fail(const char* what) {
    // Takes the oldest queued error, then the queue is cleared so that a later failure on this
    // thread does not report a leftover of this one.
    const unsigned long code = openssl().ERR_get_error();
    openssl().ERR_clear_error();
    std::string message = std::string(what) + " failed";
    if (code != 0) {
        char reason[256];
        openssl().ERR_error_string_n(code, reason, sizeof reason);
        message += ": ";
        message += reason;
    }
    throw CryptoError(message);
}

// OpenSSL wants a pointer even for zero bytes.
const unsigned char* bytesOf(std::string_view data) {
    static const unsigned char empty = 0;
    return data.empty() ? &empty : reinterpret_cast<const unsigned char*>(data.data());
}

// A null algorithm is reported like a failed digest, so callers can pass the lookup's result
// straight in. The length comes from OpenSSL, not from the caller.
std::string digest(const EVP_MD* algorithm, std::string_view data, const char* what) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (algorithm == nullptr ||
        openssl().EVP_Digest(bytesOf(data), data.size(), out, &length, algorithm, nullptr) != 1) {
        fail(what);
    }
    return std::string(reinterpret_cast<const char*>(out), length);
}

constexpr char kStandardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kURLAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encode(std::string_view bytes, const char* alphabet, bool pad) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes become four 6-bit indexes: "Man" is 4D 61 6E, which splits into 19, 22, 5
        // and 46, giving "TWFu".
        const unsigned value = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        out.push_back(alphabet[(value >> 18) & 63]);
        out.push_back(alphabet[(value >> 12) & 63]);
        out.push_back(alphabet[(value >> 6) & 63]);
        out.push_back(alphabet[value & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits: a lone "M" (4D) gives the indexes 19 and 16, so "TQ",
        // plus "==" when padded.
        const unsigned value = (byte(i) << 16) | (rest == 2 ? byte(i + 1) << 8 : 0);
        out.push_back(alphabet[(value >> 18) & 63]);
        out.push_back(alphabet[(value >> 12) & 63]);
        if (rest == 2)
            out.push_back(alphabet[(value >> 6) & 63]);
        if (pad)
            out.append(rest == 1 ? "==" : "=");
    }
    return out;
}

std::optional<std::string> decode(std::string_view text, const char* alphabet) {
    // Maps each byte value to its 6-bit index, with -1 for characters outside the alphabet.
    std::array<int, 256> values{};
    values.fill(-1);
    for (int k = 0; k < 64; ++k)
        values[static_cast<unsigned char>(alphabet[k])] = k;

    // Padding is removed only when it completes a group of four: "TQ==" and "TQ" both decode, but
    // "TQ=" keeps its "=" and fails in the loop. At least three characters remain after the first
    // removal, so the second look at back() is valid.
    if (text.size() % 4 == 0 && !text.empty()) {
        if (text.back() == '=')
            text.remove_suffix(1);
        if (text.back() == '=')
            text.remove_suffix(1);
    }
    // A single leftover character holds 6 bits, too few for a byte.
    if (text.size() % 4 == 1)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        const int value = values[static_cast<unsigned char>(c)];
        if (value < 0)
            return std::nullopt;  // also a "=" anywhere but the end
        // Old bits may shift out at the top without harm, since at most the low 12 are still
        // unread.
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // Leftover bits are dropped unexamined, so "TQ" and "TR" both give "M".
    return out;
}

}  // namespace

std::string sha256(std::string_view data) {
    return digest(openssl().EVP_sha256(), data, "SHA-256");
}

std::string md5(std::string_view data) {
    return digest(openssl().EVP_md5(), data, "MD5");
}

std::string hmacSHA256(std::string_view key, std::string_view data) {
    EVP_MAC* mac = openssl().EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (mac == nullptr)
        fail("HMAC");
    EVP_MAC_CTX* context = openssl().EVP_MAC_CTX_new(mac);
    // The context holds its own reference to the algorithm, so this one can go now, before the
    // null check, and no path leaks it.
    openssl().EVP_MAC_free(mac);
    if (context == nullptr)
        fail("HMAC");
    char digestName[] = "SHA256";
    // The length 0 tells OpenSSL to measure the name itself, and the end marker closes the list.
    const OSSL_PARAM parameters[] = {
        openssl().OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
        openssl().OSSL_PARAM_construct_end()};
    unsigned char out[EVP_MAX_MD_SIZE];
    std::size_t length = 0;
    // The steps run in this order and stop at the first failure; the result is kept so that the
    // context is freed before fail() throws.
    const bool done = openssl().EVP_MAC_init(context, bytesOf(key), key.size(), parameters) == 1 &&
                      openssl().EVP_MAC_update(context, bytesOf(data), data.size()) == 1 &&
                      openssl().EVP_MAC_final(context, out, &length, sizeof out) == 1;
    openssl().EVP_MAC_CTX_free(context);
    if (!done)
        fail("HMAC-SHA256");
    return std::string(reinterpret_cast<const char*>(out), length);
}

// Defined here so that the header needs no OpenSSL types.
struct MD5Stream::State {
    EVP_MD_CTX* context = nullptr;
    bool finished = false;
};

MD5Stream::MD5Stream() : state_(std::make_unique<State>()) {
    state_->context = openssl().EVP_MD_CTX_new();
    if (state_->context == nullptr ||
        openssl().EVP_DigestInit_ex(state_->context, openssl().EVP_md5(), nullptr) != 1) {
        // The destructor does not run when a constructor throws, so the context is freed here;
        // OpenSSL accepts null for this call.
        openssl().EVP_MD_CTX_free(state_->context);
        fail("MD5");
    }
}

MD5Stream::~MD5Stream() {
    openssl().EVP_MD_CTX_free(state_->context);
}

void MD5Stream::update(std::string_view data) {
    if (state_->finished)
        throw CryptoError("MD5 stream used after finish");
    if (openssl().EVP_DigestUpdate(state_->context, bytesOf(data), data.size()) != 1)
        fail("MD5");
}

std::string MD5Stream::finish() {
    if (state_->finished)
        throw CryptoError("MD5 stream used after finish");
    // Set before the final call, so a stream whose finish fails is spent too.
    state_->finished = true;
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (openssl().EVP_DigestFinal_ex(state_->context, out, &length) != 1)
        fail("MD5");
    return std::string(reinterpret_cast<const char*>(out), length);
}

std::string randomBytes(std::size_t count) {
    std::string out(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        // RAND_bytes takes an int count, so a larger request is filled in pieces of at most
        // INT_MAX. A count of zero skips the loop and gives an empty string.
        const int chunk = static_cast<int>(std::min<std::size_t>(count - done, INT_MAX));
        if (openssl().RAND_bytes(reinterpret_cast<unsigned char*>(out.data() + done), chunk) != 1)
            fail("random bytes");
        done += static_cast<std::size_t>(chunk);
    }
    return out;
}

std::string uuidV4() {
    auto bytes = randomBytes(16);
    // The high four bits become the version: AB turns into 4B.
    bytes[6] = static_cast<char>((static_cast<unsigned char>(bytes[6]) & 0x0F) | 0x40);
    // The top two bits become 10, so this byte's first hex digit is 8, 9, a or b: FF turns into
    // BF.
    bytes[8] = static_cast<char>((static_cast<unsigned char>(bytes[8]) & 0x3F) | 0x80);
    const auto hex = hexLower(bytes);
    // The 32 digits are cut 8-4-4-4-12; byte 6 supplies digits 12 and 13, which puts the "4" at
    // the head of the third group.
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
           "-" + hex.substr(20);
}

std::string hexLower(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Plain char may be signed; without this cast a byte such as FF could index before the
        // table.
        const auto byte = static_cast<unsigned char>(c);
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0xF]);
    }
    return out;
}

std::string base64(std::string_view bytes) {
    return encode(bytes, kStandardAlphabet, true);
}

std::string base64URL(std::string_view bytes) {
    return encode(bytes, kURLAlphabet, false);
}

std::optional<std::string> decodeBase64(std::string_view text) {
    return decode(text, kStandardAlphabet);
}

std::optional<std::string> decodeBase64URL(std::string_view text) {
    return decode(text, kURLAlphabet);
}

}  // namespace vantrel::crypto
