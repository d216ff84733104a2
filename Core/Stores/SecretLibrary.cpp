/*
 * Fills one table of function pointers from the opened library on the first call of get and
 * returns that same table from then on. Callers reach libsecret and GLib through its members.
 */
#include "Core/Stores/SecretLibrary.hpp"

#include "Core/Foundation/SharedLibrary.hpp"

namespace vantrel {

namespace {

SecretLibrary resolve(const SharedLibrary& library) {
    SecretLibrary secret{};
// Joins the prefix to the member's own name, so service_get_sync is looked up as
// "secret_service_get_sync". Renaming a member therefore changes the symbol asked for.
#define VANTREL_RESOLVE(member, prefix) \
    secret.member = library.function<decltype(secret.member)>(prefix #member)
    VANTREL_RESOLVE(service_get_sync, "secret_");
    VANTREL_RESOLVE(collection_for_alias_sync, "secret_");
    VANTREL_RESOLVE(collection_get_locked, "secret_");
    VANTREL_RESOLVE(password_lookupv_sync, "secret_");
    VANTREL_RESOLVE(password_storev_sync, "secret_");
    VANTREL_RESOLVE(password_clearv_sync, "secret_");
    VANTREL_RESOLVE(password_free, "secret_");
    VANTREL_RESOLVE(hash_table_new, "g_");
    VANTREL_RESOLVE(hash_table_insert, "g_");
    VANTREL_RESOLVE(hash_table_unref, "g_");
    VANTREL_RESOLVE(str_hash, "g_");
    VANTREL_RESOLVE(str_equal, "g_");
    VANTREL_RESOLVE(error_free, "g_");
    VANTREL_RESOLVE(object_unref, "g_");
#undef VANTREL_RESOLVE
    return secret;
}

}  // namespace

const SecretLibrary& SecretLibrary::get() {
    // A throw leaves the static unmade, so a later call tries again.
    static const SecretLibrary secret = resolve(SharedLibrary::open(fileName));
    return secret;
}

}  // namespace vantrel
