// Core/Client/ASCClient.hpp
//
// The App Store Connect client: one immutable value through which every read and write of the App
// Store Connect API passes. Copies share the HTTP seam and the token cache, so a 401 seen through one
// copy empties the token for all of them.
//
// Every operation builds one address under `baseURL` (ids percent-encoded as one path segment, query
// items in a fixed order) and sends the same request at most maxRetries + 1 times: 429 and 5xx answers
// are waited out (Retry-After or the backoff, never more than 300 s per wait) and retried, each retry
// with the token the cache gives at that moment, so a long wait never sends an expired one; a 401
// empties the token cache and fails at once (when the answer's Date is more than a minute away from the
// token clock, the error says the computer's clock is off, not the key); transport failures are not
// retried. Failures are ASCError
// values (a local failure too: a body text that is not UTF-8 or an unreadable upload file is
// networkFailure, a token that cannot be signed jwtEncodingFailed); a stop requested through the
// operation's stop token ends it with OperationCancelled, whether between attempts, during a wait or
// inside a transfer. An empty id is refused with networkFailure before any token or request is made.
// Every answer is capped at HTTPRequest::kDefaultMaxResponseBytes, report files and segments at
// kMaxDownloadBytes. Upload and download addresses handed out by App Store Connect must pass
// isPermittedURL and never receive the token. Neither the token nor any request header is ever logged;
// the only log lines are the retry notices.
//
// Thread-safety: immutable; any number of concurrent operations on one value or its copies.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_set>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Client/ASCTokenProvider.hpp"
#include "Core/Client/HTTPClient.hpp"
#include "Core/Client/PageWalk.hpp"
#include "Core/Client/RetryPolicy.hpp"
#include "Core/Client/URLPolicy.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/URL.hpp"
#include "Core/Records/CreateBodies.hpp"
#include "Core/Records/PatchBodies.hpp"

namespace vantrel {

class ASCClient final : public ASCClientProtocol {
public:
    // The wait before retry `attempt` (counted from 1) when no usable Retry-After is given.
    using Backoff = RetryPolicy::Backoff;
    // Waits; throws OperationCancelled when `stop` is requested first.
    using SleepFunction = RetryPolicy::Sleep;

    // The App Store Connect API host, or the address in VANTREL_ASC_BASE_URL when that is set.
    static const std::string& defaultBaseURL();
    // RetryPolicy::defaultBackoff: 2^max(attempt - 1, 0) seconds plus a fresh uniform amount from [0, 0.5).
    static Seconds defaultBackoff(std::int64_t attempt);
    // Waits max(wait, 0); non-finite values wait nothing.
    static void defaultSleep(Seconds wait, std::stop_token stop);
    // No wait between two attempts lasts longer than this, whatever Retry-After says.
    static constexpr Seconds maximumWait = RetryPolicy::maximumWait;

    ASCClient(std::string baseURL, std::shared_ptr<const HTTPClient> http,
              std::shared_ptr<ASCTokenProvider> tokens, std::int64_t maxRetries, Backoff backoff,
              SleepFunction sleepFor);

    const std::string& baseURL() const noexcept { return baseURL_; }

    // A copy whose every operation also ends with OperationCancelled once `stop` is requested, as if
    // each were given it: the stop of a whole task handed to code that calls the client without one.
    ASCClient stoppingWhen(std::stop_token stop) const;

    // Apps, versions, localizations and app infos.
    std::vector<ASCResource<ASCAppAttributes>> getApps(const OptionalText& filterBundleId,
                                                       std::optional<std::int64_t> limit,
                                                       std::stop_token stop = {}) const override;
    // Every page by PageWalk's rule, each app once.
    std::vector<ASCResource<ASCAppAttributes>> getAllApps(std::stop_token stop = {}) const override;
    std::optional<ASCResource<AppStoreVersionAttributes>> getEditableAppStoreVersion(
        const std::string& appId, ASCPlatform platform, std::stop_token stop = {}) const override;
    std::vector<ASCResource<AppStoreVersionAttributes>> getEditableAppStoreVersions(
        const std::string& appId, std::stop_token stop = {}) const override;
    std::vector<ASCResource<AppStoreVersionAttributes>> getRecentAppStoreVersions(
        const std::string& appId, std::stop_token stop = {}) const override;
    std::vector<ASCResource<AppStoreVersionLocalizationAttributes>> getAppStoreVersionLocalizations(
        const std::string& versionId, std::stop_token stop = {}) const override;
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
    std::vector<ReviewSubmissionItem> getReviewSubmissionItems(const std::string& reviewSubmissionId,
                                                               std::stop_token stop = {}) const override;
    void resolveReviewSubmissionItem(const std::string& itemId, std::stop_token stop = {}) const override;
    void cancelReviewSubmission(const std::string& id, std::stop_token stop = {}) const override;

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

    // Absent also when App Store Connect answers not-found.
    std::optional<ASCResource<AppStoreReviewDetailAttributes>> getAppStoreReviewDetail(
        const std::string& versionId, std::stop_token stop = {}) const override;

private:
    friend struct ASCClientTesting;

