// Core/Client/CurlHTTPClient.hpp
//
// The libcurl implementation of HTTPClient. Accepts https only; plain http is accepted for loopback
// addresses (127.0.0.0/8, ::1, localhost) alone, and only when VANTREL_ALLOW_LOOPBACK_HTTP is "1".
// Certificates and host names are verified. Redirects are followed within the same rules, and an
// Authorization header never travels to another host. All instances share one connection cache.
//
// Thread-safety: immutable; any number of concurrent calls.
#pragma once

#include <memory>

#include "Client/HTTPClient.hpp"

namespace vantrel {

class CurlHTTPClient final : public HTTPClient {
public:
    CurlHTTPClient();
    std::pair<std::string, HTTPResponse> data(const HTTPRequest& request,
                                              std::stop_token stop = {}) const override;

    // The process-wide default transport.
    static std::shared_ptr<const CurlHTTPClient> shared();
};

// True when `url` may be requested under the rules above (https, or loopback http when allowed).
bool isPermittedURL(std::string_view url);

}  // namespace vantrel
