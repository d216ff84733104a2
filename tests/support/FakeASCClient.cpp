/*
 * Stands in for the App Store Connect client in tests: each operation turns its parameters into a
 * JSON object and hands it, with the operation's name, to perform when it returns nothing or to
 * answer when it returns a value. The name is the key for everything: it labels the entry in the
 * list of calls and finds the script that decides the outcome. The operations keep no model of
 * apps, versions or screenshots, so a create or delete does not by itself change what a later get
 * returns. The call list and the scripts share one lock, so tests may read calls while other
 * threads use the client.
 */
#include "tests/support/FakeASCClient.hpp"

namespace vantrel::testing {

// Returns a copy made under the lock, so a test can walk through it while further calls are being
// recorded. Entries stand in the order in which record took the lock.
std::vector<FakeASCClient::Call> FakeASCClient::calls() const {
    std::lock_guard guard(lock_);
    return calls_;
}

// Filters by exact operation name and keeps the recorded order, so element 0 is the earliest such
// call since the last clearCalls. A name that was not called gives an empty vector, and so does a
// misspelt one.
std::vector<FakeASCClient::Call> FakeASCClient::calls(const std::string& operation) const {
    std::lock_guard guard(lock_);
    std::vector<Call> matching;
    for (const auto& call : calls_) {
        if (call.operation == operation)
            matching.push_back(call);
    }
    return matching;
}

// Forgets the recorded calls but leaves scripts_ alone. Queued results that were already used do
// not come back, and a standing failure or handler stays in force.
void FakeASCClient::clearCalls() {
    std::lock_guard guard(lock_);
    calls_.clear();
}

// Const although it appends to calls_, because the client's operations are const and have to leave
// a trace. It takes lock_ itself, so a caller must not already hold it.
void FakeASCClient::record(const std::string& operation, const JSON& arguments) const {
    std::lock_guard guard(lock_);
    calls_.push_back({operation, arguments});
}

// Tells whether an entry exists for the name, not whether it still has something to give. perform
// takes results off the queue without erasing the entry, so a script whose queue has run dry still
// counts here.
bool FakeASCClient::hasScript(const std::string& operation) const {
    std::lock_guard guard(lock_);
    return scripts_.count(operation) != 0;
}

// Plays the script of an operation that returns nothing. The first source that applies wins: a
// queued result, then the handler, then the standing failure, and with none of them the call
// simply succeeds. With a queue of success and error plus a handler, call 1 returns, call 2 throws
// and call 3 runs the handler; the failure is not consulted while a handler is set.
void FakeASCClient::perform(const std::string& operation, JSON arguments) const {
    // Recorded before the script is consulted, so a call that goes on to throw still appears in
    // calls(). It also has to come before the lock below, since record takes the same lock.
    record(operation, arguments);
    std::unique_lock guard(lock_);
    auto found = scripts_.find(operation);
    // An operation without a script succeeds quietly, so a test only needs to script the steps
    // whose outcome matters to it.
    if (found == scripts_.end())
        return;
    // A reference into scripts_, to be used only while the lock is held. Both paths that unlock
    // early first move or copy out what they need.
    Script& script = found->second;
    // Queued results are used once each, first in, first out, and take precedence over the handler
    // and the standing failure until the queue is empty.
    if (!script.queue.empty()) {
        // Taken out and popped under the lock, so two threads calling the same operation cannot
        // receive the same queued result.
        std::any next = std::move(script.queue.front());
        script.queue.pop_front();
        // Released before the result is acted on; from here on only the local copy is used.
        guard.unlock();
        // The pointer form of any_cast gives null on another type instead of throwing. A queued
        // exception_ptr is therefore thrown, and any other queued value just means success, as
        // there is nothing to return it to.
        if (auto* error = std::any_cast<std::exception_ptr>(&next))
            std::rethrow_exception(*error);
        return;
    }
    // The handler stays in place after use, so it serves every call that finds the queue empty.
    if (script.handler.has_value()) {
        // The stored type must be exactly this std::function; a bare lambda put into the std::any
        // would make this cast throw std::bad_any_cast. The cast makes a copy, which stays valid
        // after the unlock even if the script is replaced meanwhile.
        auto handler = std::any_cast<std::function<void(const JSON&)>>(script.handler);
        // The handler runs without the lock, so it may itself read calls() or call other
        // operations of this client, and a handler that blocks does not hold up other threads.
        guard.unlock();
        handler(arguments);
        return;
    }
    // Unlike a queued error, this one is not used up: each call that gets this far throws it
    // again. The lock is released as the exception leaves the function.
    if (script.failure)
        std::rethrow_exception(script.failure);
}

// Keeps method, url, length and offset of each upload part, in the order of the parts, so a test
// can check how a file was divided.
JSON FakeASCClient::argument(const std::vector<ASCUploadOperation>& operations) {
    // Starts as an empty array, so a call without parts is recorded as [] and not as null.
    JSON list = JSON::array();
    for (const auto& operation : operations) {
        list.push_back({{"method", operation.method},
                        {"url", operation.url},
                        {"length", operation.length},
                        {"offset", operation.offset}});
    }
    return list;
}

// The filter and the limit are recorded but not applied here, so the script has to supply the apps
// that such a request would return. The stop token is left unnamed, here as in nearly all
// operations: it is not recorded, and a stop request does not cut the call short.
std::vector<ASCResource<ASCAppAttributes>> FakeASCClient::getApps(const OptionalText& filterBundleId,
                                                                  std::optional<std::int64_t> limit,
                                                                  std::stop_token) const {
    return answer<std::vector<ASCResource<ASCAppAttributes>>>(
        "getApps", {{"filterBundleId", argument(filterBundleId)}, {"limit", argument(limit)}});
}

// The optional result lets a test tell "no editable version" apart from a failed request.
std::optional<ASCResource<AppStoreVersionAttributes>> FakeASCClient::getEditableAppStoreVersion(
    const std::string& appId, ASCPlatform platform, std::stop_token) const {
    return answer<std::optional<ASCResource<AppStoreVersionAttributes>>>(
        "getEditableAppStoreVersion", {{"appId", argument(appId)}, {"platform", argument(platform)}});
}

// Scripted apart from the singular getEditableAppStoreVersion: the names differ, so setting up one
// leaves the other without a script.
std::vector<ASCResource<AppStoreVersionAttributes>> FakeASCClient::getEditableAppStoreVersions(
    const std::string& appId, std::stop_token) const {
    return answer<std::vector<ASCResource<AppStoreVersionAttributes>>>("getEditableAppStoreVersions",
                                                                       {{"appId", argument(appId)}});
}

std::vector<ASCResource<AppStoreVersionAttributes>> FakeASCClient::getRecentAppStoreVersions(
    const std::string& appId, std::stop_token) const {
    return answer<std::vector<ASCResource<AppStoreVersionAttributes>>>("getRecentAppStoreVersions",
                                                                       {{"appId", argument(appId)}});
}

std::vector<ASCResource<AppStoreVersionLocalizationAttributes>>
FakeASCClient::getAppStoreVersionLocalizations(const std::string& versionId, std::stop_token) const {
    return answer<std::vector<ASCResource<AppStoreVersionLocalizationAttributes>>>(
        "getAppStoreVersionLocalizations", {{"versionId", argument(versionId)}});
}

// An empty optional stands for an app with no editable info, which callers have to handle
// differently from an error.
std::optional<ASCResource<AppInfoAttributes>> FakeASCClient::getEditableAppInfo(const std::string& appId,
                                                                                std::stop_token) const {
    return answer<std::optional<ASCResource<AppInfoAttributes>>>("getEditableAppInfo",
                                                                 {{"appId", argument(appId)}});
}

std::vector<ASCResource<AppInfoLocalizationAttributes>> FakeASCClient::getAppInfoLocalizations(
    const std::string& appInfoId, std::stop_token) const {
    return answer<std::vector<ASCResource<AppInfoLocalizationAttributes>>>(
        "getAppInfoLocalizations", {{"appInfoId", argument(appInfoId)}});
}

// The texts come from versionTexts, which createAppStoreVersionLocalization uses too, so both
// operations record them under the same keys. The id is added afterwards because it is a parameter
// of its own and not part of the patch.
void FakeASCClient::updateAppStoreVersionLocalization(const std::string& id,
                                                      const VersionLocalizationPatchAttributes& a,
                                                      std::stop_token) const {
    JSON arguments = versionTexts(a);
    arguments["id"] = id;
    perform("updateAppStoreVersionLocalization", std::move(arguments));
}

// Records only the name and the subtitle. Privacy fields travel through
// updateAppInfoLocalizationPrivacy, so a test that expects them has to look under that name.
void FakeASCClient::updateAppInfoLocalization(const std::string& id,
                                              const AppInfoLocalizationPatchAttributes& a,
                                              std::stop_token) const {
    perform("updateAppInfoLocalization",
            {{"id", argument(id)}, {"name", argument(a.name)}, {"subtitle", argument(a.subtitle)}});
}

// Adds the parent version and the locale to the shared texts. The resource returned is whatever
// answer yields; this method does not build it from the texts sent.
ASCResource<AppStoreVersionLocalizationAttributes> FakeASCClient::createAppStoreVersionLocalization(
    const std::string& versionId, const VersionLocalizationCreateAttributes& a, std::stop_token) const {
    JSON arguments = versionTexts(a);
    arguments["versionId"] = versionId;
    arguments["locale"] = a.locale;
    return answer<ASCResource<AppStoreVersionLocalizationAttributes>>("createAppStoreVersionLocalization",
                                                                      std::move(arguments));
}

// Creation carries the names and the privacy fields in one call, whereas later changes to them are
// split over two update operations.
ASCResource<AppInfoLocalizationAttributes> FakeASCClient::createAppInfoLocalization(
    const std::string& appInfoId, const AppInfoLocalizationCreateAttributes& a, std::stop_token) const {
    return answer<ASCResource<AppInfoLocalizationAttributes>>(
        "createAppInfoLocalization", {{"appInfoId", argument(appInfoId)},
                                      {"locale", argument(a.locale)},
                                      {"name", argument(a.name)},
                                      {"subtitle", argument(a.subtitle)},
                                      {"privacyPolicyUrl", argument(a.privacyPolicyUrl)},
                                      {"privacyChoicesUrl", argument(a.privacyChoicesUrl)},
                                      {"privacyPolicyText", argument(a.privacyPolicyText)}});
}

std::vector<ASCResource<AppScreenshotSetAttributes>> FakeASCClient::getAppScreenshotSets(
    const std::string& versionLocalizationId, std::stop_token) const {
    return answer<std::vector<ASCResource<AppScreenshotSetAttributes>>>(
        "getAppScreenshotSets", {{"versionLocalizationId", argument(versionLocalizationId)}});
}

std::vector<ASCResource<AppScreenshotAttributes>> FakeASCClient::getAppScreenshots(const std::string& setId,
                                                                                   std::stop_token) const {
    return answer<std::vector<ASCResource<AppScreenshotAttributes>>>("getAppScreenshots",
                                                                     {{"setId", argument(setId)}});
}

// The new set's id comes from the script, and callers use it for the reservations that follow, so
// it should match the setId the test expects there.
ASCResource<AppScreenshotSetAttributes> FakeASCClient::createAppScreenshotSet(
    const std::string& versionLocalizationId, const std::string& displayType, std::stop_token) const {
    return answer<ASCResource<AppScreenshotSetAttributes>>(
        "createAppScreenshotSet",
        {{"versionLocalizationId", argument(versionLocalizationId)}, {"displayType", argument(displayType)}});
}

// First step of a screenshot upload, followed by uploadAppScreenshotBytes and commitAppScreenshot.
// Nothing here enforces that order or remembers the reservation; a test checks the sequence
// through calls(), which keeps all operations in one list.
ASCResource<AppScreenshotAttributes> FakeASCClient::reserveAppScreenshot(const std::string& setId,
                                                                         const std::string& fileName,
                                                                         std::int64_t fileSize,
                                                                         std::stop_token) const {
    return answer<ASCResource<AppScreenshotAttributes>>(
        "reserveAppScreenshot",
        {{"setId", argument(setId)}, {"fileName", argument(fileName)}, {"fileSize", argument(fileSize)}});
}

// Sends nothing: the parts and the path only become arguments of the recorded call. Scripting a
// failure for this name lets a test see what the caller does with a screenshot that is reserved
// but not uploaded.
void FakeASCClient::uploadAppScreenshotBytes(const std::vector<ASCUploadOperation>& operations,
                                             const std::filesystem::path& fileURL, std::stop_token) const {
    perform("uploadAppScreenshotBytes",
            {{"operations", argument(operations)}, {"fileURL", argument(fileURL)}});
}

// The checksum is recorded as given and not compared with the file, so a test that cares about it
// must compare it itself.
void FakeASCClient::commitAppScreenshot(const std::string& id, const std::string& sourceFileChecksum,
                                        std::stop_token) const {
    perform("commitAppScreenshot",
            {{"id", argument(id)}, {"sourceFileChecksum", argument(sourceFileChecksum)}});
}

// Deleting the same id twice is not an error here; it gives two entries in calls().
void FakeASCClient::deleteAppScreenshot(const std::string& id, std::stop_token) const {
    perform("deleteAppScreenshot", {{"id", argument(id)}});
}

// Does not change what getAppScreenshots returns. A test that reads the set again after a reorder
// has to script the new order.
void FakeASCClient::reorderAppScreenshots(const std::string& setId,
                                          const std::vector<std::string>& screenshotIds,
                                          std::stop_token) const {
    perform("reorderAppScreenshots",
            {{"setId", argument(setId)}, {"screenshotIds", argument(screenshotIds)}});
}

// The platform is plain text here, unlike the ASCPlatform of getEditableAppStoreVersion. An empty
// optional means that there is no draft, the case in which a caller may go on to create one.
std::optional<ASCResource<ReviewSubmissionAttributes>> FakeASCClient::getDraftReviewSubmission(
    const std::string& appId, const std::string& platform, std::stop_token) const {
    return answer<std::optional<ASCResource<ReviewSubmissionAttributes>>>(
        "getDraftReviewSubmission", {{"appId", argument(appId)}, {"platform", argument(platform)}});
}

ASCResource<ReviewSubmissionAttributes> FakeASCClient::createReviewSubmission(const std::string& appId,
                                                                              const std::string& platform,
                                                                              std::stop_token) const {
    return answer<ASCResource<ReviewSubmissionAttributes>>(
        "createReviewSubmission", {{"appId", argument(appId)}, {"platform", argument(platform)}});
}

// Links a submission to a version by their ids alone; neither id is checked against an earlier
// call.
ASCResource<ReviewSubmissionItemAttributes> FakeASCClient::addReviewSubmissionItem(
    const std::string& reviewSubmissionId, const std::string& appStoreVersionId, std::stop_token) const {
    return answer<ASCResource<ReviewSubmissionItemAttributes>>(
        "addReviewSubmissionItem", {{"reviewSubmissionId", argument(reviewSubmissionId)},
                                    {"appStoreVersionId", argument(appStoreVersionId)}});
}

// Leaves the submission's state as scripted: a later getDraftReviewSubmission can still return it
// unless the test changes that script.
void FakeASCClient::submitReviewSubmission(const std::string& id, std::stop_token) const {
    perform("submitReviewSubmission", {{"id", argument(id)}});
}

// The state is recorded, not used to filter, so the script must hold only submissions that fit the
// state asked for.
std::vector<ASCResource<ReviewSubmissionAttributes>> FakeASCClient::getReviewSubmissions(
    const std::string& appId, const std::string& platform, const std::string& state, std::stop_token) const {
    return answer<std::vector<ASCResource<ReviewSubmissionAttributes>>>(
        "getReviewSubmissions",
        {{"appId", argument(appId)}, {"platform", argument(platform)}, {"state", argument(state)}});
}

std::vector<ReviewSubmissionItem> FakeASCClient::getReviewSubmissionItems(
    const std::string& reviewSubmissionId, std::stop_token) const {
    return answer<std::vector<ReviewSubmissionItem>>("getReviewSubmissionItems",
                                                     {{"reviewSubmissionId", argument(reviewSubmissionId)}});
}

void FakeASCClient::resolveReviewSubmissionItem(const std::string& itemId, std::stop_token) const {
    perform("resolveReviewSubmissionItem", {{"itemId", argument(itemId)}});
}

void FakeASCClient::cancelReviewSubmission(const std::string& id, std::stop_token) const {
    perform("cancelReviewSubmission", {{"id", argument(id)}});
}

std::optional<ASCResource<AppStoreReviewDetailAttributes>> FakeASCClient::getAppStoreReviewDetail(
    const std::string& versionId, std::stop_token) const {
    return answer<std::optional<ASCResource<AppStoreReviewDetailAttributes>>>(
        "getAppStoreReviewDetail", {{"versionId", argument(versionId)}});
}

// Platform, marketing version and limit are only recorded. With a limit of 2 and 5 scripted
// builds, this method does not trim the list to 2.
std::vector<ASCResource<BuildAttributes>> FakeASCClient::getRecentBuilds(const std::string& appId,
                                                                         const OptionalText& platform,
                                                                         const OptionalText& marketingVersion,
                                                                         std::int64_t limit,
                                                                         std::stop_token) const {
    return answer<std::vector<ASCResource<BuildAttributes>>>(
        "getRecentBuilds", {{"appId", argument(appId)},
                            {"platform", argument(platform)},
                            {"marketingVersion", argument(marketingVersion)},
                            {"limit", argument(limit)}});
}

// Has a script of its own and does not derive the summaries from getRecentBuilds, so a test of
// code that uses both must set up both.
std::vector<ASCBuildSummary> FakeASCClient::getRecentBuildSummaries(const std::string& appId,
                                                                    const OptionalText& platform,
                                                                    std::int64_t limit,
                                                                    std::stop_token) const {
    return answer<std::vector<ASCBuildSummary>>(
        "getRecentBuildSummaries",
        {{"appId", argument(appId)}, {"platform", argument(platform)}, {"limit", argument(limit)}});
}

void FakeASCClient::setBuildEncryptionExempt(const std::string& buildId, std::stop_token) const {
    perform("setBuildEncryptionExempt", {{"buildId", argument(buildId)}});
}

void FakeASCClient::attachBuildToAppStoreVersion(const std::string& versionId, const std::string& buildId,
                                                 std::stop_token) const {
    perform("attachBuildToAppStoreVersion",
            {{"versionId", argument(versionId)}, {"buildId", argument(buildId)}});
}

ASCResource<AppStoreVersionAttributes> FakeASCClient::createAppStoreVersion(const std::string& appId,
                                                                            const std::string& platform,
                                                                            const std::string& versionString,
                                                                            std::stop_token) const {
    return answer<ASCResource<AppStoreVersionAttributes>>("createAppStoreVersion",
                                                          {{"appId", argument(appId)},
                                                           {"platform", argument(platform)},
                                                           {"versionString", argument(versionString)}});
}

std::vector<ASCResource<CustomerReviewAttributes>> FakeASCClient::getCustomerReviews(
    const std::string& appId, std::int64_t limit, const OptionalText& territory, std::stop_token) const {
    return answer<std::vector<ASCResource<CustomerReviewAttributes>>>(
        "getCustomerReviews",
        {{"appId", argument(appId)}, {"limit", argument(limit)}, {"territory", argument(territory)}});
}

// The one operation with a fallback. With a script it behaves like the others; without one it runs
// the implementation inherited from ASCClientProtocol, so that code can be tested through this
// client too. Since hasScript ignores whether the queue is empty, a used-up script does not bring
// the fallback back.
CustomerReviewsWithResponses FakeASCClient::getCustomerReviewsWithResponses(const std::string& appId,
                                                                            std::int64_t limit,
                                                                            const OptionalText& territory,
                                                                            std::stop_token stop) const {
    if (hasScript("getCustomerReviewsWithResponses"))
        return answer<CustomerReviewsWithResponses>(
            "getCustomerReviewsWithResponses",
            {{"appId", argument(appId)}, {"limit", argument(limit)}, {"territory", argument(territory)}});
    // The fallback passes neither through answer nor through perform, so without this line the
    // call would leave no entry under its own name.
    record("getCustomerReviewsWithResponses",
           {{"appId", argument(appId)}, {"limit", argument(limit)}, {"territory", argument(territory)}});
    // The explicit class name picks the base implementation; an unqualified call would come back
    // to this override and recurse without end. The stop token is passed on here, because real
    // code runs behind this call.
    return ASCClientProtocol::getCustomerReviewsWithResponses(appId, limit, territory, stop);
}

ASCResource<CustomerReviewResponseAttributes> FakeASCClient::createCustomerReviewResponse(
    const std::string& reviewId, const std::string& responseBody, std::stop_token) const {
    return answer<ASCResource<CustomerReviewResponseAttributes>>(
        "createCustomerReviewResponse",
        {{"reviewId", argument(reviewId)}, {"responseBody", argument(responseBody)}});
}

// The release type and the date are not checked against each other, so a test can see exactly
// which combination the caller sent.
void FakeASCClient::updateAppStoreVersionReleaseType(const std::string& versionId,
                                                     const std::string& releaseType,
                                                     const OptionalText& earliestReleaseDate,
                                                     std::stop_token) const {
    perform("updateAppStoreVersionReleaseType", {{"versionId", argument(versionId)},
                                                 {"releaseType", argument(releaseType)},
                                                 {"earliestReleaseDate", argument(earliestReleaseDate)}});
}

void FakeASCClient::requestReleaseForVersion(const std::string& versionId, std::stop_token) const {
    perform("requestReleaseForVersion", {{"versionId", argument(versionId)}});
}

// An empty optional means that the version has no phased release, which is a normal answer and not
// a failure.
std::optional<ASCResource<AppStoreVersionPhasedReleaseAttributes>> FakeASCClient::getPhasedRelease(
    const std::string& versionId, std::stop_token) const {
    return answer<std::optional<ASCResource<AppStoreVersionPhasedReleaseAttributes>>>(
        "getPhasedRelease", {{"versionId", argument(versionId)}});
}

ASCResource<AppStoreVersionPhasedReleaseAttributes> FakeASCClient::createPhasedRelease(
    const std::string& versionId, const std::string& initialState, std::stop_token) const {
    return answer<ASCResource<AppStoreVersionPhasedReleaseAttributes>>(
        "createPhasedRelease",
        {{"versionId", argument(versionId)}, {"initialState", argument(initialState)}});
}

// Takes the id of the phased release, not the version id that getPhasedRelease and
// createPhasedRelease take. They are recorded under different keys, "id" and "versionId", so a
// mix-up shows in the arguments.
void FakeASCClient::updatePhasedRelease(const std::string& id, const std::string& state,
                                        std::stop_token) const {
    perform("updatePhasedRelease", {{"id", argument(id)}, {"state", argument(state)}});
}

void FakeASCClient::deletePhasedRelease(const std::string& id, std::stop_token) const {
    perform("deletePhasedRelease", {{"id", argument(id)}});
}

void FakeASCClient::updateAppInfoCategories(const std::string& appInfoId,
                                            const OptionalText& primaryCategoryId,
                                            const OptionalText& secondaryCategoryId, std::stop_token) const {
    perform("updateAppInfoCategories", {{"appInfoId", argument(appInfoId)},
                                        {"primaryCategoryId", argument(primaryCategoryId)},
                                        {"secondaryCategoryId", argument(secondaryCategoryId)}});
}

// The counterpart of updateAppInfoLocalization for the privacy fields. A caller that changes both
// a name and a privacy address leaves two entries, and each of the two can be made to fail on its
// own.
void FakeASCClient::updateAppInfoLocalizationPrivacy(const std::string& id,
                                                     const AppInfoLocalizationPrivacyPatchAttributes& a,
                                                     std::stop_token) const {
    perform("updateAppInfoLocalizationPrivacy", {{"id", argument(id)},
                                                 {"privacyPolicyUrl", argument(a.privacyPolicyUrl)},
                                                 {"privacyChoicesUrl", argument(a.privacyChoicesUrl)},
                                                 {"privacyPolicyText", argument(a.privacyPolicyText)}});
}

std::vector<ASCResource<InAppPurchaseAttributes>> FakeASCClient::getInAppPurchases(const std::string& appId,
                                                                                   std::int64_t limit,
                                                                                   std::stop_token) const {
    return answer<std::vector<ASCResource<InAppPurchaseAttributes>>>(
        "getInAppPurchases", {{"appId", argument(appId)}, {"limit", argument(limit)}});
}

std::vector<ASCResource<AppEventAttributes>> FakeASCClient::getAppEvents(const std::string& appId,
                                                                         std::int64_t limit,
                                                                         std::stop_token) const {
    return answer<std::vector<ASCResource<AppEventAttributes>>>(
        "getAppEvents", {{"appId", argument(appId)}, {"limit", argument(limit)}});
}

// Six text parameters in a row are easy to swap without the compiler noticing; recording each
// under its own key lets a test catch that.
std::string FakeASCClient::getSalesReport(const std::string& vendorNumber, const std::string& reportType,
                                          const std::string& reportSubType, const std::string& frequency,
                                          const std::string& reportDate, const std::string& version,
                                          std::stop_token) const {
    return answer<std::string>("getSalesReport", {{"vendorNumber", argument(vendorNumber)},
                                                  {"reportType", argument(reportType)},
                                                  {"reportSubType", argument(reportSubType)},
                                                  {"frequency", argument(frequency)},
                                                  {"reportDate", argument(reportDate)},
                                                  {"version", argument(version)}});
}

// Top of the analytics chain: requests lead to reports, reports to instances, instances to
// segments, and a segment's url to its text. Each level is a separate operation with its own
// script, and the ids in the scripted resources have to fit together for a caller to walk all the
// way down.
std::vector<ASCResource<AnalyticsReportRequestAttributes>> FakeASCClient::getAnalyticsReportRequests(
    const std::string& appId, std::stop_token) const {
    return answer<std::vector<ASCResource<AnalyticsReportRequestAttributes>>>("getAnalyticsReportRequests",
                                                                              {{"appId", argument(appId)}});
}

ASCResource<AnalyticsReportRequestAttributes> FakeASCClient::createAnalyticsReportRequest(
    const std::string& appId, const std::string& accessType, std::stop_token) const {
    return answer<ASCResource<AnalyticsReportRequestAttributes>>(
        "createAnalyticsReportRequest", {{"appId", argument(appId)}, {"accessType", argument(accessType)}});
}

// A script is found by the operation name alone, not by the request id, so when a test has several
// requests, the recorded requestId is what tells their calls apart.
std::vector<ASCResource<AnalyticsReportAttributes>> FakeASCClient::getAnalyticsReports(
    const std::string& requestId, const OptionalText& category, std::stop_token) const {
    return answer<std::vector<ASCResource<AnalyticsReportAttributes>>>(
        "getAnalyticsReports", {{"requestId", argument(requestId)}, {"category", argument(category)}});
}

std::vector<ASCResource<AnalyticsReportInstanceAttributes>> FakeASCClient::getAnalyticsReportInstances(
    const std::string& reportId, const OptionalText& granularity, const OptionalText& processingDate,
    std::stop_token) const {
    return answer<std::vector<ASCResource<AnalyticsReportInstanceAttributes>>>(
        "getAnalyticsReportInstances", {{"reportId", argument(reportId)},
                                        {"granularity", argument(granularity)},
                                        {"processingDate", argument(processingDate)}});
}

std::vector<ASCResource<AnalyticsReportSegmentAttributes>> FakeASCClient::getAnalyticsReportSegments(
    const std::string& instanceId, std::stop_token) const {
    return answer<std::vector<ASCResource<AnalyticsReportSegmentAttributes>>>(
        "getAnalyticsReportSegments", {{"instanceId", argument(instanceId)}});
}

// The url is an argument to record and not an address to fetch, so it may be any text that the
// scripted segments carry.
std::string FakeASCClient::downloadAnalyticsSegment(const std::string& url, std::stop_token) const {
    return answer<std::string>("downloadAnalyticsSegment", {{"url", argument(url)}});
}

std::vector<ASCResource<BetaGroupAttributes>> FakeASCClient::listBetaGroups(const std::string& appId,
                                                                            std::stop_token) const {
    return answer<std::vector<ASCResource<BetaGroupAttributes>>>("listBetaGroups",
                                                                 {{"appId", argument(appId)}});
}

std::vector<ASCResource<BetaBuildLocalizationAttributes>> FakeASCClient::getBetaBuildLocalizations(
    const std::string& buildId, std::stop_token) const {
    return answer<std::vector<ASCResource<BetaBuildLocalizationAttributes>>>(
        "getBetaBuildLocalizations", {{"buildId", argument(buildId)}});
}

// Kept apart from updateBetaBuildLocalization, so a test can tell whether the caller created a new
// localization for the build or changed one it had found: creation records buildId and locale, the
// update only the id of the localization.
ASCResource<BetaBuildLocalizationAttributes> FakeASCClient::createBetaBuildLocalization(
    const std::string& buildId, const std::string& locale, const OptionalText& whatsNew,
    std::stop_token) const {
    return answer<ASCResource<BetaBuildLocalizationAttributes>>(
        "createBetaBuildLocalization",
        {{"buildId", argument(buildId)}, {"locale", argument(locale)}, {"whatsNew", argument(whatsNew)}});
}

void FakeASCClient::updateBetaBuildLocalization(const std::string& id, const OptionalText& whatsNew,
                                                std::stop_token) const {
    perform("updateBetaBuildLocalization", {{"id", argument(id)}, {"whatsNew", argument(whatsNew)}});
}

void FakeASCClient::attachBuildToBetaGroup(const std::string& groupId, const std::string& buildId,
                                           std::stop_token) const {
    perform("attachBuildToBetaGroup", {{"groupId", argument(groupId)}, {"buildId", argument(buildId)}});
}

// Does not require that the build was attached to a beta group before; where that order matters, a
// test reads it from calls().
ASCResource<BetaAppReviewSubmissionAttributes> FakeASCClient::submitBuildForBetaReview(
    const std::string& buildId, std::stop_token) const {
    return answer<ASCResource<BetaAppReviewSubmissionAttributes>>("submitBuildForBetaReview",
                                                                  {{"buildId", argument(buildId)}});
}

}  // namespace vantrel::testing
