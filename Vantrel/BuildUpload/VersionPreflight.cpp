/*
 * Compares the project's marketing version and build number with the records on App Store Connect
 * and writes back what has to change through the bumper. Both public steps follow one pattern:
 * read the local value, query the service through a client from the maker, decide, and report the
 * decision to the log callback. They share no result, so neither needs the other to have run. An
 * empty App Store ID skips the service queries. The marketing step can stop the build by throwing,
 * while the build-number step turns failures into log lines and lets the build go on.
 */
#include "Vantrel/BuildUpload/VersionPreflight.hpp"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <vector>

#include "Core/Build/XcodeVersionError.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Records/AppRecords.hpp"
#include "Vantrel/BuildUpload/BuildPreflightError.hpp"

namespace vantrel::app {

namespace {

const Logger& logger() {
    static const Logger instance(std::string(kLogSubsystem), "BuildController");
    return instance;
}

bool isEditableState(const std::string& state) {
    const auto& editable = AppStoreVersionState::editable;
    return std::find(editable.begin(), editable.end(), state) != editable.end();
}

// The cast looks behind the std::exception reference for the richer error type, whose own
// description is preferred; an empty description falls back to what().
std::string xcodeErrorText(const std::exception& error) {
    if (const auto* xcode = dynamic_cast<const XcodeVersionError*>(&error))
        if (!xcode->errorDescription().empty())
            return xcode->errorDescription();
    return error.what();
}

}  // namespace

// The bumper is kept by address and not owned, so it must outlive this object. The other arguments
// are held by value.
VersionPreflight::VersionPreflight(const XcodeVersionBumper& bumper, ClientMaker makeClient,
                                   std::string appStoreId, TargetPlatform platform, Log log)
    : bumper_(&bumper),
      makeClient_(std::move(makeClient)),
      appStoreId_(std::move(appStoreId)),
      platform_(platform),
      log_(std::move(log)) {}

std::string VersionPreflight::ascPlatform(TargetPlatform platform) {
    return platform == TargetPlatform::macOS ? "MAC_OS" : "IOS";
}

// from_chars accepts a leading minus but no plus, so a plus is dropped first. The parse must also
// end at the last character: "42" and "+42" give 42, while "42b", "1.2", an empty text and a
// number too large for 64 bits give nothing.
std::optional<long long> VersionPreflight::parseWholeNumber(const std::string& text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty() || (digits.front() == '-' && digits.size() == 1))
        return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::string VersionPreflight::nextMarketingVersion(const std::string& version) {
    std::vector<long long> numbers;
    std::size_t start = 0;
    while (start <= version.size()) {
        // For the last piece find returns npos, which min brings down to the text's length, so
        // start ends one past it and the loop stops. Without that clamp npos + 1 would wrap to 0
        // and the loop would begin again.
        const auto dot = std::min(version.find('.', start), version.size());
        const std::string piece = version.substr(start, dot - start);
        if (!piece.empty()) {
            const auto number = parseWholeNumber(piece);
            if (!number)
                return version;
            numbers.push_back(*number);
        }
        start = dot + 1;
    }
    if (numbers.empty() || numbers.back() == std::numeric_limits<long long>::max())
        return version;
    ++numbers.back();
    std::string next;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        next += (i ? "." : "") + std::to_string(numbers[i]);
    return next;
}

// With a local 1.2.0, an editable 1.3.0 sets the project to 1.3.0 and an editable 1.2.0 changes
// nothing. With no editable version, a closed 1.2.0 throws and suggests 1.2.1.
void VersionPreflight::syncMarketingVersion(const std::filesystem::path& projectURL,
                                            std::stop_token stop) const {
    if (appStoreId_.empty())
        return log_("Skipping marketing-version preflight: app has no App Store ID.");
    std::optional<std::string> local;
    try {
        local = bumper_->readMarketingVersion(projectURL, stop);
    } catch (const std::exception& error) {
        return log_("Skipping marketing-version preflight: couldn't read project's MARKETING_VERSION (" +
                    std::string(error.what()) + ").");
    }
    if (!local)
        return log_(
            "Skipping marketing-version preflight: project doesn't expose MARKETING_VERSION via agvtool. "
            "Set the Versioning System to Apple Generic to enable this check.");
    // Both lists are fetched before anything is decided, so a failure in either query skips the
    // check with the project still untouched.
    std::optional<std::string> editable;
    std::vector<ASCResource<AppStoreVersionAttributes>> recent;
    try {
        const auto client = makeClient_();
        for (const auto& version : client->getEditableAppStoreVersions(appStoreId_, stop)) {
            if (version.attributes.platform == ascPlatform(platform_)) {
                editable = version.attributes.versionString;
                break;
            }
        }
        recent = client->getRecentAppStoreVersions(appStoreId_, stop);
    } catch (const std::exception& error) {
        return log_("Skipping marketing-version preflight: ASC query failed (" + std::string(error.what()) +
                    "). If upload fails on version, bump MARKETING_VERSION manually in Xcode.");
    }
    if (editable && *editable == *local)
        return log_("MARKETING_VERSION " + *local + " matches the editable ASC version \u2014 good.");
    // A failed write throws instead of being logged: the local version is known to differ from the
    // editable one at this point, so going on would archive the wrong version.
    if (editable) {
        try {
            const auto set = bumper_->setMarketingVersion(*editable, projectURL, stop);
            return log_("Synced MARKETING_VERSION " + *local + " \u2192 " + set +
                        " to match the editable ASC version.");
        } catch (const std::exception& error) {
            throw BuildPreflightError::localVersionMismatch(*local, *editable, xcodeErrorText(error));
        }
    }
    // Reached only when the platform has no editable version. A matching record without a state,
    // or with an editable one, does not stop the build.
    for (const auto& version : recent) {
        const auto& state = version.attributes.appStoreState;
        if (version.attributes.versionString == *local && state && !isEditableState(*state))
            throw BuildPreflightError::versionAlreadyClosed(*local, *state, nextMarketingVersion(*local));
    }
    log_("No editable ASC version yet. Local MARKETING_VERSION " + *local +
         " \u2014 proceeding (you'll need an editable version on ASC for the build to attach later).");
}

// Returns 0 when there is no App Store ID, no numeric build or the query fails, which leaves the
// decision to the local number. Build versions that are not whole numbers, such as 1.2.3, are
// passed over.
long long VersionPreflight::highestUploadedBuildNumber(std::stop_token stop) const {
    if (appStoreId_.empty())
        return 0;
    try {
        long long highest = 0;
        for (const auto& build :
             makeClient_()->getRecentBuilds(appStoreId_, ascPlatform(platform_), std::nullopt, 50, stop))
            if (const auto number =
                    build.attributes.version ? parseWholeNumber(*build.attributes.version) : std::nullopt)
                highest = std::max(highest, *number);
        return highest;
    } catch (const std::exception& error) {
        logger().notice("Smart-increment: could not query ASC (" + std::string(error.what()) +
                        ") \u2014 falling back to local+1.");
        log_("Couldn't query ASC for last build number (" + std::string(error.what()) +
             "). Falling back to local+1.");
        return 0;
    }
}

void VersionPreflight::smartIncrementBuildNumber(const std::filesystem::path& projectURL,
                                                 std::stop_token stop) const {
    // A build number that is missing, unreadable or not a whole number counts as 0, so the
    // uploaded number then decides.
    long long local = 0;
    try {
        if (const auto read = bumper_->readBuildNumber(projectURL, stop))
            local = parseWholeNumber(*read).value_or(0);
    } catch (const std::exception&) {
    }
    const long long uploaded = highestUploadedBuildNumber(stop);
    const long long larger = std::max(local, uploaded);
    // Checked before the addition below, because adding one to the largest value would overflow a
    // signed number.
    if (larger == std::numeric_limits<long long>::max())
        return log_("Couldn't auto-increment build number: " + std::to_string(larger) +
                    " is the largest build number there is.");
    const long long target = larger + 1;
    try {
        // With local 12 and uploaded 12 a plain increment is enough. With local 7 and uploaded 12
        // it would give only 8, so the target 13 is set outright.
        if (local >= uploaded) {
            const auto raised = bumper_->incrementBuildNumber(projectURL, stop);
            log_("Bumped CFBundleVersion to " + raised + " (ASC max was " + std::to_string(uploaded) + ").");
        } else {
            const auto set = bumper_->setBuildNumber(std::to_string(target), projectURL, stop);
            log_("Bumped CFBundleVersion to " + set + " (skipped ahead past ASC's existing build #" +
                 std::to_string(uploaded) + ").");
        }
    } catch (const XcodeVersionError& error) {
        const auto description =
            error.errorDescription().empty() ? std::string("unknown") : error.errorDescription();
        log_("Couldn't auto-increment build number: " + description +
             ". If upload fails on duplicate, set CFBundleVersion to " + std::to_string(target) +
             " in Xcode and retry.");
    } catch (const std::exception& error) {
        log_("Couldn't auto-increment build number: " + std::string(error.what()) + ". Target was " +
             std::to_string(target) + ".");
    }
}

}  // namespace vantrel::app
