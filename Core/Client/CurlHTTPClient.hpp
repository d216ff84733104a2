// Core/Client/CurlHTTPClient.hpp
//
// The libcurl implementation of HTTPClient. Every hop must pass isPermittedURL (URLPolicy.hpp,
// defined here beside the parser it shares): https, or loopback http when allowed.
// Certificates and host names are verified. Redirects (at most 10) are followed here, each hop checked
// by the same rules; the Authorization and Cookie headers are dropped for good once a hop leaves the
// first scheme, host and port; 303 (and 301/302 after a POST) continue as a body-less GET.
//
// Errors: an address whose scheme isn't http or https (file:, ftp:) gives invalidResponse, as it can
// give no HTTP response, and a redirect to one gives networkFailure naming where it pointed, followed
// no further; an http address outside the rules, a malformed address or a malformed header
// gives networkFailure before anything is sent; so do transport failures, with libcurl's description.
// The request's timeout is the longest the exchange may stay idle (no byte moving), as with the
// platform's requests; zero or less means no limit. The request's deadline, when set, bounds the
// whole exchange from this call on, redirects included. A body longer than the request's maxResponseBytes
// ends the transfer with answerTooLarge. A stop request ends the transfer at once and
// gives cancelled. Nothing of a request or response is logged.
//
// Connections: DNS answers and TLS sessions are shared by all transfers; finished connections are kept
// in a process-wide pool of libcurl handles, so all instances share one connection cache.
//
// libcurl is opened at the first request, not when a client is made, so a program starts without it.
//
// Thread-safety: immutable; any number of concurrent calls.
#pragma once

#include <memory>

#include "Core/Client/HTTPClient.hpp"
#include "Core/Client/URLPolicy.hpp"

namespace vantrel {

class CurlHTTPClient final : public HTTPClient {
public:
    std::pair<std::string, HTTPResponse> data(const HTTPRequest& request,
                                              std::stop_token stop = {}) const override;

    // The process-wide default transport.
    static std::shared_ptr<const CurlHTTPClient> shared();
};

}  // namespace vantrel
