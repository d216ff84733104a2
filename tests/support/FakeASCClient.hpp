// tests/support/FakeASCClient.hpp
//
// A scripted stand-in for ASCClient behind ASCClientProtocol, for the tests of the services that talk
// to App Store Connect. Every call is logged with its operation name ("getApps") and its arguments as
// a JSON object keyed by parameter name (absent optionals as null; the stop token is not logged).
//
// Answers, per operation, in this order: queued answers or failures (each used once, in order), then
// the operation's handler, then its standing failure, then an empty result (empty list, absent
// value, a resource with empty fields, nothing). getCustomerReviewsWithResponses without a script of
// its own runs the protocol's default over getCustomerReviews. getEditableAppStoreVersion(appId) is
// the protocol's, so it logs "getEditableAppStoreVersion" with the platform "IOS".
//
// Thread-safety: scripts and the log are locked; calls may come from several threads.
#pragma once

#include <any>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/JSON.hpp"

namespace vantrel::testing {

// Keeps one script per operation name and one shared log, so a test loads answers first, runs the
// service under test, then reads back what it called. The template answer does the central work:
// it records the call, looks up the script by name and turns the stored value back into the
// operation's return type. Stored values are type-erased in std::any, so a wrongly typed script
// compiles and fails only when the call is made. The protocol's methods are const, which is why
// the scripts, the log and their mutex are mutable.
class FakeASCClient : public ASCClientProtocol {
public:
    // answer records a call before it looks for a result, so a call that ends in an exception
    // still has its entry here and still counts.
    struct Call {
        std::string operation;
        // Built from the argument overloads below, so a platform enum appears as text and an
        // absent optional as null. A handler receives the same object that was logged.
        JSON arguments;
    };

    // Results are given as the operation's own return type R; void operations take any placeholder.
    template <class R>
    void enqueueAnswer(const std::string& operation, R value) {
        // R is deduced from the value and must match the operation's return type exactly, because
        // any_cast does no conversions. The name is not checked here either: a misspelled one
        // creates a script that no call looks up, and the real operation keeps returning its empty
        // result.
        std::lock_guard guard(lock_);
        scripts_[operation].queue.emplace_back(std::move(value));
    }
    // The pointer must not be null, since answer hands it to std::rethrow_exception. Failures
    // share one queue with answers, so their order of entry decides which call fails: an answer A
    // followed by a failure E makes the first call return A and the second throw E.
    void enqueueFailure(const std::string& operation, std::exception_ptr error) {
        std::lock_guard guard(lock_);
        scripts_[operation].queue.emplace_back(error);
    }
    // Wraps the error and passes it to the overload above, which overload resolution prefers for
    // an exact std::exception_ptr, so this does not call itself. The lock is left to that overload
    // because std::mutex cannot be locked twice by one thread. E is the static type, so an error
    // passed through a base reference is stored as the base.
    template <class E>
    void enqueueFailure(const std::string& operation, E error) {
        enqueueFailure(operation, std::make_exception_ptr(std::move(error)));
    }
    // Answers every later call of the operation (after its queue) from its arguments.
    template <class R>
    void setHandler(const std::string& operation, std::function<R(const JSON& arguments)> handler) {
        // R cannot be deduced from a lambda, so callers name it, as in
        // setHandler<std::string>(...), and it must be the operation's exact return type. A later
        // handler replaces the earlier one, while answers already queued stay and are used first.
        std::lock_guard guard(lock_);
        scripts_[operation].handler = std::move(handler);
    }
    // The failure is not used up: once the queue is empty, each call throws it again. It has no
    // effect on an operation that also has a handler, because answer checks the handler first.
    template <class E>
    void setFailure(const std::string& operation, E error) {
        std::lock_guard guard(lock_);
        scripts_[operation].failure = std::make_exception_ptr(std::move(error));
    }

    // Returns a copy, so a test can inspect it without holding the lock, and calls made afterwards
    // do not appear in it.
    std::vector<Call> calls() const;
    std::vector<Call> calls(const std::string& operation) const;
    // Counts by operation name alone, whatever the arguments; to count calls for one app or
    // version, filter the result of calls(operation) by its arguments.
    std::size_t callCount(const std::string& operation) const { return calls(operation).size(); }
    void clearCalls();

