// Vantrel/Home/HomeRules.cpp
#include "Vantrel/Home/HomeRules.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "Core/Foundation/Text.hpp"
#include "Core/Records/ASCPlatform.hpp"

namespace vantrel::app::home {

namespace {

// Each literal is compared by content with the std::string, case included; an empty list gives
// false.
bool oneOf(const std::string& state, std::initializer_list<const char*> states) {
    return std::any_of(states.begin(), states.end(), [&](const char* s) { return state == s; });
}

bool isLive(const std::string& s) {
    return oneOf(s, {"READY_FOR_SALE", "READY_FOR_DISTRIBUTION"});
}

// The three sets nest: a live state counts as approved, and an approved one as submitted.
// progressColors relies on this, so a state added to isLive also colours the earlier steps.
bool isApproved(const std::string& s) {
    return isLive(s) || oneOf(s, {"PROCESSING_FOR_APP_STORE", "ACCEPTED", "PENDING_DEVELOPER_RELEASE",
                                  "PENDING_APPLE_RELEASE"});
}

bool isSubmitted(const std::string& s) {
    return isApproved(s) ||
           oneOf(s, {"WAITING_FOR_REVIEW", "IN_REVIEW", "READY_FOR_REVIEW", "WAITING_FOR_EXPORT_COMPLIANCE"});
}

// A version the developer took out of review is no rejection: it is back in preparation.
bool isRejected(const std::string& s) {
    return oneOf(s, {"REJECTED", "METADATA_REJECTED", "INVALID_BINARY"});
}

bool isWithdrawn(const std::string& s) {
    return s == "DEVELOPER_REJECTED";
}

// Without a headline the result is empty and equals none of the state names, so every state test
// in progressColors is false.
std::string stateOf(const Headline& headline) {
    return headline ? headline->appStoreState : std::string();
}

const std::string separator = " \u00B7 ";

}  // namespace

// Works in two passes: the first asks the index for each app's bucket once and counts them, the
// second copies the apps into lists reserved to their exact size. Walking the apps in order both
// times keeps each list in the order given.
Buckets bucketsOf(const std::vector<ManagedApp>& apps, const WorkspaceIndex& index) {
    std::vector<WorkspaceIndex::Bucket> bucketOfApp;
    bucketOfApp.reserve(apps.size());
    // The bucket's numeric value is the index here, so the enumerators must stay within 0 to 3;
    // one more would need a larger array, or the count would be written past its end.
    std::array<std::size_t, 4> counts{};
    for (const auto& app : apps) {
        bucketOfApp.push_back(index.bucket(app));
        ++counts[static_cast<std::size_t>(bucketOfApp.back())];
    }
    Buckets buckets;
    buckets.attention.reserve(counts[static_cast<std::size_t>(WorkspaceIndex::Bucket::attention)]);
    buckets.inReview.reserve(counts[static_cast<std::size_t>(WorkspaceIndex::Bucket::inReview)]);
    buckets.live.reserve(counts[static_cast<std::size_t>(WorkspaceIndex::Bucket::live)]);
    buckets.notPulled.reserve(counts[static_cast<std::size_t>(WorkspaceIndex::Bucket::notPulled)]);
    for (std::size_t at = 0; at < apps.size(); ++at) {
        const ManagedApp& app = apps[at];
        // There is no default case: a bucket added to the enum without a case here would leave its
        // apps out of all four lists.
        switch (bucketOfApp[at]) {
            case WorkspaceIndex::Bucket::attention:
                buckets.attention.push_back(app);
                break;
            case WorkspaceIndex::Bucket::inReview:
                buckets.inReview.push_back(app);
                break;
            case WorkspaceIndex::Bucket::live:
                buckets.live.push_back(app);
                break;
            case WorkspaceIndex::Bucket::notPulled:
                buckets.notPulled.push_back(app);
                break;
        }
    }
    return buckets;
}

std::string appCountText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " app" : " apps");
}

