#include "Core/Metadata/MetadataStore.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/ErrorText.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/AppleLocales.hpp"
#include "Core/Metadata/LocalizationWriter.hpp"
#include "Core/Records/PatchBodies.hpp"

namespace vantrel {

namespace {

bool isVersionField(FieldType field) {
    return field != FieldType::name && field != FieldType::subtitle;
}

void setVersionAttribute(VersionLocalizationPatchAttributes& group, FieldType field,
                         const std::string& text) {
    switch (field) {
        case FieldType::description:
            group.description = text;
            break;
        case FieldType::keywords:
            group.keywords = text;
            break;
        case FieldType::promotionalText:
            group.promotionalText = text;
            break;
        case FieldType::releaseNotes:
            group.whatsNew = text;
            break;
        case FieldType::name:
        case FieldType::subtitle:
            break;
    }
}

void setAppInfoAttribute(AppInfoLocalizationPatchAttributes& group, FieldType field,
                         const std::string& text) {
    if (field == FieldType::name)
        group.name = text;
    else if (field == FieldType::subtitle)
        group.subtitle = text;
}

// The field's value in the listing: "" where it has no localization of the locale or the field is
// empty there.
std::string liveVersionValue(const VersionLocalizations& listing, const std::string& locale,
                             FieldType field) {
    const auto* localization = findLocalization(listing, locale);
    return localization ? versionFieldText(localization->attributes, field) : std::string();
}

std::string liveAppInfoValue(const AppInfoLocalizations& listing, const std::string& locale,
                             FieldType field) {
    const auto* localization = findLocalization(listing, locale);
    return localization ? appInfoFieldText(localization->attributes, field) : std::string();
}

// Whether the last pull (or a push) saw a localization of this kind for the locale: it left a shadow copy.
bool wasOnASC(const MetadataFolder& folder, const std::string& locale, bool versionKind) {
    return std::any_of(kAllFieldTypes.begin(), kAllFieldTypes.end(), [&](FieldType field) {
        return isVersionField(field) == versionKind && folder.hasShadow(locale, field);
    });
}

// The locales to write: those App Store Connect has a localization of, then the new ones, each in
// ascending order.
template <class Texts, class Listing>
std::vector<std::string> updatesFirst(const std::map<std::string, Texts>& texts, const Listing& listing) {
    std::vector<std::string> existing, created;
    for (const auto& [locale, _] : texts)
        (findLocalization(listing, locale) ? existing : created).push_back(locale);
    existing.insert(existing.end(), created.begin(), created.end());
    return existing;
}

}  // namespace

MetadataStore::MetadataStore(MetadataFolder folder)
    : folder_(std::move(folder)), logger_(std::string(kLogSubsystem), "MetadataStore") {}

PullSummary MetadataStore::pull(const ASCClientProtocol& client, const std::string& appStoreId,
                                const PlatformContext& context, std::stop_token stop) const {
    if (appStoreId.empty())
        throw ASCError::missingCredentials();

    std::set<std::string> received;
    std::vector<std::string> warnings;
    std::set<std::string> skipped;
    int written = 0;

    // A code that is not one plain component never becomes a folder, nor does another spelling of a
    // known code ("en-us"), which would stand beside that locale as one of its own; the user sees why
    // it is missing.
    const auto accepted = [&](const std::string& locale) {
        if (MetadataFolder::isLocaleFolderName(locale))
            return true;
        if (skipped.insert(locale).second) {
            const auto known = AppleLocales::canonical(locale);
            warnings.push_back("Skipped locale \"" + locale + "\" from App Store Connect: " +
                               (known ? "another spelling of " + std::string(*known) + "."
                                      : std::string("not a plain locale code.")));
        }
        return false;
    };
    // Something other than a folder where a locale's folder belongs (a file, a link) costs that locale
    // alone; it is named by its place below the metadata folder ("ios/next/it").
    std::set<std::string> blocked;
    const auto placeable = [&](const std::string& locale) {
        if (blocked.count(locale))
            return false;
        const auto problem = folder_.localeFolderProblem(locale);
        if (!problem)
            return true;
        blocked.insert(locale);
        warnings.push_back("Skipped locale \"" + locale + "\": " + context.folderRelativePath() + "/" +
                           locale + " " + *problem + ", so its texts were not pulled.");
        return false;
    };
    // The texts are written without a flush each; the folders are flushed once when the pull ends. A
    // file that already holds its text (read without following a link) is left as it is.
    const auto store = [&](const std::string& locale, FieldType field,
                           const std::optional<std::string>& value) {
        const std::string text = value.value_or("");
        const auto working = folder_.inspect(locale, field);
        // A text never seen on App Store Connect is not replaced by its empty field (a localization a
        // push created holds only what it sent): it stays, and shows as a change.
        if (text.empty() && !folder_.hasShadow(locale, field) &&
            working.kind == MetadataFolder::Entry::readable &&
            !text::trimmedWhiteSpace(working.text).empty()) {
            folder_.writeShadow(text, locale, field, files::Flush::none);
            return;
        }
        if (working.kind != MetadataFolder::Entry::readable || working.text != text)
            folder_.write(text, locale, field, files::Flush::none);
        if (folder_.readShadow(locale, field) != text)
            folder_.writeShadow(text, locale, field, files::Flush::none);
    };
    const auto flushWritten = [&] { folder_.flush({received.begin(), received.end()}); };
    try {
        for (const auto& localization : client.getAppStoreVersionLocalizations(context.versionId, stop)) {
            const auto& locale = localization.attributes.locale;
            if (!accepted(locale) || !placeable(locale))
                continue;
            received.insert(locale);
            folder_.ensureLocale(locale);
            store(locale, FieldType::description, localization.attributes.description);
            store(locale, FieldType::keywords, localization.attributes.keywords);
            store(locale, FieldType::promotionalText, localization.attributes.promotionalText);
            store(locale, FieldType::releaseNotes, localization.attributes.whatsNew);
            written += 4;
        }

        PullSummary summary;
        summary.versionString = context.versionString;
        summary.appStoreState = context.appStoreState;

        const auto appInfo = client.getEditableAppInfo(appStoreId, stop);
        if (!appInfo) {
            warnings.emplace_back(noAppInfoWarning);
        } else {
            summary.appInfoState = appInfo->attributes.appStoreState;
            for (const auto& localization : client.getAppInfoLocalizations(appInfo->id, stop)) {
                const auto& locale = localization.attributes.locale;
                if (!accepted(locale) || !placeable(locale))
                    continue;
                received.insert(locale);
                folder_.ensureLocale(locale);
                store(locale, FieldType::name, localization.attributes.name);
                store(locale, FieldType::subtitle, localization.attributes.subtitle);
                written += 2;
            }
        }

        forgetLocalesNotListed(received, warnings);
        summary.locales.assign(received.begin(), received.end());
        summary.writtenFields = written;
        summary.warnings = std::move(warnings);
        flushWritten();
        return summary;
    } catch (...) {
        // What was written before the failure stays, and is made to last like the rest.
        try {
            flushWritten();
        } catch (const files::FileError&) {
        }
        throw;
    }
}

// A locale App Store Connect listed before but not now is only on this computer: its shadow copies go,
// so its texts show, and push, as a new locale's.
void MetadataStore::forgetLocalesNotListed(const std::set<std::string>& listed,
                                           std::vector<std::string>& warnings) const {
    for (const auto& locale : folder_.existingLocaleCodes()) {
        if (listed.count(locale) || !MetadataFolder::isSafeLocaleCode(locale))
            continue;
        const bool wasListed = std::any_of(kAllFieldTypes.begin(), kAllFieldTypes.end(),
                                           [&](FieldType field) { return folder_.hasShadow(locale, field); });
        if (!wasListed)
            continue;  // added here and never pushed: already a new locale
        folder_.removeShadows(locale);
        warnings.push_back(locale +
                           " is only on this computer: App Store Connect no longer lists it. Its texts are "
                           "kept; a push creates it again.");
    }
}

std::vector<PushOutcome> MetadataStore::push(const ASCClientProtocol& client, const std::string& appStoreId,
                                             const std::vector<PendingChange>& changes,
                                             const PlatformContext& context, const std::string& sourceLocale,
                                             const std::set<std::string>& overwrite,
                                             const PushProgress& onProgress, std::stop_token stop) const {
    if (appStoreId.empty())
        throw ASCError::missingCredentials();
    if (changes.empty())
        return {};
    if (!AppStoreVersionStateSets::editableRawStates().count(context.appStoreState)) {
        ASCError::APIError refusal;
        refusal.code = "READ_ONLY_CONTEXT";
        refusal.title =
            std::string(displayName(context.platform)) + " v" + context.versionString + " is read-only";
        refusal.detail = "Current state is " + context.appStoreState +
                         ". Create a new editable version on App Store Connect to push changes.";
        throw ASCError::apiErrors({refusal});
    }

    const bool needsVersion =
        std::any_of(changes.begin(), changes.end(), [](const auto& c) { return isVersionField(c.field()); });
    const bool needsAppInfo =
        std::any_of(changes.begin(), changes.end(), [](const auto& c) { return !isVersionField(c.field()); });

    VersionLocalizations versionListing;
    if (needsVersion)
        versionListing = client.getAppStoreVersionLocalizations(context.versionId, stop);

    std::optional<std::string> appInfoId;
    AppInfoLocalizations appInfoListing;
    if (needsAppInfo) {
        if (const auto appInfo = client.getEditableAppInfo(appStoreId, stop)) {
            appInfoId = appInfo->id;
            appInfoListing = client.getAppInfoLocalizations(*appInfoId, stop);
        }
    }

    // All changed fields of one localization travel in one request.
    std::map<std::string, VersionLocalizationPatchAttributes> versionTexts;
    std::map<std::string, AppInfoLocalizationPatchAttributes> appInfoTexts;
    std::map<std::string, std::vector<PendingChange>> versionChanges, appInfoChanges;
    std::vector<PendingChange> withoutAppInfo;

    std::map<std::string, std::string> liveValues;  // by change id
    std::vector<PendingChange> changedOnASC, deletedOnASC;
    // A localization the last pull had is gone: creating it anew would bring back a locale someone
    // deleted, holding only this field.
    const auto deletedThere = [&](const PendingChange& change, bool listed, bool versionKind) {
        if (listed || !wasOnASC(folder_, change.locale(), versionKind))
            return false;
        liveValues[change.id()] = "";
        deletedOnASC.push_back(change);
        return true;
    };
    // Overwriting a value someone else wrote since the last pull needs the user's word.
    const auto heldBack = [&](const PendingChange& change, std::string live) {
        const bool changedElsewhere =
            !text::canonicallyEqual(live, change.remote()) && !text::canonicallyEqual(live, change.local());
        liveValues[change.id()] = std::move(live);
        return changedElsewhere && !overwrite.count(change.id());
    };
    for (const auto& change : changes) {
        const auto& locale = change.locale();
        if (isVersionField(change.field())) {
            if (deletedThere(change, findLocalization(versionListing, locale) != nullptr, true))
                continue;
            if (heldBack(change, liveVersionValue(versionListing, locale, change.field()))) {
                changedOnASC.push_back(change);
                continue;
            }
            setVersionAttribute(versionTexts[locale], change.field(), change.local());
            versionChanges[locale].push_back(change);
        } else if (!appInfoId) {
            withoutAppInfo.push_back(change);
        } else {
            if (deletedThere(change, findLocalization(appInfoListing, locale) != nullptr, false))
                continue;
            if (heldBack(change, liveAppInfoValue(appInfoListing, locale, change.field()))) {
                changedOnASC.push_back(change);
                continue;
            }
            setAppInfoAttribute(appInfoTexts[locale], change.field(), change.local());
            appInfoChanges[locale].push_back(change);
        }
    }

    std::vector<PushOutcome> outcomes;
    outcomes.reserve(changes.size());
    const auto add = [&](PushOutcome outcome) {
        if (const auto live = liveValues.find(outcome.id()); live != liveValues.end())
            outcome.liveValue = live->second;
        outcomes.push_back(std::move(outcome));
        if (onProgress)
            onProgress(outcomes.size(), changes.size(), outcomes.back());
    };
    std::set<std::string> written;
    const auto writeBack = [&](const PendingChange& change) {
        try {
            folder_.writeShadow(change.local(), change.locale(), change.field(), files::Flush::none);
            written.insert(change.locale());
        } catch (const std::exception& error) {
            // App Store Connect has the text; the field will show as pending again until the next pull.
            logger_.error("Couldn't write the shadow copy of " + change.id() + ": " + error.what());
        }
    };
    const auto settle = [&](const std::vector<PendingChange>& group, const std::exception_ptr& error) {
        if (!error) {
            for (const auto& change : group) {
                writeBack(change);
                add({change, true, std::nullopt});
            }
            return;
        }
        const auto message = errorDescription(error, "ASC error");
        for (const auto& change : group)
            add({change, false, message});
    };
    const auto attempt = [](auto&& request) -> std::exception_ptr {
        try {
            request();
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    };
    // A new locale borrows the addresses of the source locale's localization.
    const LocalizationWriter writer(
        client, {.versionAddresses = LocalizationWriter::Borrowing::fromLocale(sourceLocale)});

    for (const auto& change : withoutAppInfo)
        add({change, false, noAppInfoPushMessage});
    for (const auto& change : changedOnASC)
        add({.change = change, .errorMessage = changedOnASCMessage, .changedOnASC = true});
    for (const auto& change : deletedOnASC)
        add({.change = change, .errorMessage = deletedOnASCMessage, .deletedOnASC = true});
    for (const auto& locale : updatesFirst(versionTexts, versionListing)) {
        settle(versionChanges[locale], attempt([&] {
                   writer.writeVersion(context.versionId, versionListing, locale, versionTexts[locale], stop);
               }));
    }
    for (const auto& locale : updatesFirst(appInfoTexts, appInfoListing)) {
        settle(appInfoChanges[locale], attempt([&] {
                   writer.writeAppInfo(*appInfoId, appInfoListing, locale, appInfoTexts[locale], std::nullopt,
                                       stop);
               }));
    }

    try {
        folder_.flush({written.begin(), written.end()});
    } catch (const files::FileError& error) {
        logger_.error(std::string("Couldn't flush the shadow copy to disk: ") + error.what());
    }
    return outcomes;
}

}  // namespace vantrel
