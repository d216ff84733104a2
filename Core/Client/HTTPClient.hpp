// Core/Client/HTTPClient.hpp
//
// The one HTTP seam of every network client: a request in, the body and the response out. Any HTTP
// status is a normal return; the seam adds nothing to the request (no header, no retry, no status
// check). Transport failures throw ASCError: `cancelled` when the stop token was requested (the
// transfer is ended at once), `invalidResponse` for a non-HTTP answer (an address whose scheme isn't
// http or https), `answerTooLarge` for an answer longer than the request's `maxResponseBytes`, and
// `networkFailure` with the transport's description for everything else (refused address, time-out,
// TLS failure).
//
// Thread-safety: implementations are immutable and may be called from many threads at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

using HTTPHeaders = std::vector<std::pair<std::string, std::string>>;

// Case-insensitive lookup of the first header of that name.
std::optional<std::string> headerValue(const HTTPHeaders& headers, std::string_view name);

struct HTTPRequest {
    std::string method = "GET";
    std::string url;
    HTTPHeaders headers;
    std::string body;
    std::chrono::milliseconds timeout{60000};  // longest idle time, as with the platform's requests
    // The longest the whole exchange may last, redirects included, however steadily bytes trickle in;
    // zero or less means none. Past it the request fails as a time-out.
    std::chrono::milliseconds deadline{0};
    // The largest body accepted; a longer answer fails (answerTooLarge) rather than fill memory.
    std::size_t maxResponseBytes = kDefaultMaxResponseBytes;

    static constexpr std::size_t kDefaultMaxResponseBytes = 64u * 1024 * 1024;
    // Report files and analytics segments are larger than any JSON:API page.
    static constexpr std::size_t kMaxDownloadBytes = 1024u * 1024 * 1024;

    // Replaces every header of that name (case-insensitive) with one value.
    void setHeader(std::string_view name, std::string value);
    std::optional<std::string> header(std::string_view name) const { return headerValue(headers, name); }
};

struct HTTPResponse {
    int statusCode = 0;
    HTTPHeaders headers;
    std::string url;  // the final address, after redirects

    std::optional<std::string> header(std::string_view name) const { return headerValue(headers, name); }
};

class HTTPClient {
public:
    virtual ~HTTPClient() = default;
    // Returns the response body and the response. Throws ASCError.
    virtual std::pair<std::string, HTTPResponse> data(const HTTPRequest& request,
                                                      std::stop_token stop = {}) const = 0;
};

}  // namespace vantrel
