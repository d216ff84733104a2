/*
 * Decodes the app, app-info and store-version records from JSON and compares them member by
 * member. Both localization records insist on a locale; the other keys may be missing. States,
 * dates and platform codes are copied as text with no check, so a value unknown to this program
 * still decodes, and it is left to the code using a record to interpret it.
 */
#include "Core/Records/AppRecords.hpp"

#include "Core/Records/RecordSupport.hpp"

namespace vantrel {

using records::sameFields;

// Equality covers exactly the members tied in fields(), in that order. A member added to a record
// but not to its tuple can differ while the records still compare equal.
bool operator==(const ASCAppAttributes& a, const ASCAppAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const AppInfoAttributes& a, const AppInfoAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const AppInfoLocalizationAttributes& a, const AppInfoLocalizationAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const AppStoreVersionAttributes& a, const AppStoreVersionAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const AppStoreVersionLocalizationAttributes& a,
                const AppStoreVersionLocalizationAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const AppStoreVersionPhasedReleaseAttributes& a,
                const AppStoreVersionPhasedReleaseAttributes& b) {
    return sameFields(a.fields(), b.fields());
}

void from_json(const JSONReader& reader, ASCAppAttributes& out) {
    out.bundleId = reader.getOptional<std::string>("bundleId");
    out.name = reader.getOptional<std::string>("name");
    out.primaryLocale = reader.getOptional<std::string>("primaryLocale");
    out.sku = reader.getOptional<std::string>("sku");
    out.isOrEverWasMadeForKids = reader.getOptional<bool>("isOrEverWasMadeForKids");
}

void from_json(const JSONReader& reader, AppInfoAttributes& out) {
    // The version record reads a key of the same name, but the header keeps a separate list of
    // editable states for each: "INVALID_BINARY" is editable for a version and not for an app
    // info. Compare against the list that belongs to the record.
    out.appStoreState = reader.getOptional<std::string>("appStoreState");
    out.appStoreAgeRating = reader.getOptional<std::string>("appStoreAgeRating");
}

void from_json(const JSONReader& reader, AppInfoLocalizationAttributes& out) {
    // get, unlike getOptional, throws when the key is missing. As this is the first key read,
    // `out` is still untouched at that point.
    out.locale = reader.get<std::string>("locale");
    out.name = reader.getOptional<std::string>("name");
    out.subtitle = reader.getOptional<std::string>("subtitle");
    out.privacyPolicyUrl = reader.getOptional<std::string>("privacyPolicyUrl");
    out.privacyChoicesUrl = reader.getOptional<std::string>("privacyChoicesUrl");
    out.privacyPolicyText = reader.getOptional<std::string>("privacyPolicyText");
}

void from_json(const JSONReader& reader, AppStoreVersionAttributes& out) {
    out.platform = reader.getOptional<std::string>("platform");
    out.versionString = reader.getOptional<std::string>("versionString");
    out.appStoreState = reader.getOptional<std::string>("appStoreState");
    out.releaseType = reader.getOptional<std::string>("releaseType");
    out.createdDate = reader.getOptional<std::string>("createdDate");
}

void from_json(const JSONReader& reader, AppStoreVersionLocalizationAttributes& out) {
    // Required here too, so one localization without a locale makes decoding fail instead of
    // yielding a record with an empty locale.
    out.locale = reader.get<std::string>("locale");
    out.description = reader.getOptional<std::string>("description");
    out.keywords = reader.getOptional<std::string>("keywords");
    out.promotionalText = reader.getOptional<std::string>("promotionalText");
    out.whatsNew = reader.getOptional<std::string>("whatsNew");
    out.supportUrl = reader.getOptional<std::string>("supportUrl");
    out.marketingUrl = reader.getOptional<std::string>("marketingUrl");
}

void from_json(const JSONReader& reader, AppStoreVersionPhasedReleaseAttributes& out) {
    out.phasedReleaseState = reader.getOptional<std::string>("phasedReleaseState");
    out.startDate = reader.getOptional<std::string>("startDate");
    // The two numbers are taken as received, with no range check; an absent value stays distinct
    // from 0.
    out.totalPauseDuration = reader.getOptional<std::int64_t>("totalPauseDuration");
    out.currentDayNumber = reader.getOptional<std::int64_t>("currentDayNumber");
}

}  // namespace vantrel
