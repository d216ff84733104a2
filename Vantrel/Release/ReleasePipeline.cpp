/*
 * Turns a ReleaseFacts value into six release steps and a checklist of items that explains them.
 * make() first derives flags from the App Store state in Derived. Each step function then tests
 * its rules from the top and returns the first that matches, so the order of the tests is their
 * priority. The submit step depends on the metadata step's status, and the closing items reuse the
 * submit, review and live results. Without a context there is no state to judge, so make() returns
 * placeholder steps and adds no items.
 */
#include "Vantrel/Release/ReleasePipeline.hpp"

#include <initializer_list>

#include "Core/Foundation/Text.hpp"

namespace vantrel::app {

namespace {

using Kind = ReleasePipeline::Step::Kind;
using Status = ReleasePipeline::Status;
using Mark = ReleasePipeline::Item::Mark;
using Step = ReleasePipeline::Step;
using Item = ReleasePipeline::Item;

// The comparison is exact and case-sensitive, so a state missing from the lists sets no flag.
bool isOneOf(const std::string& state, std::initializer_list<std::string_view> states) {
    for (const auto candidate : states)
        if (state == candidate)
            return true;
    return false;
}

// Zero takes the ending too: "0 sizes", "1 size", "2 sizes".
std::string plural(int count) {
    return count == 1 ? "" : "s";
}

std::string number(int count) {
    return std::to_string(count);
}

// What the step rules read, derived once.
struct Derived {
    // A reference, so the facts must outlive this object; make() keeps both within one call.
    const ReleaseFacts& facts;
    std::string state;
    bool notPulled = false;
    bool live = false;
    bool inFlight = false;
    bool rejected = false;
    bool withdrawn = false;  // taken out of review by the developer, before any verdict
    bool approved = false;
    bool submitted = false;
    bool pastReview = false;

