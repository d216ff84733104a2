// Core/Records/ReviewRecords.hpp
//
// App Review and customer reviews as App Store Connect reports them: a version's review detail
// (contact, demo account, notes) and the readiness derived from it, review submissions and their
// items with the submission states and labels, customer reviews and the developer's responses.
// The attribute records are decode-only, every field optional (missing or null reads as absent, a
// wrong JSON type fails the whole document), memberwise equality with texts compared by canonical
// equivalence.
//
// The review detail holds the demo account's password: never log or show it.
//
// Thread-safety: plain values and constant tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {

struct AppStoreReviewDetailAttributes {
    std::optional<std::string> contactFirstName{};
    std::optional<std::string> contactLastName{};
    std::optional<std::string> contactPhone{};
    std::optional<std::string> contactEmail{};
    std::optional<std::string> demoAccountName{};
    std::optional<std::string> demoAccountPassword{};
    std::optional<bool> demoAccountRequired{};
    std::optional<std::string> notes{};

    auto fields() const {
        return std::tie(contactFirstName, contactLastName, contactPhone, contactEmail, demoAccountName,
                        demoAccountPassword, demoAccountRequired, notes);
    }
    friend bool operator==(const AppStoreReviewDetailAttributes& a, const AppStoreReviewDetailAttributes& b);
};

// What of a version's App Review information is still missing. A text is blank when it is absent or
// only Unicode white space and line ends.
struct ReviewInfoReadiness {
    // No detail (the version has none) counts as every contact field missing.
    explicit ReviewInfoReadiness(const std::optional<AppStoreReviewDetailAttributes>& detail);

    // Labels of the blank contact fields, in the order "first name", "last name", "phone", "email".
    std::vector<std::string> missingContactFields;
    bool demoAccountRequired = false;  // the detail says so; absent counts as false
    bool demoAccountMissing = false;   // required, and its name or password is blank
    bool hasNotes = false;             // notes that are not blank

    bool contactComplete() const { return missingContactFields.empty(); }
    friend bool operator==(const ReviewInfoReadiness&, const ReviewInfoReadiness&) = default;
};

namespace ReviewSubmissionState {
// The submission still being assembled, not yet sent to App Review.
inline constexpr std::string_view editable = "READY_FOR_REVIEW";
inline constexpr std::string_view waitingForReview = "WAITING_FOR_REVIEW";
inline constexpr std::string_view inReview = "IN_REVIEW";
inline constexpr std::string_view unresolvedIssues = "UNRESOLVED_ISSUES";
inline constexpr std::string_view canceling = "CANCELING";
inline constexpr std::string_view complete = "COMPLETE";
inline constexpr std::string_view completing = "COMPLETING";

// The label of a known state ("Ready to submit", ...); any other text with "_" as spaces and every
// space-separated word capitalised.
std::string displayName(std::string_view state);
// True exactly for "READY_FOR_REVIEW".
bool isDraft(std::string_view state);
}  // namespace ReviewSubmissionState

struct ReviewSubmissionAttributes {
    std::optional<std::string> platform{};
    std::optional<bool> submitted{};
    std::optional<std::string> submittedDate{};
    std::optional<std::string> state{};

    auto fields() const { return std::tie(platform, submitted, submittedDate, state); }
    friend bool operator==(const ReviewSubmissionAttributes& a, const ReviewSubmissionAttributes& b);
};

struct ReviewSubmissionItemAttributes {
    std::optional<std::string> state{};
    std::optional<bool> removed{};
    std::optional<bool> resolved{};

    auto fields() const { return std::tie(state, removed, resolved); }
    friend bool operator==(const ReviewSubmissionItemAttributes& a, const ReviewSubmissionItemAttributes& b);
};

// An item of a review submission with the App Store version it holds (absent for an item of another
// kind, such as an in-app event).
struct ReviewSubmissionItem {
    std::string id{};
    ReviewSubmissionItemAttributes attributes{};
    std::optional<std::string> appStoreVersionId{};
    friend bool operator==(const ReviewSubmissionItem&, const ReviewSubmissionItem&) = default;
};

struct CustomerReviewAttributes {
    std::optional<std::int64_t> rating{};
    std::optional<std::string> title{};
    std::optional<std::string> body{};
    std::optional<std::string> reviewerNickname{};
    std::optional<std::string> createdDate{};
    std::optional<std::string> territory{};

    auto fields() const { return std::tie(rating, title, body, reviewerNickname, createdDate, territory); }
    friend bool operator==(const CustomerReviewAttributes& a, const CustomerReviewAttributes& b);
};

struct CustomerReviewResponseAttributes {
    std::optional<std::string> responseBody{};
    std::optional<std::string> lastModifiedDate{};
    std::optional<std::string> state{};  // "PENDING_PUBLISH", "PUBLISHED", ...

    auto fields() const { return std::tie(responseBody, lastModifiedDate, state); }
    friend bool operator==(const CustomerReviewResponseAttributes& a,
                           const CustomerReviewResponseAttributes& b);
};

void from_json(const JSONReader& reader, AppStoreReviewDetailAttributes& out);
void from_json(const JSONReader& reader, ReviewSubmissionAttributes& out);
void from_json(const JSONReader& reader, ReviewSubmissionItemAttributes& out);
void from_json(const JSONReader& reader, CustomerReviewAttributes& out);
void from_json(const JSONReader& reader, CustomerReviewResponseAttributes& out);

}  // namespace vantrel