    // Apps, versions, localizations and app infos.
    std::vector<ASCResource<ASCAppAttributes>> getApps(const OptionalText& filterBundleId,
                                                       std::optional<std::int64_t> limit,
                                                       std::stop_token stop = {}) const override;
    // Declaring this override hides the protocol's overload that takes no platform; the
    // using-declaration further down makes it callable on this type again. Both share one
    // operation name and so one script.
    std::optional<ASCResource<AppStoreVersionAttributes>> getEditableAppStoreVersion(
        const std::string& appId, ASCPlatform platform, std::stop_token stop = {}) const override;
    // The plural name has a script of its own, so answers queued for getEditableAppStoreVersion
    // are not seen here.
    std::vector<ASCResource<AppStoreVersionAttributes>> getEditableAppStoreVersions(
        const std::string& appId, std::stop_token stop = {}) const override;
    std::vector<ASCResource<AppStoreVersionAttributes>> getRecentAppStoreVersions(
        const std::string& appId, std::stop_token stop = {}) const override;
    std::vector<ASCResource<AppStoreVersionLocalizationAttributes>> getAppStoreVersionLocalizations(
        const std::string& versionId, std::stop_token stop = {}) const override;
    // The return type is an optional, so a queued result must be the std::optional itself. A bare
    // ASCResource is stored under a different type and ends in std::bad_any_cast when the call is
    // made.
    std::optional<ASCResource<AppInfoAttributes>> getEditableAppInfo(
        const std::string& appId, std::stop_token stop = {}) const override;
    std::vector<ASCResource<AppInfoLocalizationAttributes>> getAppInfoLocalizations(
        const std::string& appInfoId, std::stop_token stop = {}) const override;
    void updateAppStoreVersionLocalization(const std::string& id,
                                           const VersionLocalizationPatchAttributes& attributes,
                                           std::stop_token stop = {}) const override;
    void updateAppInfoLocalization(const std::string& id,
                                   const AppInfoLocalizationPatchAttributes& attributes,
                                   std::stop_token stop = {}) const override;
    ASCResource<AppStoreVersionLocalizationAttributes> createAppStoreVersionLocalization(
        const std::string& versionId, const VersionLocalizationCreateAttributes& attributes,
        std::stop_token stop = {}) const override;
    ASCResource<AppInfoLocalizationAttributes> createAppInfoLocalization(
        const std::string& appInfoId, const AppInfoLocalizationCreateAttributes& attributes,
        std::stop_token stop = {}) const override;

    // Screenshot sets and screenshots.
    std::vector<ASCResource<AppScreenshotSetAttributes>> getAppScreenshotSets(
        const std::string& versionLocalizationId, std::stop_token stop = {}) const override;
    std::vector<ASCResource<AppScreenshotAttributes>> getAppScreenshots(
        const std::string& setId, std::stop_token stop = {}) const override;
    ASCResource<AppScreenshotSetAttributes> createAppScreenshotSet(const std::string& versionLocalizationId,
                                                                   const std::string& displayType,
                                                                   std::stop_token stop = {}) const override;
    ASCResource<AppScreenshotAttributes> reserveAppScreenshot(const std::string& setId,
                                                              const std::string& fileName,
                                                              std::int64_t fileSize,
                                                              std::stop_token stop = {}) const override;
    void uploadAppScreenshotBytes(const std::vector<ASCUploadOperation>& operations,
                                  const std::filesystem::path& fileURL,
                                  std::stop_token stop = {}) const override;
    // For an operation without a result, a placeholder still takes one place in the queue. Queue a
    // placeholder and then a failure to let the first commit succeed and make the second one
    // throw.
    void commitAppScreenshot(const std::string& id, const std::string& sourceFileChecksum,
                             std::stop_token stop = {}) const override;
    void deleteAppScreenshot(const std::string& id, std::stop_token stop = {}) const override;
    void reorderAppScreenshots(const std::string& setId, const std::vector<std::string>& screenshotIds,
                               std::stop_token stop = {}) const override;

