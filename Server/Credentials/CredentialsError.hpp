// Server/Credentials/CredentialsError.hpp
//
// The credentials resolver's failure: no usable App Store Connect key (`missing`) or a one-off key
// whose private key cannot be used (`invalidPEM`). The text carries guidance for the user; it never
// holds key material.
#pragma once

#include <exception>
#include <string>

namespace vantrel::mcp {

class CredentialsError : public std::exception {
public:
    enum class Kind { missing, invalidPEM };

    static CredentialsError missing(std::string text) {
        return CredentialsError(Kind::missing, std::move(text));
    }
    static CredentialsError invalidPEM(std::string text) {
        return CredentialsError(Kind::invalidPEM, std::move(text));
    }

    Kind kind() const noexcept { return kind_; }
    const std::string& text() const noexcept { return text_; }
    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    CredentialsError(Kind kind, std::string text)
        : kind_(kind),
          text_(std::move(text)),
          description_((kind == Kind::missing ? "App Store Connect credentials not configured: "
                                              : "Invalid ASC private key: ") +
                       text_) {}

    Kind kind_;
    std::string text_;
    std::string description_;
};

}  // namespace vantrel::mcp
