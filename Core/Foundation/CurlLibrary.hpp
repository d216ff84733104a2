// Core/Foundation/CurlLibrary.hpp
//
// libcurl, opened at its first use: the functions the HTTP transport and the address check call,
// resolved once per process. A program that never sends a request never loads libcurl or the
// libraries it brings (TLS, HTTP/2, SSH, LDAP, Kerberos and more).
//
// Errors: get throws SharedLibraryError naming "libcurl.so.4" when the library or one of its functions
// is missing; the next call tries again.
//
// Thread-safety: get may be called from any thread; the functions follow libcurl's own rules.
#pragma once

#include <curl/curl.h>

namespace vantrel {

struct CurlLibrary {
    static constexpr const char* fileName = "libcurl.so.4";

    decltype(&::curl_global_init) global_init;
    decltype(&::curl_free) free;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_wakeup) multi_wakeup;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_strerror) multi_strerror;
    decltype(&::curl_share_init) share_init;
    decltype(&::curl_share_setopt) share_setopt;
    decltype(&::curl_url) url;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_set) url_set;

    static const CurlLibrary& get();
};

}  // namespace vantrel