    // Review submission, versions and release.
    std::optional<ASCResource<ReviewSubmissionAttributes>> getDraftReviewSubmission(
        const std::string& appId, const std::string& platform, std::stop_token stop = {}) const override;
    ASCResource<ReviewSubmissionAttributes> createReviewSubmission(const std::string& appId,
                                                                   const std::string& platform,
                                                                   std::stop_token stop = {}) const override;
    ASCResource<ReviewSubmissionItemAttributes> addReviewSubmissionItem(
        const std::string& reviewSubmissionId, const std::string& appStoreVersionId,
        std::stop_token stop = {}) const override;
    void submitReviewSubmission(const std::string& id, std::stop_token stop = {}) const override;
    std::vector<ASCResource<ReviewSubmissionAttributes>> getReviewSubmissions(
        const std::string& appId, const std::string& platform, const std::string& state,
        std::stop_token stop = {}) const override;
    // The elements are ReviewSubmissionItem values, not ASCResource wrappers as in most of the
    // list operations, and the scripted vector has to match that.
    std::vector<ReviewSubmissionItem> getReviewSubmissionItems(const std::string& reviewSubmissionId,
                                                               std::stop_token stop = {}) const override;
    void resolveReviewSubmissionItem(const std::string& itemId, std::stop_token stop = {}) const override;
    void cancelReviewSubmission(const std::string& id, std::stop_token stop = {}) const override;
    std::optional<ASCResource<AppStoreReviewDetailAttributes>> getAppStoreReviewDetail(
        const std::string& versionId, std::stop_token stop = {}) const override;

    // Builds.
    std::vector<ASCResource<BuildAttributes>> getRecentBuilds(const std::string& appId,
                                                              const OptionalText& platform,
                                                              const OptionalText& marketingVersion,
                                                              std::int64_t limit,
                                                              std::stop_token stop = {}) const override;
    std::vector<ASCBuildSummary> getRecentBuildSummaries(const std::string& appId,
                                                         const OptionalText& platform, std::int64_t limit,
                                                         std::stop_token stop = {}) const override;
    void setBuildEncryptionExempt(const std::string& buildId, std::stop_token stop = {}) const override;
    void attachBuildToAppStoreVersion(const std::string& versionId, const std::string& buildId,
                                      std::stop_token stop = {}) const override;
    ASCResource<AppStoreVersionAttributes> createAppStoreVersion(const std::string& appId,
                                                                 const std::string& platform,
                                                                 const std::string& versionString,
                                                                 std::stop_token stop = {}) const override;

    // Customer reviews.
    std::vector<ASCResource<CustomerReviewAttributes>> getCustomerReviews(
        const std::string& appId, std::int64_t limit, const OptionalText& territory,
        std::stop_token stop = {}) const override;
    // Scripting getCustomerReviews alone also feeds this operation, through the protocol's
    // default. Giving this one a script of its own cuts that link, and the two must then be kept
    // consistent by the test.
    CustomerReviewsWithResponses getCustomerReviewsWithResponses(const std::string& appId, std::int64_t limit,
                                                                 const OptionalText& territory,
                                                                 std::stop_token stop = {}) const override;
    ASCResource<CustomerReviewResponseAttributes> createCustomerReviewResponse(
        const std::string& reviewId, const std::string& responseBody,
        std::stop_token stop = {}) const override;

    // Release control.
    void updateAppStoreVersionReleaseType(const std::string& versionId, const std::string& releaseType,
                                          const OptionalText& earliestReleaseDate,
                                          std::stop_token stop = {}) const override;
    void requestReleaseForVersion(const std::string& versionId, std::stop_token stop = {}) const override;
    // To script an absent release between other answers, queue an empty optional of the full
    // return type. std::nullopt would be stored as std::nullopt_t, which any_cast does not accept
    // as the optional.
    std::optional<ASCResource<AppStoreVersionPhasedReleaseAttributes>> getPhasedRelease(
        const std::string& versionId, std::stop_token stop = {}) const override;
    ASCResource<AppStoreVersionPhasedReleaseAttributes> createPhasedRelease(
        const std::string& versionId, const std::string& initialState,
        std::stop_token stop = {}) const override;
    void updatePhasedRelease(const std::string& id, const std::string& state,
                             std::stop_token stop = {}) const override;
    void deletePhasedRelease(const std::string& id, std::stop_token stop = {}) const override;

