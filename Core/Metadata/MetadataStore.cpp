#include "Core/Metadata/MetadataStore.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Files.hpp"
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

std::string failureMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ASCError& ascError) {
        auto text = ascError.description();
        return text.empty() ? "ASC error" : text;
    } catch (const std::exception& other) {
        return other.what();
    } catch (...) {
        return "ASC error";
    }
}

// Each address on its own: the source locale's, else "en-US"'s, else the first in ascending locale order,
// so that repeated pushes choose the same one.
std::optional<std::string> sourceAddress(const std::map<std::string, std::string>& byLocale,
                                         const std::string& sourceLocale) {
    if (auto found = byLocale.find(sourceLocale); found != byLocale.end())
        return found->second;
    if (auto found = byLocale.find("en-US"); found != byLocale.end())
        return found->second;
    if (!byLocale.empty())
        return byLocale.begin()->second;
    return std::nullopt;
}

void recordAddress(std::map<std::string, std::string>& byLocale, const std::string& locale,
                   const std::optional<std::string>& address) {
    if (address && !address->empty())
        byLocale[locale] = *address;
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

    // A code that is not one plain component never becomes a folder; the user sees why it is missing.
    const auto accepted = [&](const std::string& locale) {
        if (MetadataFolder::isSafeLocaleCode(locale))
            return true;
        if (skipped.insert(locale).second)
            warnings.push_back("Skipped locale \"" + locale +
                               "\" from App Store Connect: not a plain locale code.");
        return false;
    };
    // The texts are written without a flush each; the folders are flushed once when the pull ends.
    const auto store = [&](const std::string& locale, FieldType field,
                           const std::optional<std::string>& value) {
        const std::string text = value.value_or("");
        folder_.write(text, locale, field, files::Flush::none);
        folder_.writeShadow(text, locale, field, files::Flush::none);
    };
    const auto flushWritten = [&] { folder_.flush({received.begin(), received.end()}); };
    try {
        for (const auto& localization : client.getAppStoreVersionLocalizations(context.versionId, stop)) {
            const auto& locale = localization.attributes.locale;
            if (!accepted(locale))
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
                if (!accepted(locale))
                    continue;
                received.insert(locale);
                folder_.ensureLocale(locale);
                store(locale, FieldType::name, localization.attributes.name);
                store(locale, FieldType::subtitle, localization.attributes.subtitle);
                written += 2;
            }
        }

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

std::vector<PushOutcome> MetadataStore::push(const ASCClientProtocol& client, const std::string& appStoreId,
                                             const std::vector<PendingChange>& changes,
                                             const PlatformContext& context, const std::string& sourceLocale,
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

    std::map<std::string, std::string> versionLocalizationIds, supportUrls, marketingUrls;
    if (needsVersion) {
        for (const auto& localization : client.getAppStoreVersionLocalizations(context.versionId, stop)) {
            const auto& locale = localization.attributes.locale;
            versionLocalizationIds[locale] = localization.id;
            recordAddress(supportUrls, locale, localization.attributes.supportUrl);
            recordAddress(marketingUrls, locale, localization.attributes.marketingUrl);
        }
    }
    const auto sourceSupportUrl = sourceAddress(supportUrls, sourceLocale);
    const auto sourceMarketingUrl = sourceAddress(marketingUrls, sourceLocale);

    std::optional<std::string> appInfoId;
    std::map<std::string, std::string> appInfoLocalizationIds;
    if (needsAppInfo) {
        if (const auto appInfo = client.getEditableAppInfo(appStoreId, stop)) {
            appInfoId = appInfo->id;
            for (const auto& localization : client.getAppInfoLocalizations(*appInfoId, stop))
                appInfoLocalizationIds[localization.attributes.locale] = localization.id;
        }
    }

    // Groups by locale, sent in ascending locale order. Patches and creates share one accumulator: a
    // create's locale is its key, and its privacy attributes always stay absent.
    std::map<std::string, VersionLocalizationPatchAttributes> versionPatches, versionCreates;
    std::map<std::string, AppInfoLocalizationPatchAttributes> appInfoPatches, appInfoCreates;
    std::map<std::string, std::vector<PendingChange>> versionChanges, appInfoChanges;
    std::vector<PendingChange> withoutAppInfo;

    for (const auto& change : changes) {
        const auto& locale = change.locale();
        if (isVersionField(change.field())) {
            auto& groups = versionLocalizationIds.count(locale) ? versionPatches : versionCreates;
            setVersionAttribute(groups[locale], change.field(), change.local());
            versionChanges[locale].push_back(change);
        } else if (!appInfoId) {
            withoutAppInfo.push_back(change);
        } else {
            auto& groups = appInfoLocalizationIds.count(locale) ? appInfoPatches : appInfoCreates;
            setAppInfoAttribute(groups[locale], change.field(), change.local());
            appInfoChanges[locale].push_back(change);
        }
    }

    std::vector<PushOutcome> outcomes;
    outcomes.reserve(changes.size());
    const auto add = [&](PushOutcome outcome) {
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
        const auto message = failureMessage(error);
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
    // After a create met a duplicate: update the localization App Store Connect already has.
    const auto recover = [&](const std::string& locale, const std::exception_ptr& createError, auto&& list,
                             auto&& update) -> std::exception_ptr {
        if (!isDuplicateAttributeError(createError))
            return createError;
        std::optional<std::string> existingId;
        if (auto listingError = attempt([&] { existingId = list(locale); }))
            return listingError;
        if (!existingId)
            return createError;
        return attempt([&] { update(*existingId); });
    };

    for (const auto& change : withoutAppInfo)
        add({change, false, noAppInfoPushMessage});

    for (const auto& [locale, group] : versionPatches) {
        const auto& a = group;
        settle(versionChanges[locale], attempt([&] {
                   client.updateAppStoreVersionLocalization(versionLocalizationIds.at(locale), a.description,
                                                            a.keywords, a.promotionalText, a.whatsNew,
                                                            std::nullopt, std::nullopt, stop);
               }));
    }

    for (const auto& [locale, group] : versionCreates) {
        const auto& a = group;
        auto error = attempt([&] {
            client.createAppStoreVersionLocalization(context.versionId, locale, a.description, a.keywords,
                                                     a.promotionalText, a.whatsNew, sourceSupportUrl,
                                                     sourceMarketingUrl, stop);
        });
        if (error) {
            error = recover(
                locale, error,
                [&](const std::string& wanted) -> std::optional<std::string> {
                    for (const auto& l : client.getAppStoreVersionLocalizations(context.versionId, stop))
                        if (l.attributes.locale == wanted)
                            return l.id;
                    return std::nullopt;
                },
                [&](const std::string& id) {
                    client.updateAppStoreVersionLocalization(id, a.description, a.keywords, a.promotionalText,
                                                             a.whatsNew, std::nullopt, std::nullopt, stop);
                });
        }
        settle(versionChanges[locale], error);
    }

    for (const auto& [locale, group] : appInfoPatches) {
        const auto& a = group;
        settle(appInfoChanges[locale], attempt([&] {
                   client.updateAppInfoLocalization(appInfoLocalizationIds.at(locale), a.name, a.subtitle,
                                                    stop);
               }));
    }

    for (const auto& [locale, group] : appInfoCreates) {
        const auto& a = group;
        auto error = attempt([&] {
            client.createAppInfoLocalization(*appInfoId, locale, a.name, a.subtitle, std::nullopt,
                                             std::nullopt, std::nullopt, stop);
        });
        if (error) {
            error = recover(
                locale, error,
                [&](const std::string& wanted) -> std::optional<std::string> {
                    for (const auto& l : client.getAppInfoLocalizations(*appInfoId, stop))
                        if (l.attributes.locale == wanted)
                            return l.id;
                    return std::nullopt;
                },
                [&](const std::string& id) {
                    client.updateAppInfoLocalization(id, a.name, a.subtitle, stop);
                });
        }
        settle(appInfoChanges[locale], error);
    }

    try {
        folder_.flush({written.begin(), written.end()});
    } catch (const files::FileError& error) {
        logger_.error(std::string("Couldn't flush the shadow copy to disk: ") + error.what());
    }
    return outcomes;
}

bool MetadataStore::isDuplicateAttributeError(const std::exception& error) {
    const auto* ascError = dynamic_cast<const ASCError*>(&error);
    if (!ascError || ascError->kind() != ASCError::Kind::apiErrors)
        return false;
    return std::any_of(ascError->errors().begin(), ascError->errors().end(), [](const ASCError::APIError& e) {
        return e.code.value_or("").find("INVALID.DUPLICATE") != std::string::npos;
    });
}

bool MetadataStore::isDuplicateAttributeError(const std::exception_ptr& error) {
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return isDuplicateAttributeError(thrown);
    } catch (...) {
        return false;
    }
}

}  // namespace vantrel
