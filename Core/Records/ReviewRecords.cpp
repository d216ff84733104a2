/*
 * Fills the review records from JSON, compares them, and derives two things from them: how ready a
 * version's review detail is, and the label of a submission state. The from_json overloads read
 * members by key, and the operator== overloads hand both records' fields() tuples to sameFields. A
 * new member therefore has to be added to its from_json to be read and to fields() to count in
 * equality. Nothing is kept between calls.
 */
#include "Core/Records/ReviewRecords.hpp"

#include "Core/Records/RecordSupport.hpp"

namespace vantrel {

using records::sameFields;

namespace {

// The absent case is tested first because the dereference needs a value. A text such as "  " trims
// to nothing and counts as blank too.
bool isBlank(const std::optional<std::string>& value) {
    return !value || text::trimmedWhiteSpace(*value).empty();
}

}  // namespace

// The checks run in the order the labels are promised in. That order matters for equality as well,
// since the defaulted operator== compares the label lists by position.
ReviewInfoReadiness::ReviewInfoReadiness(const std::optional<AppStoreReviewDetailAttributes>& detail) {
    if (!detail) {
        // The early return leaves the three flags at their default false, so a version without a
        // detail reports missing contacts but no missing demo account.
        missingContactFields = {"first name", "last name", "phone", "email"};
        return;
    }
    if (isBlank(detail->contactFirstName))
        missingContactFields.emplace_back("first name");
    if (isBlank(detail->contactLastName))
        missingContactFields.emplace_back("last name");
    if (isBlank(detail->contactPhone))
        missingContactFields.emplace_back("phone");
    if (isBlank(detail->contactEmail))
        missingContactFields.emplace_back("email");
    demoAccountRequired = detail->demoAccountRequired.value_or(false);
    // Reads the member assigned just before, so the two assignments must keep this order. With the
    // account required, a name "demo" and no password give true; with the requirement false or
    // absent the same blanks give false.
    demoAccountMissing =
        demoAccountRequired && (isBlank(detail->demoAccountName) || isBlank(detail->demoAccountPassword));
    hasNotes = !isBlank(detail->notes);
}

// States are matched exactly and with case, so "in_review" misses the constant and takes the
// fallback at the end.
std::string ReviewSubmissionState::displayName(std::string_view state) {
    if (state == editable)
        return "Ready to submit";
    if (state == waitingForReview)
        return "Waiting for review";
    if (state == inReview)
        return "In review";
    if (state == unresolvedIssues)
        return "Unresolved issues";
    if (state == canceling)
        return "Canceling";
    if (state == complete)
        return "Complete";
    if (state == completing)
        return "Completing";
    // A state not listed above still gets a readable label: "ON_HOLD" becomes "On Hold", with both
    // words capitalised, while the fixed labels capitalise only their first word.
    return records::capitalizedWords(state, " ");
}

bool ReviewSubmissionState::isDraft(std::string_view state) {
    return state == editable;
}

// An absent text and an empty one are different here, although isBlank treats them alike.
bool operator==(const AppStoreReviewDetailAttributes& a, const AppStoreReviewDetailAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const ReviewSubmissionAttributes& a, const ReviewSubmissionAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const ReviewSubmissionItemAttributes& a, const ReviewSubmissionItemAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const CustomerReviewAttributes& a, const CustomerReviewAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const CustomerReviewResponseAttributes& a, const CustomerReviewResponseAttributes& b) {
    return sameFields(a.fields(), b.fields());
}

// Every member is assigned, so a record that is filled again keeps no value from an earlier
// document when a key is absent.
void from_json(const JSONReader& reader, AppStoreReviewDetailAttributes& out) {
    out.contactFirstName = reader.getOptional<std::string>("contactFirstName");
    out.contactLastName = reader.getOptional<std::string>("contactLastName");
    out.contactPhone = reader.getOptional<std::string>("contactPhone");
    out.contactEmail = reader.getOptional<std::string>("contactEmail");
    out.demoAccountName = reader.getOptional<std::string>("demoAccountName");
    out.demoAccountPassword = reader.getOptional<std::string>("demoAccountPassword");
    out.demoAccountRequired = reader.getOptional<bool>("demoAccountRequired");
    out.notes = reader.getOptional<std::string>("notes");
}

// The state stays text instead of becoming an enumeration, so a value unknown to this code still
// decodes and can reach the fallback of displayName. The date is kept as received and is not
// parsed.
void from_json(const JSONReader& reader, ReviewSubmissionAttributes& out) {
    out.platform = reader.getOptional<std::string>("platform");
    out.submitted = reader.getOptional<bool>("submitted");
    out.submittedDate = reader.getOptional<std::string>("submittedDate");
    out.state = reader.getOptional<std::string>("state");
}

void from_json(const JSONReader& reader, ReviewSubmissionItemAttributes& out) {
    out.state = reader.getOptional<std::string>("state");
    out.removed = reader.getOptional<bool>("removed");
    out.resolved = reader.getOptional<bool>("resolved");
}

void from_json(const JSONReader& reader, CustomerReviewAttributes& out) {
    out.rating = reader.getOptional<std::int64_t>("rating");
    out.title = reader.getOptional<std::string>("title");
    out.body = reader.getOptional<std::string>("body");
    out.reviewerNickname = reader.getOptional<std::string>("reviewerNickname");
    out.createdDate = reader.getOptional<std::string>("createdDate");
    out.territory = reader.getOptional<std::string>("territory");
}

void from_json(const JSONReader& reader, CustomerReviewResponseAttributes& out) {
    out.responseBody = reader.getOptional<std::string>("responseBody");
    out.lastModifiedDate = reader.getOptional<std::string>("lastModifiedDate");
    out.state = reader.getOptional<std::string>("state");
}

}  // namespace vantrel
