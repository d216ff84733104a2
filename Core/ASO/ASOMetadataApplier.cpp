/*
 * Sends advisor texts to App Store Connect by fetching the editable record, listing its
 * localizations and writing one of them, and turns exceptions from those calls into outcomes. A
 * rewrite is applied in two independent halves, title and subtitle on the app info and keywords on
 * the version, so one can succeed while the other fails. Localized keywords share one version and
 * one listing, then are written locale by locale. Nothing already written is rolled back when a
 * later step fails.
 */
#include "Core/ASO/ASOMetadataApplier.hpp"

#include <algorithm>
#include <exception>
#include <optional>

#include "Core/Foundation/ErrorText.hpp"
#include "Core/Metadata/LocalizationWriter.hpp"

namespace vantrel {

namespace {

using Outcome = ASOMetadataApplier::Outcome;

// The error's text for the user; App Store Connect errors give their own wording.
std::string describe(const std::exception_ptr& error) {
    return errorDescription(error, "Unknown error.");
}

// Runs the body and hands back what it threw, or null on success, so a caller can test and return
// in one if. Results leave through captured variables, which keep their initial value when the
// call throws. Any exception is caught, including one raised because of a stop request, and so
// ends up as a failed outcome.
template <class Body>
std::exception_ptr attempt(Body&& body) {
    try {
        body();
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

// The pointer refers into the given vector, which must outlive it and stay unchanged. A version
// without a platform is passed over, and null means that none matched.
const ASCResource<AppStoreVersionAttributes>* firstOfPlatform(
    const std::vector<ASCResource<AppStoreVersionAttributes>>& versions, const std::string& platform) {
    const auto found = std::find_if(versions.begin(), versions.end(), [&](const auto& version) {
        return version.attributes.platform && *version.attributes.platform == platform;
    });
    return found == versions.end() ? nullptr : &*found;
}

}  // namespace

// A skipped half is neither failed nor applied, so both this and anyApplied are false when both
// halves were skipped.
bool ASOMetadataApplier::ApplyResult::anyFailed() const {
    return appInfoUpdate.kind == Outcome::Kind::failed || versionUpdate.kind == Outcome::Kind::failed;
}

bool ASOMetadataApplier::ApplyResult::anyApplied() const {
    return appInfoUpdate.kind == Outcome::Kind::applied || versionUpdate.kind == Outcome::Kind::applied;
}

// Failed and applied can both be true here, as locales succeed or fail separately; with no
// outcomes both are false.
bool ASOMetadataApplier::LocalizedApplyResult::anyFailed() const {
    return std::any_of(outcomes.begin(), outcomes.end(),
                       [](const auto& entry) { return entry.second.kind == Outcome::Kind::failed; });
}

bool ASOMetadataApplier::LocalizedApplyResult::anyApplied() const {
    return std::any_of(outcomes.begin(), outcomes.end(),
                       [](const auto& entry) { return entry.second.kind == Outcome::Kind::applied; });
}

ASOMetadataApplier::ApplyResult ASOMetadataApplier::apply(const MetadataRewrite& variant,
                                                          const std::string& appStoreId,
                                                          const std::string& platform,
                                                          const std::string& sourceLocale,
                                                          std::stop_token stop) const {
    // Separate statements fix the order, app info before version. The second half runs whatever
    // the first one returned, so a failure there does not hold back the keywords.
    auto appInfoUpdate = applyAppInfo(variant, appStoreId, sourceLocale, stop);
    auto versionUpdate = applyVersion(variant, appStoreId, platform, sourceLocale, stop);
    return {std::move(appInfoUpdate), std::move(versionUpdate)};
}

Outcome ASOMetadataApplier::applyAppInfo(const MetadataRewrite& variant, const std::string& appStoreId,
                                         const std::string& sourceLocale, std::stop_token stop) const {
    std::optional<ASCResource<AppInfoAttributes>> appInfo;
    if (auto error = attempt([&] { appInfo = client_.getEditableAppInfo(appStoreId, stop); }))
        return Outcome::failed("Couldn't fetch AppInfo: " + describe(error));
    // Having no editable record is a skip and not a failure: the request worked, but there is
    // nothing to write to. This check must also come before appInfo is dereferenced below.
    if (!appInfo)
        return Outcome::skipped("No editable AppInfo on ASC.");

    // The full list is fetched first because the writer takes it together with the locale.
    std::vector<ASCResource<AppInfoLocalizationAttributes>> localizations;
    if (auto error = attempt([&] { localizations = client_.getAppInfoLocalizations(appInfo->id, stop); }))
        return Outcome::failed("Couldn't list AppInfo localizations: " + describe(error));
    LocalizationWriter::AppInfoResult written;
    // Only the name and subtitle are set. The variant's keywords belong to the version and are
    // sent by applyVersion.
    if (auto error = attempt([&] {
            written = writer_.writeAppInfo(appInfo->id, localizations, sourceLocale,
                                           {.name = variant.title, .subtitle = variant.subtitle},
                                           std::nullopt, stop);
        }))
        return Outcome::failed("PATCH AppInfo localization failed: " + describe(error));
    // The writer returned normally but had no localization for this locale, so the half is
    // reported as skipped.
    if (written.outcome == LocalizationWriter::Outcome::absent)
        return Outcome::skipped("No " + sourceLocale + " AppInfo localization.");
    return Outcome::applied();
}

Outcome ASOMetadataApplier::applyVersion(const MetadataRewrite& variant, const std::string& appStoreId,
                                         const std::string& platform, const std::string& sourceLocale,
                                         std::stop_token stop) const {
    std::vector<ASCResource<AppStoreVersionAttributes>> versions;
    if (auto error = attempt([&] { versions = client_.getEditableAppStoreVersions(appStoreId, stop); }))
        return Outcome::failed("Couldn't list editable AppStoreVersions: " + describe(error));
    // The fetch is by app and not by platform, so the choice is made here. The pointer stays valid
    // because versions lives to the end of the method and is not changed again.
    const auto* version = firstOfPlatform(versions, platform);
    if (!version)
        return Outcome::skipped("No editable " + platform + " AppStoreVersion. Bump on ASC first.");

    std::vector<ASCResource<AppStoreVersionLocalizationAttributes>> localizations;
    if (auto error =
            attempt([&] { localizations = client_.getAppStoreVersionLocalizations(version->id, stop); }))
        return Outcome::failed("Couldn't list version localizations: " + describe(error));
    LocalizationWriter::VersionResult written;
    // Only the keywords are set in this update; title and subtitle are the concern of
    // applyAppInfo.
    if (auto error = attempt([&] {
            written = writer_.writeVersion(version->id, localizations, sourceLocale,
                                           {.keywords = variant.keywordsField}, stop);
        }))
        return Outcome::failed("PATCH version localization failed: " + describe(error));
    if (written.outcome == LocalizationWriter::Outcome::absent)
        return Outcome::skipped("No " + sourceLocale + " AppStoreVersion localization.");
    return Outcome::applied();
}

ASOMetadataApplier::LocalizedApplyResult ASOMetadataApplier::applyLocalizedKeywords(
    const LocalizedKeywords& keywords, const std::string& appStoreId, const std::string& platform,
    std::stop_token stop) const {
    LocalizedApplyResult result;
    // Used when a step shared by all locales fails or finds nothing: each requested locale gets
    // the same outcome, so the caller still finds an entry for each. Without entries the result is
    // simply empty.
    const auto everyLocale = [&](const Outcome& outcome) {
        for (const auto& entry : keywords.entries)
            result.outcomes[entry.locale] = outcome;
        return result;
    };

    std::vector<ASCResource<AppStoreVersionAttributes>> versions;
    if (auto error = attempt([&] { versions = client_.getEditableAppStoreVersions(appStoreId, stop); }))
        return everyLocale(Outcome::failed("Couldn't list editable versions: " + describe(error)));
    // One version serves all entries, so without a match no locale can be written and each is
    // marked skipped.
    const auto* version = firstOfPlatform(versions, platform);
    if (!version)
        return everyLocale(Outcome::skipped("No editable " + platform + " AppStoreVersion."));

    // Listed once and reused for each entry below, which saves a request per locale.
    std::vector<ASCResource<AppStoreVersionLocalizationAttributes>> localizations;
    if (auto error =
            attempt([&] { localizations = client_.getAppStoreVersionLocalizations(version->id, stop); }))
        return everyLocale(Outcome::failed("Couldn't list localizations: " + describe(error)));

    // Each entry has its own attempt, so one failing locale does not stop the next. If de-DE
    // throws and fr-FR is written, the map holds failed and applied. Outcomes are keyed by locale:
    // when a locale appears twice, both writes are tried and the later outcome replaces the
    // earlier.
    for (const auto& entry : keywords.entries) {
        // Declared inside the loop so that no entry sees the result of the one before.
        LocalizationWriter::VersionResult written;
        const auto error = attempt([&] {
            written = writer_.writeVersion(version->id, localizations, entry.locale,
                                           {.keywords = entry.keywordsField}, stop);
        });
        // The error is tested first, because after a throw the written value is only the default
        // and says nothing about the locale.
        if (error)
            result.outcomes[entry.locale] = Outcome::failed(describe(error));
        else if (written.outcome == LocalizationWriter::Outcome::absent)
            result.outcomes[entry.locale] =
                Outcome::skipped("No " + entry.locale + " localization on ASC. Create it there first.");
        else
            result.outcomes[entry.locale] = Outcome::applied();
    }
    return result;
}

}  // namespace vantrel
