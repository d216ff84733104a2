/*
 * Sends the texts of one locale through a single template, write, which does not know which kind
 * of localization it handles. writeVersion and writeAppInfo each build the attributes a create
 * would send, then hand write the caller's listing and three callables: update, create and list.
 * That listing alone decides between updating and creating, so no request is spent on finding out.
 * The two text readers stand apart and only turn a field into a plain string.
 */
#include "Core/Metadata/LocalizationWriter.hpp"

#include "Core/Client/ASCError.hpp"

namespace vantrel {

// Absent and empty both come back as "", so a caller that must tell them apart has to look at the
// attributes. With no default case, an enumerator added later ends at the empty string below.
std::string versionFieldText(const AppStoreVersionLocalizationAttributes& attributes, FieldType field) {
    switch (field) {
        case FieldType::description:
            return attributes.description.value_or("");
        case FieldType::keywords:
            return attributes.keywords.value_or("");
        case FieldType::promotionalText:
            return attributes.promotionalText.value_or("");
        case FieldType::releaseNotes:
            return attributes.whatsNew.value_or("");
        case FieldType::name:
        case FieldType::subtitle:
            break;
    }
    return {};
}

std::string appInfoFieldText(const AppInfoLocalizationAttributes& attributes, FieldType field) {
    if (field == FieldType::name)
        return attributes.name.value_or("");
    if (field == FieldType::subtitle)
        return attributes.subtitle.value_or("");
    return {};
}

namespace {

// Updates the locale's localization; else creates one, when allowed. A create answered as a duplicate
// lists again and updates the localization App Store Connect already has.
template <class Result, class Listing, class Update, class Create, class List>
Result write(bool createsAllowed, const Listing& listing, const std::string& locale, Update&& update,
             Create&& create, List&& list) {
    // This update stands outside the try: an error it throws, even a duplicate one, goes straight
    // to the caller and starts no second listing.
    if (const auto* existing = findLocalization(listing, locale)) {
        update(existing->id);
        return {LocalizationWriter::Outcome::updated, std::nullopt};
    }
    if (!createsAllowed)
        return {LocalizationWriter::Outcome::absent, std::nullopt};
    try {
        return {LocalizationWriter::Outcome::created, create()};
    } catch (const ASCError& error) {
        if (!error.isDuplicate())
            throw;
        // The new listing must stay a named local, because arrived points into it until the update
        // is done. The bare throw below passes on the create's error, while one thrown by list or
        // update leaves in its place.
        const auto fresh = list();
        const auto* arrived = findLocalization(fresh, locale);
        if (!arrived)
            throw;
        update(arrived->id);
        return {LocalizationWriter::Outcome::updated, std::nullopt};
    }
}

}  // namespace

LocalizationWriter::LocalizationWriter(const ASCClientProtocol& client, Policy policy)
    : client_(client), policy_(std::move(policy)) {}

LocalizationWriter::VersionResult LocalizationWriter::writeVersion(
    const std::string& versionId, const VersionLocalizations& listing, const std::string& locale,
    const VersionLocalizationPatchAttributes& texts, std::stop_token stop) const {
    const auto& borrowing = policy_.versionAddresses;
    // Built before it is known whether a create is needed. An update sends texts instead, so a
    // borrowed address never reaches a localization that already exists.
    const VersionLocalizationCreateAttributes attributes{
        .locale = locale,
        .description = texts.description,
        .keywords = texts.keywords,
        .promotionalText = texts.promotionalText,
        .whatsNew = texts.whatsNew,
        .supportUrl = texts.supportUrl
                          ? texts.supportUrl
                          : borrowed(listing, &AppStoreVersionLocalizationAttributes::supportUrl, borrowing),
        .marketingUrl =
            texts.marketingUrl
                ? texts.marketingUrl
                : borrowed(listing, &AppStoreVersionLocalizationAttributes::marketingUrl, borrowing),
    };
    return write<VersionResult>(
        policy_.createsAllowed, listing, locale,
        [&](const std::string& id) { client_.updateAppStoreVersionLocalization(id, texts, stop); },
        [&] {
            client_.createAppStoreVersionLocalization(versionId, attributes, stop);
            return attributes;
        },
        [&] { return client_.getAppStoreVersionLocalizations(versionId, stop); });
}

LocalizationWriter::AppInfoResult LocalizationWriter::writeAppInfo(
    const std::string& appInfoId, const AppInfoLocalizations& listing, const std::string& locale,
    const AppInfoLocalizationPatchAttributes& texts, const std::optional<std::string>& privacyPolicyUrl,
    std::stop_token stop) const {
    // Only the presence of privacyPolicyUrl is tested, so an empty string given by the caller is
    // sent as it is and stops the borrowing.
    const AppInfoLocalizationCreateAttributes attributes{
        .locale = locale,
        .name = texts.name,
        .subtitle = texts.subtitle,
        .privacyPolicyUrl = privacyPolicyUrl
                                ? privacyPolicyUrl
                                : borrowed(listing, &AppInfoLocalizationAttributes::privacyPolicyUrl,
                                           policy_.privacyPolicyUrl),
    };
    return write<AppInfoResult>(
        policy_.createsAllowed, listing, locale,
        [&](const std::string& id) { client_.updateAppInfoLocalization(id, texts, stop); },
        [&] {
            client_.createAppInfoLocalization(appInfoId, attributes, stop);
            return attributes;
        },
        [&] { return client_.getAppInfoLocalizations(appInfoId, stop); });
}

}  // namespace vantrel
