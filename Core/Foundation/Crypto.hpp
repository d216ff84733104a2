// Core/Foundation/Crypto.hpp
//
// Digests, MACs, randomness and the byte encodings, on OpenSSL 3. Bytes travel as std::string.
// Failures of the library (which do not happen with valid arguments) throw CryptoError.
//
// Thread-safety: free functions are safe anywhere; one MD5Stream belongs to one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel::crypto {

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string sha256(std::string_view data);                            // 32 raw bytes
std::string hmacSHA256(std::string_view key, std::string_view data);  // 32 raw bytes
std::string md5(std::string_view data);                               // 16 raw bytes

// MD5 over data fed in pieces (files streamed in chunks).
class MD5Stream {
public:
    MD5Stream();
    ~MD5Stream();
    MD5Stream(const MD5Stream&) = delete;
    MD5Stream& operator=(const MD5Stream&) = delete;
    void update(std::string_view data);
    std::string finish();  // 16 raw bytes; the stream is spent afterwards

private:
    struct State;
    std::unique_ptr<State> state_;
};

std::string randomBytes(std::size_t count);
// Random (version 4) UUID in lower case: "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
std::string uuidV4();

std::string hexLower(std::string_view bytes);
std::string base64(std::string_view bytes);     // standard alphabet, padded
std::string base64URL(std::string_view bytes);  // URL alphabet, no padding
// Absent when the text is not valid base64 (standard alphabet, padding optional, no white space).
std::optional<std::string> decodeBase64(std::string_view text);
std::optional<std::string> decodeBase64URL(std::string_view text);

}  // namespace vantrel::crypto
