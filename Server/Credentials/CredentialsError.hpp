// Server/Credentials/CredentialsError.hpp
//
// The credentials resolver's failure: no usable App Store Connect key (`missing`), a one-off key
// whose private key cannot be used (`invalidPEM`), or a stored key whose private key sits in a
// Secret Service that cannot be reached (`unreachable`). The text carries guidance for the user; it
// never holds key material.
#pragma once

#include <exception>
#include <string>

namespace vantrel::mcp {

class CredentialsError : public std::exception {
public:
    enum class Kind { missing, invalidPEM, unreachable };

    static CredentialsError missing(std::string text) {
        return CredentialsError(Kind::missing, std::move(text));
    }
    static CredentialsError invalidPEM(std::string text) {
        return CredentialsError(Kind::invalidPEM, std::move(text));
    }
    static CredentialsError unreachable(std::string text) {
        return CredentialsError(Kind::unreachable, std::move(text));
    }

    Kind kind() const noexcept { return kind_; }
    const std::string& text() const noexcept { return text_; }
    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    CredentialsError(Kind kind, std::string text)
        : kind_(kind), text_(std::move(text)), description_(prefix(kind) + text_) {}

    static std::string prefix(Kind kind) {
        switch (kind) {
            case Kind::missing:
                return "App Store Connect credentials not configured: ";
            case Kind::invalidPEM:
                return "Invalid ASC private key: ";
            case Kind::unreachable:
                return "App Store Connect credentials cannot be read: ";
        }
        return {};
    }

    Kind kind_;
    std::string text_;
    std::string description_;
};

}  // namespace vantrel::mcp
