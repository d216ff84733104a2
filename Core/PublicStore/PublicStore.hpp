// Core/PublicStore/PublicStore.hpp
//
// What the public App Store clients share: their base addresses, each a setting with the public host
// as default and an environment variable over it, and the one GET each call sends (60 seconds at
// most in all, however the bytes trickle; the caller's headers and nothing else, no status check). Its
// transport failures name the public App Store.
//
//   VANTREL_ITUNES_BASE_URL         search, lookup and the legacy chart feed  https://itunes.apple.com
//   VANTREL_SEARCH_HINTS_BASE_URL   search hints                     https://search.itunes.apple.com
//   VANTREL_CHARTS_BASE_URL         the marketing-tools chart feed   https://rss.marketingtools.apple.com
//   VANTREL_APPSTORE_WEB_BASE_URL   product pages                    https://apps.apple.com
//
// VANTREL_PUBLIC_STORE_DEADLINE_SECONDS, a whole number from 1 to 60, shortens the 60 seconds, so a
// test of a trickling store need not wait them out; any other value leaves them.
//
// A base is scheme, host and optional port; trailing slashes are dropped. A base that is not such an
// address makes every call fail with ASOError invalidURL before anything is sent.
//
// Thread-safety: free functions; the environment is read at each call.
#pragma once

#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "Core/Client/HTTPClient.hpp"

namespace vantrel::publicstore {

std::string itunesBaseURL();
std::string searchHintsBaseURL();
std::string chartsBaseURL();
std::string appStoreWebBaseURL();

// The longest one GET may last in all, and the one it lasts: the deadline's setting when valid.
inline constexpr std::chrono::seconds kRequestDeadline{60};
std::chrono::seconds requestDeadline();

// The base without trailing slashes.
std::string normalizedBase(std::string base);
// Throws ASOError invalidURL unless `base` is "http://" or "https://", a host of letters, digits,
// ".", "-" (or a bracketed IPv6 address) and an optional ":port".
void requireValidBase(std::string_view base);

// Sends one GET to `url` with `headers`. A transport failure of the HTTP seam (ASCError
// networkFailure or invalidResponse) is thrown as ASOError networkFailure with the transport's
// description, an answer over the request's bound as ASOError parseFailure; a stop request passes
// unchanged (ASCError cancelled).
std::pair<std::string, HTTPResponse> get(const HTTPClient& http, std::string url, HTTPHeaders headers,
                                         std::stop_token stop);

}  // namespace vantrel::publicstore
