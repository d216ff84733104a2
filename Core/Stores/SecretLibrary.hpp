// Core/Stores/SecretLibrary.hpp
//
// libsecret, opened at its first use: the Secret Service functions the keyring backend calls and the
// few GLib functions that go with them (found through libsecret's own dependencies), resolved once per
// process. A program that never reads the keyring never loads libsecret, GLib or GIO.
//
// Errors: get throws SharedLibraryError naming "libsecret-1.so.0" when the library or one of its
// functions is missing; the next call tries again.
//
// Thread-safety: get may be called from any thread; the functions follow libsecret's own rules.
#pragma once

#include <libsecret/secret.h>

namespace vantrel {

struct SecretLibrary {
    static constexpr const char* fileName = "libsecret-1.so.0";

    decltype(&::secret_service_get_sync) service_get_sync;
    decltype(&::secret_collection_for_alias_sync) collection_for_alias_sync;
    decltype(&::secret_collection_get_locked) collection_get_locked;
    decltype(&::secret_password_lookupv_sync) password_lookupv_sync;
    decltype(&::secret_password_storev_sync) password_storev_sync;
    decltype(&::secret_password_clearv_sync) password_clearv_sync;
    decltype(&::secret_password_free) password_free;
    decltype(&::g_hash_table_new) hash_table_new;
    decltype(&::g_hash_table_insert) hash_table_insert;
    decltype(&::g_hash_table_unref) hash_table_unref;
    decltype(&::g_str_hash) str_hash;
    decltype(&::g_str_equal) str_equal;
    decltype(&::g_error_free) error_free;
    decltype(&::g_object_unref) object_unref;

    static const SecretLibrary& get();
};

}  // namespace vantrel
