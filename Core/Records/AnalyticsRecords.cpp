/*
 * Fills the read-only analytics, in-app purchase and in-app event records from JSON and compares
 * them. Decoding names each JSON key by hand, while equality goes through the tuple that a
 * record's fields() builds in the header. The two lists are independent, so a new member has to be
 * added to both.
 */
#include "Core/Records/AnalyticsRecords.hpp"

#include "Core/Records/RecordSupport.hpp"

namespace vantrel {

using records::sameFields;

// fields() returns a tuple of references, so nothing is copied for the comparison. A member left
// out of that tuple would be ignored here without any compile error.
bool operator==(const AnalyticsReportRequestAttributes& a, const AnalyticsReportRequestAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const AnalyticsReportAttributes& a, const AnalyticsReportAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
// This record and the report record tie the same member types, two optional strings. Only the
// parameter types of these operators keep the two kinds from being compared with each other.
bool operator==(const AnalyticsReportInstanceAttributes& a, const AnalyticsReportInstanceAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const AnalyticsReportSegmentAttributes& a, const AnalyticsReportSegmentAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const InAppPurchaseAttributes& a, const InAppPurchaseAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const AppEventAttributes& a, const AppEventAttributes& b) {
    return sameFields(a.fields(), b.fields());
}

// Assigns each member whether or not its key is present, so a reused `out` keeps no value from an
// earlier document. If a later key has the wrong type, the members before it have already been
// changed.
void from_json(const JSONReader& reader, AnalyticsReportRequestAttributes& out) {
    out.accessType = reader.getOptional<std::string>("accessType");
    out.stoppedDueToInactivity = reader.getOptional<bool>("stoppedDueToInactivity");
}

void from_json(const JSONReader& reader, AnalyticsReportAttributes& out) {
    out.name = reader.getOptional<std::string>("name");
    out.category = reader.getOptional<std::string>("category");
}

void from_json(const JSONReader& reader, AnalyticsReportInstanceAttributes& out) {
    out.granularity = reader.getOptional<std::string>("granularity");
    out.processingDate = reader.getOptional<std::string>("processingDate");
}

void from_json(const JSONReader& reader, AnalyticsReportSegmentAttributes& out) {
    out.url = reader.getOptional<std::string>("url");
    out.checksum = reader.getOptional<std::string>("checksum");
    // Read as a 64-bit integer, so sizes beyond 2 GiB fit.
    out.sizeInBytes = reader.getOptional<std::int64_t>("sizeInBytes");
}

void from_json(const JSONReader& reader, InAppPurchaseAttributes& out) {
    out.referenceName = reader.getOptional<std::string>("referenceName");
    out.productId = reader.getOptional<std::string>("productId");
    out.inAppPurchaseType = reader.getOptional<std::string>("inAppPurchaseType");
    out.state = reader.getOptional<std::string>("state");
}

// The four start and end times are taken as separate texts; neither their format nor their order
// is checked here.
void from_json(const JSONReader& reader, AppEventAttributes& out) {
    out.referenceName = reader.getOptional<std::string>("referenceName");
    out.badge = reader.getOptional<std::string>("badge");
    out.deepLinkUrl = reader.getOptional<std::string>("deepLinkUrl");
    out.priority = reader.getOptional<std::string>("priority");
    out.eventState = reader.getOptional<std::string>("eventState");
    out.primaryLocale = reader.getOptional<std::string>("primaryLocale");
    out.purchaseRequirement = reader.getOptional<std::string>("purchaseRequirement");
    out.eventStart = reader.getOptional<std::string>("eventStart");
    out.eventEnd = reader.getOptional<std::string>("eventEnd");
    out.publishStart = reader.getOptional<std::string>("publishStart");
    out.publishEnd = reader.getOptional<std::string>("publishEnd");
}

}  // namespace vantrel