    enum class Loop { read, write, upload };

    // baseURL with one "/" at its end.
    std::string rootAddress() const;
    // baseURL + "/" + path, then "?" and the encoded items when there are any.
    std::string address(std::string_view path, const url::QueryItems& query = {}) const;
    HTTPRequest makeRequest(std::string method, std::string url) const;
    // Sends until a 2xx answer (whose body it returns) or a failure, by the rules of `loop`.
    std::string perform(const HTTPRequest& request, Loop loop, std::stop_token stop) const;
    std::string performUntilStopped(const HTTPRequest& request, Loop loop, std::stop_token stop) const;

    template <class T>
    T send(const HTTPRequest& request, std::stop_token stop) const {
        return decodeBody<T>(perform(request, Loop::read, stop));
    }
    void sendDiscarding(const HTTPRequest& request, std::stop_token stop) const {
        perform(request, Loop::write, stop);
    }
    void sendUploadPUT(const HTTPRequest& request, std::stop_token stop) const {
        perform(request, Loop::upload, stop);
    }
    // A request with a JSON body; the body is encoded before anything is sent.
    HTTPRequest makeJSONRequest(std::string method, std::string url, const JSON& body) const;

    template <class A>
    void sendPatch(std::string url, const ASCPatchEnvelope<A>& envelope, std::stop_token stop) const {
        sendDiscarding(makeJSONRequest("PATCH", std::move(url), toJSON(envelope)), stop);
    }
    template <class R, class A>
    ASCResource<R> sendCreate(std::string url, const ASCCreateEnvelope<A>& envelope,
                              std::stop_token stop) const {
        return send<ASCResponse<ASCResource<R>>>(makeJSONRequest("POST", std::move(url), toJSON(envelope)),
                                                 stop)
            .data;
    }
    template <class A>
    std::vector<ASCResource<A>> getList(std::string_view path, const url::QueryItems& query,
                                        std::stop_token stop) const {
        return send<ASCResponse<std::vector<ASCResource<A>>>>(makeRequest("GET", address(path, query)), stop)
            .data;
    }
    // Every page of a listing, by PageWalk's rule; a resource whose id an earlier page gave is left out.
    template <class A>
    std::vector<ASCResource<A>> getAllPages(std::string_view path, const url::QueryItems& query,
                                            std::stop_token stop) const {
        using Page = ASCResponse<std::vector<ASCResource<A>>>;
        std::vector<ASCResource<A>> all;
        std::unordered_set<std::string> ids;
        PageWalk walk(rootAddress(), address(path, query));
        for (std::optional<std::string> page = walk.first(); page;) {
            Page answer = send<Page>(makeRequest("GET", *page), stop);
            for (auto& resource : answer.data)
                if (ids.insert(resource.id).second)
                    all.push_back(std::move(resource));
            page = walk.next(answer.links ? answer.links->next : std::nullopt);
        }
        return all;
    }
    // One exchange without retries; a stale report version is retried once when allowed.
    std::string fetchSalesReport(const std::string& vendorNumber, const std::string& reportType,
                                 const std::string& reportSubType, const std::string& frequency,
                                 const std::string& reportDate, const std::string& version,
                                 bool retryOnStaleVersion, std::stop_token stop) const;
    // One exchange through the seam: a stopped transfer gives OperationCancelled, other ASCErrors pass
    // unchanged, anything else becomes networkFailure.
    std::pair<std::string, HTTPResponse> exchange(const HTTPRequest& request, std::stop_token stop) const;
    // The one exchange of a request that must not be retried, after a check for a stop.
    std::pair<std::string, HTTPResponse> exchangeOnce(const HTTPRequest& request, std::stop_token stop) const;

    // The errors of a JSON:API error document; empty when the body is no such document.
    static std::vector<ASCError::APIError> errorList(const std::string& body);
    // A 401's error, after the token cache is emptied: apiErrors with the body's errors, which says the
    // local clock is off when the answer's Date lies more than ASCError::clockTolerance away from it.
    ASCError refusedToken(const std::string& body, const HTTPResponse& response) const;
    // The body as text, absent when it is not valid UTF-8.
    static std::optional<std::string> bodyText(std::string_view body);

    template <class T>
    static T decodeBody(const std::string& body) {
        try {
            const JSON document = parseJSON(body);
            return JSONReader(document).as<T>();
        } catch (const JSONDecodeError& error) {
            throw ASCError::decodingFailed(error.what());
        } catch (const JSON::exception& error) {
            // nlohmann's texts may quote the value at fault; its id names the kind well enough.
            throw ASCError::decodingFailed("$: the data could not be read (error " +
                                           std::to_string(error.id) + ")");
        }
    }

    std::string baseURL_;
    std::shared_ptr<const HTTPClient> http_;
    std::shared_ptr<ASCTokenProvider> tokens_;
    RetryPolicy retries_;
    std::stop_token boundStop_;  // see stoppingWhen
    Logger logger_{std::string(kLogSubsystem), "ASCClient"};
};

}  // namespace vantrel