    // App info, purchases and events.
    void updateAppInfoCategories(const std::string& appInfoId, const OptionalText& primaryCategoryId,
                                 const OptionalText& secondaryCategoryId,
                                 std::stop_token stop = {}) const override;
    void updateAppInfoLocalizationPrivacy(const std::string& id,
                                          const AppInfoLocalizationPrivacyPatchAttributes& attributes,
                                          std::stop_token stop = {}) const override;
    std::vector<ASCResource<InAppPurchaseAttributes>> getInAppPurchases(
        const std::string& appId, std::int64_t limit, std::stop_token stop = {}) const override;
    std::vector<ASCResource<AppEventAttributes>> getAppEvents(const std::string& appId, std::int64_t limit,
                                                              std::stop_token stop = {}) const override;

    // Sales and analytics reports. Report files come back as their bytes, undecoded.
    std::string getSalesReport(const std::string& vendorNumber, const std::string& reportType,
                               const std::string& reportSubType, const std::string& frequency,
                               const std::string& reportDate, const std::string& version,
                               std::stop_token stop = {}) const override;
    std::vector<ASCResource<AnalyticsReportRequestAttributes>> getAnalyticsReportRequests(
        const std::string& appId, std::stop_token stop = {}) const override;
    ASCResource<AnalyticsReportRequestAttributes> createAnalyticsReportRequest(
        const std::string& appId, const std::string& accessType, std::stop_token stop = {}) const override;
    std::vector<ASCResource<AnalyticsReportAttributes>> getAnalyticsReports(
        const std::string& requestId, const OptionalText& category, std::stop_token stop = {}) const override;
    std::vector<ASCResource<AnalyticsReportInstanceAttributes>> getAnalyticsReportInstances(
        const std::string& reportId, const OptionalText& granularity, const OptionalText& processingDate,
        std::stop_token stop = {}) const override;
    std::vector<ASCResource<AnalyticsReportSegmentAttributes>> getAnalyticsReportSegments(
        const std::string& instanceId, std::stop_token stop = {}) const override;
    // Queue a std::string, not a string literal: a literal is deduced as const char* and fails the
    // cast. The same holds for getSalesReport.
    std::string downloadAnalyticsSegment(const std::string& url, std::stop_token stop = {}) const override;

    // TestFlight.
    std::vector<ASCResource<BetaGroupAttributes>> listBetaGroups(const std::string& appId,
                                                                 std::stop_token stop = {}) const override;
    std::vector<ASCResource<BetaBuildLocalizationAttributes>> getBetaBuildLocalizations(
        const std::string& buildId, std::stop_token stop = {}) const override;
    ASCResource<BetaBuildLocalizationAttributes> createBetaBuildLocalization(
        const std::string& buildId, const std::string& locale, const OptionalText& whatsNew,
        std::stop_token stop = {}) const override;
    void updateBetaBuildLocalization(const std::string& id, const OptionalText& whatsNew,
                                     std::stop_token stop = {}) const override;
    void attachBuildToBetaGroup(const std::string& groupId, const std::string& buildId,
                                std::stop_token stop = {}) const override;
    ASCResource<BetaAppReviewSubmissionAttributes> submitBuildForBetaReview(
        const std::string& buildId, std::stop_token stop = {}) const override;

    using ASCClientProtocol::getEditableAppStoreVersion;

private:
    // Holds the answers for one operation. One map serves operations with many return types, so
    // the types are erased here and restored in answer, which knows R.
    struct Script {
        // Consumed from the front. An element holding std::exception_ptr is thrown instead of
        // returned.
        std::deque<std::any> queue;  // R or std::exception_ptr
        // Must hold exactly this std::function type, not a bare lambda; setHandler's parameter
        // type ensures it.
        std::any handler;            // std::function<R(const JSON&)>
        // Null means that no standing failure is set.
        std::exception_ptr failure;
    };

