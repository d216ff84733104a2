// Core/PublicStore/ASOError.hpp
//
// The one error of the public App Store clients (search and lookup, search hints, top charts,
// product pages). Each case carries its payload and
// the text a user sees. `networkFailure` is a transport failure on the way to the public App Store
// (no connection, a time-out, a TLS failure), with the transport's description; it names the store
// that was asked, never App Store Connect.
//
// Thread-safety: immutable value.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace vantrel {

class ASOError : public std::exception {
public:
    enum class Kind { unsupportedCountry, httpError, parseFailure, appNotFound, invalidURL, networkFailure };

    static ASOError unsupportedCountry(std::string country);
    static ASOError httpError(int status);
    static ASOError parseFailure(std::string detail);
    static ASOError appNotFound(std::string appId);
    static ASOError invalidURL();
    static ASOError networkFailure(std::string description);

    // Whether `error` holds a transport failure of the public App Store (networkFailure).
    static bool isTransportFailure(const std::exception_ptr& error);

    Kind kind() const noexcept { return kind_; }
    // The country, detail, app id or transport description; empty for the other cases.
    const std::string& text() const noexcept { return text_; }
    int status() const noexcept { return status_; }

    std::string description() const { return description_; }  // errorDescription
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const ASOError& a, const ASOError& b) {
        return a.kind_ == b.kind_ && a.text_ == b.text_ && a.status_ == b.status_;
    }

private:
    ASOError(Kind kind, std::string text, int status);

    Kind kind_;
    std::string text_;
    int status_ = 0;
    std::string description_;
};

}  // namespace vantrel