    // Needs facts.context to be present, as it is dereferenced unchecked; make() returns early
    // without one.
    explicit Derived(const ReleaseFacts& source) : facts(source), state(source.context->appStoreState) {
        notPulled = facts.localeCount == 0;
        // PROCESSING_FOR_DISTRIBUTION counts as live here although liveStep() still shows it as
        // under way.
        live = isOneOf(state, {"READY_FOR_SALE", "READY_FOR_DISTRIBUTION", "PROCESSING_FOR_DISTRIBUTION"});
        // Includes the approved states below. PENDING_DEVELOPER_RELEASE therefore sets inFlight,
        // approved, submitted and pastReview, but not live.
        inFlight = isOneOf(state, {"WAITING_FOR_REVIEW", "IN_REVIEW", "READY_FOR_REVIEW",
                                   "PROCESSING_FOR_APP_STORE", "ACCEPTED", "PENDING_DEVELOPER_RELEASE",
                                   "PENDING_APPLE_RELEASE", "WAITING_FOR_EXPORT_COMPLIANCE"});
        rejected = isOneOf(state, {"REJECTED", "METADATA_REJECTED", "INVALID_BINARY"});
        // Kept out of rejected, so that submitStep() can offer submitting again instead of
        // reporting a block.
        withdrawn = state == "DEVELOPER_REJECTED";
        approved = isOneOf(state, {"PROCESSING_FOR_APP_STORE", "ACCEPTED", "PENDING_DEVELOPER_RELEASE",
                                   "PENDING_APPLE_RELEASE"});
        submitted = inFlight || live;
        pastReview = approved || live;
    }
};

// Reports the most pressing finding only. With 2 fields over their limit and 5 pending edits the
// detail is "2 over limit"; once those are trimmed the edits show. Done requires a pulled snapshot
// without over-limit fields, pending edits or missing texts, and submitStep() relies on that.
Step metadataStep(const Derived& d) {
    const auto& f = d.facts;
    if (d.notPulled)
        return {Kind::metadata, Status::todo, "not pulled"};
    // Only this rejection is laid to the metadata; REJECTED and INVALID_BINARY appear in the
    // submit and review steps.
    if (d.state == "METADATA_REJECTED")
        return {Kind::metadata, Status::blocked, "rejected by Apple"};
    if (f.overLimitCount > 0)
        return {Kind::metadata, Status::blocked, number(f.overLimitCount) + " over limit"};
    // Names and descriptions still empty stay in sight beside the edits, which do not fill them.
    if (f.pendingCount > 0 && f.missingCount > 0)
        return {Kind::metadata, Status::now,
                number(f.pendingCount) + " edit" + plural(f.pendingCount) + " · " + number(f.missingCount) +
                    " missing"};
    if (f.pendingCount > 0)
        return {Kind::metadata, Status::now,
                number(f.pendingCount) + " unpushed edit" + plural(f.pendingCount)};
    if (f.missingCount > 0)
        return {Kind::metadata, Status::now, number(f.missingCount) + " missing"};
    return {Kind::metadata, Status::done,
            number(f.localeCount) + " locale" + plural(f.localeCount) + " · clean"};
}

Step screenshotsStep(const Derived& d) {
    const auto& catalog = d.facts.catalog;
    if (!catalog)
        return {Kind::screenshots, Status::todo, "not pulled"};
    if (catalog->localesWithSets > 0)
        return {Kind::screenshots, Status::done,
                number(catalog->displaySizes) + " size" + plural(catalog->displaySizes) + " · " +
                    number(catalog->localesWithSets) + " locale" + plural(catalog->localesWithSets)};
    return {Kind::screenshots, Status::now, "none uploaded"};
}

Step buildStep(const Derived& d) {
    // Once submitted, the state itself implies a build, so buildReady is not consulted even when
    // it is absent or false.
    if (d.submitted)
        return {Kind::build, Status::done, "attached"};
    // buildReady has three cases: absent is still being checked, true is ready, false asks for an
    // upload. This test must come before the dereference below.
    if (!d.facts.buildReady)
        return {Kind::build, Status::todo, "checking…"};
    if (*d.facts.buildReady)
        return {Kind::build, Status::done, "ready"};
    return {Kind::build, Status::now, "upload a build"};
}

// Takes the metadata step's status rather than judging the texts again, so both steps agree on
// when metadata is finished.
Step submitStep(const Derived& d, Status metadata) {
    if (d.submitted)
        return {Kind::submit, Status::done, "sent to Apple"};
    // Tested before readiness, so a rejected version stays blocked even when metadata and build
    // are both in order.
    if (d.rejected)
        return {Kind::submit, Status::blocked, "resubmit needed"};
    if (metadata == Status::done && d.facts.buildReady == true)
        return {Kind::submit, Status::now, d.withdrawn ? "ready to submit again" : "ready to submit"};
    return {Kind::submit, Status::todo, "after build"};
}

// The states with a text of their own come first, then the grouped flags.
Step reviewStep(const Derived& d) {
    if (d.state == "WAITING_FOR_REVIEW")
        return {Kind::review, Status::now, "waiting in queue"};
    if (d.state == "IN_REVIEW")
        return {Kind::review, Status::now, "in review now"};
    // This state is also in inFlight, so the submit step is done while the review step is blocked.
    if (d.state == "WAITING_FOR_EXPORT_COMPLIANCE")
        return {Kind::review, Status::blocked, "export compliance"};
    if (d.rejected)
        return {Kind::review, Status::blocked, "rejected"};
    if (d.withdrawn)
        return {Kind::review, Status::todo, "removed from review"};
    // Covers the approved states as well as the live ones, so the step stays done after the
    // release.
    if (d.pastReview)
        return {Kind::review, Status::done, "approved"};
    return {Kind::review, Status::todo, "after submit"};
}

Step liveStep(const Derived& d) {
    // Narrower than Derived::live, which also holds PROCESSING_FOR_DISTRIBUTION; that state gets
    // its own answer next.
    if (isOneOf(d.state, {"READY_FOR_SALE", "READY_FOR_DISTRIBUTION"}))
        return {Kind::live, Status::done, "on the App Store"};
    if (d.state == "PROCESSING_FOR_DISTRIBUTION")
        return {Kind::live, Status::now, "going live"};
    if (d.state == "PENDING_DEVELOPER_RELEASE")
        return {Kind::live, Status::now, "release manually"};
    if (d.state == "PENDING_APPLE_RELEASE")
        return {Kind::live, Status::now, "scheduled"};
    return {Kind::live, Status::todo, "after review"};
}

// Before a pull nothing of the local texts can be judged.
Mark unlessNotPulled(const Derived& d, Mark mark) {
    // Replaces the mark only; the item's title and detail stay as the caller wrote them.
    return d.notPulled ? Mark::unknown : mark;
}

// Appends three items whatever the facts are, so the checklist keeps its shape while details and
// marks change. Empty names and descriptions are reported by metadataStep() alone.
void metadataItems(const Derived& d, std::vector<Item>& items) {
    const auto& f = d.facts;
    if (d.notPulled)
        items.push_back(
            {Kind::metadata, "All locales pulled", "Click Pull to fetch App Store Connect", Mark::todo});
    else
        items.push_back(
            {Kind::metadata, "All locales pulled", number(f.localeCount) + " locales on disk", Mark::ok});
    // With 1 field over its limit the detail reads "1 field to trim before Push".
    if (f.overLimitCount > 0)
        items.push_back(
            {Kind::metadata, "Nothing over a character limit",
             number(f.overLimitCount) + " field" + plural(f.overLimitCount) + " to trim before Push",
             unlessNotPulled(d, Mark::blocked)});
    else
        items.push_back({Kind::metadata, "Nothing over a character limit",
                         "Name 30 · Subtitle 30 · Promo 170 · Keywords 100", unlessNotPulled(d, Mark::ok)});
    if (f.pendingCount > 0)
        items.push_back({Kind::metadata, "Local edits pushed",
                         number(f.pendingCount) + " change" + plural(f.pendingCount) + " waiting for Push",
                         unlessNotPulled(d, Mark::now)});
    else
        items.push_back({Kind::metadata, "Local edits pushed", "Local matches App Store Connect",
                         unlessNotPulled(d, Mark::ok)});
}

void screenshotItems(const Derived& d, std::vector<Item>& items) {
    const std::string title = "Screenshots on App Store Connect";
    const auto& catalog = d.facts.catalog;
    if (!catalog)
        items.push_back({Kind::screenshots, title, "Open Screenshots → Pull to check", Mark::unknown});
    else if (catalog->localesWithSets > 0)
        items.push_back({Kind::screenshots, title,
                         number(catalog->localesWithSets) + " locale sets across " +
                             number(catalog->displaySizes) + " display sizes",
                         Mark::ok});
    else
        items.push_back({Kind::screenshots, title, "Pull or design a set, then Push", Mark::now});
}

void buildItems(const Derived& d, std::vector<Item>& items) {
    const auto& f = d.facts;
    const std::string attached = "A processed build is attached";
    // Comparing the optional with false matches only a known answer; an absent one fails both
    // comparisons and reaches the last branch.
    if (!d.submitted && f.buildReady == false)
        items.push_back({Kind::build, attached, "Click Release to archive, export and upload", Mark::now});
    else if (d.submitted || f.buildReady == true)
        items.push_back({Kind::build, attached, "Apple has finished processing it", Mark::ok});
    else
        items.push_back({Kind::build, attached, "Apple has finished processing it", Mark::unknown});

    // An answer of false blocks this item, but buildStep() does not read it, so the build step can
    // be done beside a blocked item.
    const std::string compliance = "Export compliance answered";
    if (d.submitted)
        items.push_back({Kind::build, compliance, "Declared — Apple accepted the submission", Mark::ok});
    else if (!f.complianceAnswered)
        items.push_back({Kind::build, compliance, "Checked once a processed build exists", Mark::unknown});
    else if (*f.complianceAnswered)
        items.push_back({Kind::build, compliance, "Declared on the processed build", Mark::ok});
    else
        items.push_back({Kind::build, compliance,
                         "Missing — answer the encryption question on the build in App Store Connect, or set "
                         "ITSAppUsesNonExemptEncryption in Info.plist",
                         Mark::blocked});
}

// Appends the contact and submission items in every case. The items about sign-in and notes need a
// known reviewInfo and are left out once the version is submitted.
void submitItems(const Derived& d, Status submitStatus, std::vector<Item>& items) {
    const auto& review = d.facts.reviewInfo;
    const std::string contact = "Review contact filled in";
    if (d.submitted)
        items.push_back({Kind::submit, contact, "Apple has it", Mark::ok});
    else if (!review)
        items.push_back({Kind::submit, contact, "Checking App Store Connect…", Mark::unknown});
    else if (review->contactComplete())
        items.push_back({Kind::submit, contact, "Name, phone and email are on the version", Mark::ok});
    else
        items.push_back({Kind::submit, contact,
                         "Missing " + text::joined(review->missingContactFields, ", ") +
                             " — App Store Connect → version → App Review Information",
                         Mark::blocked});

    // The null test must stay ahead of the member access, as review is absent until the readiness
    // supplies it. An app that needs no demo account gets no sign-in item.
    if (!d.submitted && review && review->demoAccountRequired) {
        if (review->demoAccountMissing)
            items.push_back({Kind::submit, "Sign-in details for the reviewer",
                             "Sign-in is marked required but the demo account is empty — the most common "
                             "avoidable rejection",
                             Mark::blocked});
        else
            items.push_back(
                {Kind::submit, "Sign-in details for the reviewer", "Demo account provided", Mark::ok});
    }
    if (!d.submitted && review) {
        // Missing notes are marked unknown instead of blocked, because they are optional.
        if (review->hasNotes)
            items.push_back({Kind::submit, "Notes for the reviewer", "Provided", Mark::ok});
        else
            items.push_back({Kind::submit, "Notes for the reviewer",
                             "Optional — worth a line if anything needs explaining (hardware, paid features, "
                             "region)",
                             Mark::unknown});
    }

    const std::string submittedTitle = "Submitted for review";
    if (d.submitted)
        items.push_back({Kind::submit, submittedTitle, "Submission is with Apple", Mark::ok});
    else if (d.rejected)
        items.push_back(
            {Kind::submit, submittedTitle, "Fix what Apple flagged, then submit again", Mark::blocked});
    else if (d.withdrawn)
        items.push_back(
            {Kind::submit, submittedTitle,
             "Removed from review — open Metadata → Submit again when Metadata and Build are green",
             ReleasePipeline::markFor(submitStatus)});
    else
        items.push_back({Kind::submit, submittedTitle,
                         "Open Metadata → Submit when Metadata and Build are green",
                         ReleasePipeline::markFor(submitStatus)});
}

}  // namespace

// Joins step and title, such as "submit/Review contact filled in". The detail is left out, so an
// item keeps its id while its text and mark change; titles must therefore stay distinct within a
// step.
std::string ReleasePipeline::Item::id() const {
    return std::string(rawValue(step)) + "/" + title;
}

ReleasePipeline::Item::Mark ReleasePipeline::markFor(Status status) {
    switch (status) {
        case Status::done:
            return Mark::ok;
        case Status::now:
            return Mark::now;
        case Status::todo:
            return Mark::todo;
        case Status::blocked:
            return Mark::blocked;
    }
    // Reached only by a value outside the enumeration. Without a default case a compiler can warn
    // when a new status is not handled.
    return Mark::unknown;
}

ReleasePipeline ReleasePipeline::make(const ReleaseFacts& facts) {
    ReleasePipeline pipeline;
    // Set before the early return, so the hint is there even without a context.
    pipeline.next = SidebarHint::make(facts);
    if (!facts.context) {
        for (const Kind kind : allStepKinds)
            pipeline.steps.push_back({kind, Status::todo, "pull first"});
        return pipeline;
    }
    pipeline.context = facts.context;
    // The context is known to be present from here on, which Derived requires.
    const Derived d(facts);
    // Evaluated ahead of the list because submitStep() needs its status. Submit, review and live
    // are kept as well, since the items below read them.
    const Step metadata = metadataStep(d);
    const Step submit = submitStep(d, metadata.status);
    const Step review = reviewStep(d);
    const Step live = liveStep(d);
    // This is the order of the release, not the order in which the steps were computed.
    pipeline.steps = {metadata, screenshotsStep(d), buildStep(d), submit, review, live};

    auto& items = pipeline.items;
    metadataItems(d, items);
    screenshotItems(d, items);
    buildItems(d, items);
    submitItems(d, submit.status, items);
    // Takes detail and mark from the step, so the checklist cannot contradict it.
    items.push_back({Kind::review, "Apple review", review.detail, markFor(review.status)});
    // The step's short "release manually" is replaced by an instruction; the mark still comes from
    // the step.
    if (d.state == "PENDING_DEVELOPER_RELEASE")
        items.push_back({Kind::live, "Released", "Apple approved it — press Release on App Store Connect",
                         markFor(live.status)});
    else
        items.push_back({Kind::live, "Released", live.detail, markFor(live.status)});
    return pipeline;
}

// Returns copies in checklist order, and an empty list when the step has no items, as happens
// without a context.
std::vector<ReleasePipeline::Item> ReleasePipeline::itemsFor(Step::Kind kind) const {
    std::vector<Item> result;
    for (const auto& item : items)
        if (item.step == kind)
            result.push_back(item);
    return result;
}

// These texts are part of the item ids and the input of stepKindFromRawValue(), so each kind needs
// a distinct one.
std::string_view rawValue(ReleasePipeline::Step::Kind kind) {
    switch (kind) {
        case Kind::metadata:
            return "metadata";
        case Kind::screenshots:
            return "screenshots";
        case Kind::build:
            return "build";
        case Kind::submit:
            return "submit";
        case Kind::review:
            return "review";
        case Kind::live:
            return "live";
    }
    return "metadata";
}

// Searches through rawValue() instead of keeping a second table, so the two directions cannot
// drift apart. "live" gives Kind::live; "Live" or an unknown text gives none.
std::optional<ReleasePipeline::Step::Kind> stepKindFromRawValue(std::string_view raw) {
    for (const Kind kind : ReleasePipeline::allStepKinds)
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

// The capitalised names do not convert back through stepKindFromRawValue(); use rawValue() for
// that.
std::string_view stepName(ReleasePipeline::Step::Kind kind) {
    switch (kind) {
        case Kind::metadata:
            return "Metadata";
        case Kind::screenshots:
            return "Screenshots";
        case Kind::build:
            return "Build";
        case Kind::submit:
            return "Submit";
        case Kind::review:
            return "Review";
        case Kind::live:
            return "Live";
    }
    return "Metadata";
}

}  // namespace vantrel::app