    template <class R>
    R answer(const std::string& operation, JSON arguments) const {
        // Runs before lock_ is taken here, because the mutex is not recursive and the log is
        // guarded by the same one. It also puts the call in the log whichever way the function
        // leaves.
        record(operation, arguments);
        std::unique_lock guard(lock_);
        // Uses find rather than operator[], so a call to an unscripted operation does not add an
        // entry to the map.
        auto found = scripts_.find(operation);
        if (found == scripts_.end())
            return R{};
        Script& script = found->second;
        if (!script.queue.empty()) {
            // Taken out and popped under the lock, so two threads calling the same operation
            // cannot receive the same queued item. From here on the item is local and the lock is
            // no longer needed.
            std::any next = std::move(script.queue.front());
            script.queue.pop_front();
            guard.unlock();
            // The pointer form of any_cast gives null on a type mismatch, so an ordinary answer
            // falls through to the cast below.
            if (auto* error = std::any_cast<std::exception_ptr>(&next))
                std::rethrow_exception(*error);
            // The value form throws std::bad_any_cast when the queued type is not exactly R. The
            // item has already been popped by then, so the next call moves on to the following
            // one.
            return std::any_cast<R>(std::move(next));
        }
        if (script.handler.has_value()) {
            // Copies the handler so that another thread can replace it while this call runs. The
            // copy also means that state captured by value starts afresh each time: a mutable
            // lambda counting from 0 would see 0 on each call, so counters should be captured by
            // reference.
            auto handler = std::any_cast<std::function<R(const JSON&)>>(script.handler);
            // Released before the handler runs, so it may call this client, read the log or queue
            // more answers without deadlocking. In return, several threads can be inside the
            // handler at once, and any state it shares needs its own protection.
            guard.unlock();
            return handler(arguments);
        }
        // Thrown while the lock is held; unwinding destroys the guard and releases it. The pointer
        // stays in the script for later calls.
        if (script.failure)
            std::rethrow_exception(script.failure);
        return R{};
    }
    // The counterpart of answer for operations returning void, which cannot use the template
    // because std::any_cast<void> is ill-formed.
    void perform(const std::string& operation, JSON arguments) const;
    void record(const std::string& operation, const JSON& arguments) const;
    // answer returns R{} both for an unscripted operation and for a scripted empty result, so
    // telling the two apart takes a separate check.
    bool hasScript(const std::string& operation) const;

    // These overloads are chosen by static type. A string literal would be ambiguous, since it
    // converts equally well to std::string and to a path, so pass values already typed.
    static JSON argument(const std::string& value) { return value; }
    static JSON argument(std::int64_t value) { return value; }
    // Logged as its raw text, so a platform passed as the enum compares the same way as one passed
    // as a string to other operations.
    static JSON argument(ASCPlatform platform) { return std::string(rawValue(platform)); }
    // Uses the native narrow form of the path, so compare it with path.string() rather than with a
    // hand-written path, whose separators may differ.
    static JSON argument(const std::filesystem::path& path) { return path.string(); }
    static JSON argument(const std::vector<std::string>& values) { return values; }
    static JSON argument(const std::vector<ASCUploadOperation>& operations);
    // Unwraps the optional and picks the overload for its content: an optional holding 200 logs
    // the number 200, one holding "" logs an empty string, and an absent one logs null. A test can
    // therefore tell a cleared text from one left out.
    template <class T>
    static JSON argument(const std::optional<T>& value) {
        return value ? argument(*value) : JSON();
    }
    // The six texts of a version localization's update or create, by their names.
    template <class Attributes>
    static JSON versionTexts(const Attributes& a) {
        return JSON{
            {"description", argument(a.description)},         {"keywords", argument(a.keywords)},
            {"promotionalText", argument(a.promotionalText)}, {"whatsNew", argument(a.whatsNew)},
            {"supportUrl", argument(a.supportUrl)},           {"marketingUrl", argument(a.marketingUrl)}};
    }

    // Guards both the scripts and the log. It is not recursive, so code holding it must not call
    // the public scripting methods or calls().
    mutable std::mutex lock_;
    // Entries are created by the scripting methods on first use of a name. Mutable because
    // answering a const call removes items from a queue.
    mutable std::map<std::string, Script> scripts_;
    mutable std::vector<Call> calls_;
};

}  // namespace vantrel::testing
