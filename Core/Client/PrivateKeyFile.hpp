// Core/Client/PrivateKeyFile.hpp
//
// Reads the private key file ("AuthKey_….p8") a user picked or dropped for an App Store Connect API key,
// and says why a file is refused: missing, a folder, a device, pipe or socket, larger than any key, not
// UTF-8 text, or text that is not a usable key (the key's own reason: encrypted, not elliptic-curve, not
// P-256). Never blocks on a pipe or a device, never reads more than ASCAuth::keyFileLimit, follows a
// link to what it names, and never puts key text into the problem.
//
// Thread-safety: a pure function over the file system; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vantrel {

struct PrivateKeyFileReading {
    // What a refusal is shown after: "Could not read .p8 file: it is a folder".
    static constexpr const char* refusalPrefix = "Could not read .p8 file: ";

    std::string pem;      // the file's text, unchanged; empty when refused
    std::string problem;  // why it is refused, in words that follow refusalPrefix; empty when usable

    bool usable() const noexcept { return problem.empty(); }
};

PrivateKeyFileReading readPrivateKeyFile(const std::filesystem::path& file);

// A size as people read it: "312 bytes", "64 KB", "50 MB" (units of 1,000).
std::string readableByteCount(std::uintmax_t bytes);

}  // namespace vantrel