// The label for the exact state wins; the broader label of the state's class is used only when
// there is none.
std::string stateLabel(const Headline& headline) {
    if (!headline)
        return "Not pulled";
    if (auto friendly = headline->friendlyStateLabel())
        return *friendly;
    return std::string(displayLabel(headline->stateClass));
}

std::optional<std::string> toneState(const Headline& headline) {
    // PREPARE_FOR_SUBMISSION and DEVELOPER_REJECTED give no tone though the pill still has a
    // label, so a caller must not take the missing value to mean a missing headline.
    if (!headline || headline->appStoreState == "PREPARE_FOR_SUBMISSION" ||
        isWithdrawn(headline->appStoreState))
        return std::nullopt;
    return headline->appStoreState;
}

std::string cardSubtitle(const Headline& headline) {
    if (!headline)
        return "not pulled";
    return std::string(displayName(headline->platform)) + separator + "v" + headline->versionString;
}

std::string rowSubtitle(const Headline& headline, const std::string& bundleId) {
    if (!headline)
        return bundleId;
    return std::string(displayName(headline->platform)) + separator + headline->versionString;
}

std::string checkedText(TimePoint lastUpdated, TimePoint now, const LocaleFormat& format) {
    return "checked " + format.relative(lastUpdated, now);
}

// The tests compare whole state names and no name is in two of them, so their order does not
// change the result. A state given its own sentence here may also need an entry in
// nextActionTitle, which repeats the same kind of chain.
std::string stateExplanation(const Headline& headline) {
    if (!headline)
        return "Open the app and click Pull to fetch its App Store state.";
    const std::string s = headline->appStoreState;
    // METADATA_REJECTED is kept out of this pair, since its advice is to push a corrected field
    // and not to resubmit a build.
    if (oneOf(s, {"REJECTED", "INVALID_BINARY"}))
        return "Apple rejected this version. Read the feedback in Resolution Center, fix, then resubmit.";
    if (isWithdrawn(s))
        return "You took this version out of review \u2014 this is not an Apple rejection. Change what you "
               "need, then submit it again.";
    if (s == "METADATA_REJECTED")
        return "Apple rejected the metadata. Fix the flagged field and push \u2014 the binary is not "
               "re-reviewed.";
    if (s == "PENDING_DEVELOPER_RELEASE")
        return "Approved. It goes live the moment you press Release on App Store Connect.";
    if (s == "PREPARE_FOR_SUBMISSION")
        return "A new version is in progress. Finish metadata, attach a build, then submit.";
    if (s == "WAITING_FOR_REVIEW")
        return "Submitted and queued. Apple hasn't opened it yet \u2014 most submissions move within "
               "24\u201348 h.";
    if (s == "IN_REVIEW")
        return "An App Review specialist has it open right now.";
    if (s == "WAITING_FOR_EXPORT_COMPLIANCE")
        return "Apple is waiting for the encryption questionnaire on the build.";
    if (s == "PENDING_APPLE_RELEASE")
        return "Approved and scheduled. Apple releases it at the time you set.";
    if (oneOf(s, {"PROCESSING_FOR_APP_STORE", "ACCEPTED"}))
        return "Approved. Apple is processing the build for the store.";
    // States without a sentence of their own, such as READY_FOR_SALE or READY_FOR_REVIEW, end here
    // and read as the pill's label followed by the fixed ending.
    return stateLabel(headline) + " on App Store Connect.";
}

std::string nextActionTitle(const Headline& headline) {
    if (!headline)
        return "Pull";
    const std::string s = headline->appStoreState;
    if (oneOf(s, {"REJECTED", "INVALID_BINARY"}))
        return "See rejection";
    if (s == "METADATA_REJECTED")
        return "Fix metadata";
    if (s == "PENDING_DEVELOPER_RELEASE")
        return "Release";
    if (s == "PREPARE_FOR_SUBMISSION" || isWithdrawn(s))
        return "Continue";
    // Waiting, in review, live and unknown states all share this title.
    return "Open";
}

