/*
 * Fills a table of libcurl function pointers from the shared library at the first call of get and
 * hands out that one table from then on.
 */
#include "Core/Foundation/CurlLibrary.hpp"

#include "Core/Foundation/SharedLibrary.hpp"

namespace vantrel {

namespace {

// The pointer type comes from the field and the symbol name from "curl_" plus the field's name, so
// easy_init looks up "curl_easy_init". A field added to the struct without a line here stays null.
CurlLibrary resolve(const SharedLibrary& library) {
    CurlLibrary curl{};
#define VANTREL_RESOLVE(member) curl.member = library.function<decltype(curl.member)>("curl_" #member)
    VANTREL_RESOLVE(global_init);
    VANTREL_RESOLVE(free);
    VANTREL_RESOLVE(slist_append);
    VANTREL_RESOLVE(slist_free_all);
    VANTREL_RESOLVE(easy_init);
    VANTREL_RESOLVE(easy_cleanup);
    VANTREL_RESOLVE(easy_reset);
    VANTREL_RESOLVE(easy_setopt);
    VANTREL_RESOLVE(easy_getinfo);
    VANTREL_RESOLVE(easy_strerror);
    VANTREL_RESOLVE(multi_init);
    VANTREL_RESOLVE(multi_cleanup);
    VANTREL_RESOLVE(multi_add_handle);
    VANTREL_RESOLVE(multi_remove_handle);
    VANTREL_RESOLVE(multi_perform);
    VANTREL_RESOLVE(multi_poll);
    VANTREL_RESOLVE(multi_wakeup);
    VANTREL_RESOLVE(multi_info_read);
    VANTREL_RESOLVE(multi_strerror);
    VANTREL_RESOLVE(share_init);
    VANTREL_RESOLVE(share_setopt);
    VANTREL_RESOLVE(url);
    VANTREL_RESOLVE(url_cleanup);
    VANTREL_RESOLVE(url_get);
    VANTREL_RESOLVE(url_set);
#undef VANTREL_RESOLVE
    return curl;
}

}  // namespace

const CurlLibrary& CurlLibrary::get() {
    // A throw leaves the static unmade, so a later call tries again.
    static const CurlLibrary curl = resolve(SharedLibrary::open(fileName));
    return curl;
}

}  // namespace vantrel
