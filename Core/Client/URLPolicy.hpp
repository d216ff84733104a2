// Core/Client/URLPolicy.hpp
//
// Which addresses the system may request: https, and plain http for loopback addresses (127.0.0.0/8,
// ::1, localhost) alone, only when VANTREL_ALLOW_LOOPBACK_HTTP is "1". Every service that is handed an
// address from outside (upload and download addresses, thumbnails, the AI proxy) checks it here before
// any request; the HTTP transport applies the same rule to every hop. Malformed addresses are refused.
//
// The rule is judged by the same URL parser the transport uses, so the two can never disagree: it is
// defined in CurlHTTPClient.cpp.
//
// Thread-safety: free function; safe from any thread.
#pragma once

#include <string_view>

namespace vantrel {

bool isPermittedURL(std::string_view url);

}  // namespace vantrel