// Each of the six entries is worked out on its own from the state. IN_REVIEW gives four success,
// then warning, then border. REJECTED gives three success, two danger, then border.
// METADATA_REJECTED gives danger, two success, danger and two border, as the first step takes the
// blame and the fifth is left out. A withdrawn version gives two success and four border, the same
// as one in preparation.
std::array<ProgressColor, 6> progressColors(const Headline& headline) {
    using enum ProgressColor;
    const std::string s = stateOf(headline);
    const bool has = headline.has_value();
    return {
        s == "METADATA_REJECTED" ? danger : (has ? success : border),
        has ? success : border,
        isSubmitted(s) || isRejected(s) ? success : border,
        isSubmitted(s) ? success : (isRejected(s) ? danger : border),
        isRejected(s) && s != "METADATA_REJECTED"
            ? danger
            : (isApproved(s) ? success : (isSubmitted(s) ? warning : border)),
        isLive(s) ? success : (s == "PENDING_DEVELOPER_RELEASE" ? warning : border),
    };
}

// The sign is written here and the amount passed on as positive, so the formatter adds no second
// sign. Without a currency code the amount is not looked at.
std::string moneyText(double amount, const std::optional<std::string>& code, const LocaleFormat& format) {
    if (!code)
        return "0";
    // The minus sign the card writes everywhere, not the locale's hyphen.
    if (amount < 0)
        return "\u2212 " + format.currency(-amount, *code, 2);
    return format.currency(amount, *code, amount >= 1000 ? 0 : 2);
}

std::optional<std::string> weekFigures(const std::string& appID,
                                       const std::optional<WorkspaceRevenueSummary>& summary,
                                       const std::optional<FXRates>& rates,
                                       const std::string& displayCurrency, const LocaleFormat& format) {
    if (!summary)
        return std::nullopt;
    const std::string key = text::uppercased(appID);
    std::vector<std::string> parts;
    // Empty when there are no rates or when the summary cannot be converted with them; both cases
    // fall back to the summary's own currency below.
    const auto converted = rates ? summary->converted(displayCurrency, *rates) : std::nullopt;
    // Once a conversion exists, an app missing from it or without positive proceeds shows no money
    // at all: the unconverted amount is not tried, so one page does not mix currencies for that
    // reason.
    if (converted) {
        if (const auto found = converted->proceedsByApp.find(key);
            found != converted->proceedsByApp.end() && found->second > 0)
            parts.push_back(moneyText(found->second, converted->currency, format));
    } else if (const auto found = summary->proceedsByApp.find(key);
               found != summary->proceedsByApp.end() && found->second > 0) {
        parts.push_back(moneyText(found->second, summary->currency, format));
    }
    // Downloads are added whether or not there were proceeds, so a free app reads for example "3
    // dl / 7d".
    if (const auto found = summary->downloadsByApp.find(key);
        found != summary->downloadsByApp.end() && found->second >= 1)
        parts.push_back(std::to_string(found->second) + " dl");
    if (parts.empty())
        return std::nullopt;
    return text::joined(parts, separator) + " / 7d";
}

// In a box 100 wide and 40 high, the values 0, 5 and 10 give a step of 50 and the points (0, 38),
// (50, 20) and (100, 2), as y grows downwards.
std::vector<Point> sparklinePoints(const std::vector<double>& values, double width, double height) {
    double top = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    // Keeps the division below from being by zero: a run of zeros becomes a flat line at height -
    // 2.
    if (top < 0.0001)
        top = 0.0001;
    // The n values have n - 1 gaps between them; with a single value that would divide by zero, so
    // the step is 0 instead.
    const double step = values.size() >= 2 ? width / static_cast<double>(values.size() - 1) : 0;
    std::vector<Point> points;
    points.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        points.push_back({static_cast<double>(i) * step, height - 2 - (height - 4) * (values[i] / top)});
    return points;
}

}  // namespace vantrel::app::home
