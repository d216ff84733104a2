/*
 * Finds an app's store id and its icon address through two injected lookups, turning failures into
 * a log line and an empty result. A stored id is returned without a request; otherwise the bundle
 * id is looked up with a client made for that app's own name space. An id found this way is
 * returned but not written to the app, so a caller that wants to spare the next request has to
 * keep it.
 */
#include "Vantrel/Metadata/AppStoreLookups.hpp"

#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/ErrorText.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel::app {

using text::trimmedWhiteSpace;

namespace {

// The icon comes from the public App Store's lookup, whose transport errors arrive as App Store
// Connect's; the log names the service that was asked.
std::string iconFailureText(std::exception_ptr error) {
    // Rethrowing recovers the type behind the pointer. It must not be null, which holds because
    // iconURL() passes the exception it is handling.
    try {
        std::rethrow_exception(error);
    } catch (const ASCError& failure) {
        if (failure.kind() == ASCError::Kind::networkFailure)
            return "Couldn't reach the App Store lookup service (" + failure.text() + ")";
        if (failure.kind() == ASCError::Kind::answerTooLarge)
            return "The App Store lookup service sent an answer too large to read (" + failure.text() + ")";
        if (failure.kind() == ASCError::Kind::decodingFailed)
            return "The App Store lookup service sent an answer Vantrel couldn't read (" + failure.text() +
                   ")";
        return failure.description();
    } catch (...) {
        return errorDescription(error, "Unknown error");
    }
}

}  // namespace

AppStoreLookups::AppStoreLookups(StoredKeyClients clients, IconLookup icons, Logger logger)
    : clients_(std::move(clients)), icons_(std::move(icons)), logger_(std::move(logger)) {}

std::optional<std::string> AppStoreLookups::appStoreId(const ManagedApp& app, std::stop_token stop) const {
    // An id of white space alone counts as not stored.
    const std::string stored = trimmedWhiteSpace(app.appStoreId);
    if (!stored.empty())
        return stored;
    const std::string bundleId = trimmedWhiteSpace(app.bundleId);
    if (bundleId.empty() || !clients_)
        return std::nullopt;
    try {
        // Making the client belongs inside the try, so that a failure to get one is logged like a
        // failed request.
        const auto client = clients_(ASCCredentialsLoader::appNameSpace(app.id));
        const auto apps = client->getApps(bundleId, 1, stop);
        // Only the first app is looked at; an empty id there counts as no match.
        if (!apps.empty() && !apps.front().id.empty()) {
            logger_.notice("Self-healed appStoreId for " + app.bundleId + " → " + apps.front().id);
            return apps.front().id;
        }
        logger_.notice("ensureAppStoreId: no ASC app matches bundleId " + bundleId);
    } catch (...) {
        logger_.error("ensureAppStoreId lookup failed: " + errorDescription(std::current_exception(), ""));
    }
    // No match and a failed request both end here, so only the log tells them apart.
    return std::nullopt;
}

std::optional<std::string> AppStoreLookups::iconURL(const std::string& appStoreId,
                                                    std::stop_token stop) const {
    if (!icons_)
        return std::nullopt;
    try {
        return icons_(appStoreId, stop);
    } catch (...) {
        logger_.notice("Icon fetch failed: " + iconFailureText(std::current_exception()));
        return std::nullopt;
    }
}

}  // namespace vantrel::app
