/*
 * Reads, writes and deletes single credentials in the desktop keyring by calling libsecret through
 * SecretLibrary. Each operation first asks a helper why the keyring cannot be used, since loading
 * the library can throw. The answer is a sentence, or absent when nothing stands in the way:
 * lookup turns it into a plain miss, while store and remove throw it as a SecretBackendError with
 * a true flag. A refusal by a service that did answer is thrown with the flag false.
 */
#include "Core/Stores/LibsecretBackend.hpp"

#include <unistd.h>
#include <cstdlib>
#include <memory>

#include "Core/Foundation/SharedLibrary.hpp"
#include "Core/Stores/SecretLibrary.hpp"

namespace vantrel {
namespace {

const SecretLibrary& secret() {
    return SecretLibrary::get();
}

const SecretSchema* credentialSchema() {
    // Built once and kept for the life of the process, so the returned pointer stays valid.
    // Value-initialising the struct leaves a null name after the second attribute, which is where
    // libsecret stops reading the list.
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "com.quenlow.pondrel.Credential";
        // Without flags libsecret matches the schema name too, so items stored under one name are
        // not found under another.
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "service";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        s.attributes[1].name = "account";
        s.attributes[1].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

struct HashTableDeleter {
    void operator()(GHashTable* table) const { secret().hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableDeleter>;

// The strings must outlive the table; they are the caller's arguments.
Attributes attributesFor(const std::string& service, const std::string& account) {
    // Hashing and comparing by content lets libsecret find "service" and "account" from its own
    // strings. No destroy functions are given, so the table frees neither keys nor values.
    Attributes table(secret().hash_table_new(secret().str_hash, secret().str_equal));
    secret().hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    secret().hash_table_insert(table.get(), const_cast<char*>("account"), const_cast<char*>(account.c_str()));
    return table;
}

// Takes ownership of the error: the text is copied before the free, and the caller's pointer must
// not be used afterwards.
std::string takeMessage(GError* error) {
    std::string message = error && error->message ? error->message : "unknown error";
    if (error)
        secret().error_free(error);
    return message;
}

// Without a session bus address libsecret would try to autolaunch one; a headless server has none.
std::optional<std::string> missingBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return std::nullopt;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && ::access((std::string(runtime) + "/bus").c_str(), F_OK) == 0)
        return std::nullopt;
    return std::string("no D-Bus session bus is running");
}

// Why the keyring cannot be used at all: no session bus, or no libsecret to speak to it.
std::optional<std::string> missingBusOrLibrary() {
    if (auto problem = missingBus())
        return problem;
    try {
        // Called only to make the library load here, where a failure becomes a sentence instead of
        // an exception in a later call.
        secret();
    } catch (const SharedLibraryError& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

// The service and its default collection, or the reason there is none. Never prompts.
std::optional<std::string> defaultCollectionProblem(bool requireUnlocked) {
    if (auto problem = missingBusOrLibrary())
        return problem;
    GError* error = nullptr;
    SecretService* service = secret().service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service)
        return "no Secret Service is reachable (" + takeMessage(error) + ")";
    SecretCollection* collection = secret().collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    secret().object_unref(service);
    if (!collection) {
        // No collection and no error means that the service answered but the default alias names
        // nothing.
        if (error)
            return "the Secret Service did not answer (" + takeMessage(error) + ")";
        return std::string("the Secret Service has no default keyring");
    }
    const bool locked = secret().collection_get_locked(collection);
    secret().object_unref(collection);
    // store passes false, because libsecret can ask the user to unlock the keyring while it
    // stores.
    if (requireUnlocked && locked)
        return std::string("the default keyring is locked");
    return std::nullopt;
}

}  // namespace

std::optional<std::string> LibsecretBackend::lookup(const std::string& service,
                                                    const std::string& account) const {
    if (missingBusOrLibrary())
        return std::nullopt;
    auto attributes = attributesFor(service, account);
    GError* error = nullptr;
    gchar* value = secret().password_lookupv_sync(credentialSchema(), attributes.get(), nullptr, &error);
    // A failed lookup and a missing item both end as absent; unreachableReason is the way to tell
    // them apart.
    if (error)
        secret().error_free(error);
    if (!value)
        return std::nullopt;
    std::string out(value);
    secret().password_free(value);
    return out;
}

void LibsecretBackend::store(const std::string& service, const std::string& account,
                             const std::string& value) const {
    if (auto problem = defaultCollectionProblem(false))
        throw SecretBackendError(true, *problem);
    auto attributes = attributesFor(service, account);
    const std::string label = service + " " + account;
    GError* error = nullptr;
    if (!secret().password_storev_sync(credentialSchema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                       label.c_str(), value.c_str(), nullptr, &error)) {
        throw SecretBackendError(false,
                                 "the Secret Service refused to store the item (" + takeMessage(error) + ")");
    }
}

void LibsecretBackend::remove(const std::string& service, const std::string& account) const {
    if (auto problem = missingBusOrLibrary())
        throw SecretBackendError(true, *problem);
    GError* error = nullptr;
    // Connecting first separates an unreachable service (flag true) from a refused removal (flag
    // false).
    SecretService* reachable = secret().service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!reachable)
        throw SecretBackendError(true, "no Secret Service is reachable (" + takeMessage(error) + ")");
    secret().object_unref(reachable);
    auto attributes = attributesFor(service, account);
    secret().password_clearv_sync(credentialSchema(), attributes.get(), nullptr, &error);
    // The call's result is also false when no item matched, so only the error counts and removing
    // an absent account succeeds.
    if (error) {
        throw SecretBackendError(
            false, "the Secret Service refused to remove the item (" + takeMessage(error) + ")");
    }
}

std::optional<std::string> LibsecretBackend::unavailableReason() {
    return defaultCollectionProblem(true);
}

std::optional<std::string> LibsecretBackend::unreachableReason() const {
    return unavailableReason();
}

}  // namespace vantrel
