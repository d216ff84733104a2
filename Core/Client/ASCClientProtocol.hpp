// Core/Client/ASCClientProtocol.hpp
//
// Every App Store Connect operation of the system in one interface, so that services can be handed a
// substitute client. ASCClient is the one real implementation; tests/support/FakeASCClient stands in
// for it. Every operation blocks until done and may throw: ASCClient throws ASCError for App Store
// Connect, transport and decoding failures and OperationCancelled when `stop` is requested between
// attempts or during a wait; a substitute may throw anything.
//
// getCustomerReviewsWithResponses has a default (the reviews of getCustomerReviews with no
// responses), and so has getAllApps (one getApps of 200); getEditableAppStoreVersion(appId) is not
// overridable and always asks for iOS.
//
// Thread-safety: implementations may be called from any thread, several calls at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/Records/ASCPlatform.hpp"
#include "Core/Records/AnalyticsRecords.hpp"
#include "Core/Records/AppRecords.hpp"
#include "Core/Records/BuildRecords.hpp"
#include "Core/Records/CreateBodies.hpp"
#include "Core/Records/JSONAPIDocuments.hpp"
#include "Core/Records/PatchBodies.hpp"
#include "Core/Records/ReviewRecords.hpp"
#include "Core/Records/ScreenshotRecords.hpp"

namespace vantrel {

using OptionalText = std::optional<std::string>;

// Keeps the responses apart from the reviews and joins them by review id. Look them up with find:
// a review without an entry is an ordinary case, and operator[] would insert an empty response for
// it.
struct CustomerReviewsWithResponses {
    std::vector<ASCResource<CustomerReviewAttributes>> reviews;
    std::map<std::string, CustomerReviewResponseAttributes> responses;  // by review id
};

// The operations are const and, apart from the few with a body here, pure, so an implementation
// must supply each of those. Default arguments follow the static type of the call: through this
// interface, leaving out stop passes an empty token, which can never request a stop.
class ASCClientProtocol {
public:
    // Lets an implementation be destroyed through a pointer to the interface; without a virtual
    // destructor that would be undefined behaviour.
    virtual ~ASCClientProtocol() = default;

    // Apps, versions, localizations and app infos.
    virtual std::vector<ASCResource<ASCAppAttributes>> getApps(const OptionalText& filterBundleId,
                                                               std::optional<std::int64_t> limit,
                                                               std::stop_token stop = {}) const = 0;
    // Every app the key can see, page after page of 200.
    virtual std::vector<ASCResource<ASCAppAttributes>> getAllApps(std::stop_token stop = {}) const {
        // One call without a bundle filter, so a substitute that implements getApps answers this
        // as well without overriding it.
        return getApps(std::nullopt, 200, stop);
    }
    // An empty result is an answer, namely that no such version exists; failures arrive as
    // exceptions. Callers must test the optional before using it.
    virtual std::optional<ASCResource<AppStoreVersionAttributes>> getEditableAppStoreVersion(
        const std::string& appId, ASCPlatform platform, std::stop_token stop = {}) const = 0;
    // Takes no platform, so a caller interested in one platform has to pick it out of the list.
    virtual std::vector<ASCResource<AppStoreVersionAttributes>> getEditableAppStoreVersions(
        const std::string& appId, std::stop_token stop = {}) const = 0;
    virtual std::vector<ASCResource<AppStoreVersionAttributes>> getRecentAppStoreVersions(
        const std::string& appId, std::stop_token stop = {}) const = 0;
    // Takes the version's id, not the app's. The ids of the resources returned are the ones
    // updateAppStoreVersionLocalization and getAppScreenshotSets ask for.
    virtual std::vector<ASCResource<AppStoreVersionLocalizationAttributes>> getAppStoreVersionLocalizations(
        const std::string& versionId, std::stop_token stop = {}) const = 0;
    // App info is a resource of its own beside the version. Its id leads on to
    // getAppInfoLocalizations, createAppInfoLocalization and updateAppInfoCategories.
    virtual std::optional<ASCResource<AppInfoAttributes>> getEditableAppInfo(
        const std::string& appId, std::stop_token stop = {}) const = 0;
    virtual std::vector<ASCResource<AppInfoLocalizationAttributes>> getAppInfoLocalizations(
        const std::string& appInfoId, std::stop_token stop = {}) const = 0;
    // The writes of localized texts take their attribute records, built with designated initializers
    // ({.keywords = ...}): a field left absent is not sent, and so is left as it is.
    virtual void updateAppStoreVersionLocalization(const std::string& id,
                                                   const VersionLocalizationPatchAttributes& attributes,
                                                   std::stop_token stop = {}) const = 0;
    // The id is that of one localization, not of the app info that holds it; both are plain
    // strings, so the compiler cannot tell them apart.
    virtual void updateAppInfoLocalization(const std::string& id,
                                           const AppInfoLocalizationPatchAttributes& attributes,
                                           std::stop_token stop = {}) const = 0;
    // Returns the created resource, so its id can be used at once, for example to create
    // screenshot sets, without listing the localizations again.
    virtual ASCResource<AppStoreVersionLocalizationAttributes> createAppStoreVersionLocalization(
        const std::string& versionId, const VersionLocalizationCreateAttributes& attributes,
        std::stop_token stop = {}) const = 0;
    virtual ASCResource<AppInfoLocalizationAttributes> createAppInfoLocalization(
        const std::string& appInfoId, const AppInfoLocalizationCreateAttributes& attributes,
        std::stop_token stop = {}) const = 0;

    // Screenshot sets and screenshots.
    virtual std::vector<ASCResource<AppScreenshotSetAttributes>> getAppScreenshotSets(
        const std::string& versionLocalizationId, std::stop_token stop = {}) const = 0;
    virtual std::vector<ASCResource<AppScreenshotAttributes>> getAppScreenshots(
        const std::string& setId, std::stop_token stop = {}) const = 0;
    // The display type travels as text and is not checked by its type here, so a misspelt one can
    // only be noticed at run time.
    virtual ASCResource<AppScreenshotSetAttributes> createAppScreenshotSet(
        const std::string& versionLocalizationId, const std::string& displayType,
        std::stop_token stop = {}) const = 0;
    // First of three steps: reserve, upload the bytes, commit. The reservation answers with the
    // upload operations, which cut the file into ranges, so fileSize must be the exact byte count
    // of the file that is uploaded afterwards.
    virtual ASCResource<AppScreenshotAttributes> reserveAppScreenshot(const std::string& setId,
                                                                      const std::string& fileName,
                                                                      std::int64_t fileSize,
                                                                      std::stop_token stop = {}) const = 0;
    // Second step, following the operations handed out by the reservation. ASCClient opens fileURL
    // anew and throws on an empty list or a range the file cannot fill, so the file must stay
    // unchanged since it was measured.
    virtual void uploadAppScreenshotBytes(const std::vector<ASCUploadOperation>& operations,
                                          const std::filesystem::path& fileURL,
                                          std::stop_token stop = {}) const = 0;
    // Last step, with the id from the reservation and the checksum of the whole source file, not
    // of one part. Call it only after the upload has returned without throwing.
    virtual void commitAppScreenshot(const std::string& id, const std::string& sourceFileChecksum,
                                     std::stop_token stop = {}) const = 0;
    // Also the way to drop a reservation whose upload failed, since the upload step removes
    // nothing by itself.
    virtual void deleteAppScreenshot(const std::string& id, std::stop_token stop = {}) const = 0;
    // The position in the list is the order wanted: {"b", "a"} puts b before a. The ids must be
    // those of screenshots in this set, not of the set itself.
    virtual void reorderAppScreenshots(const std::string& setId,
                                       const std::vector<std::string>& screenshotIds,
                                       std::stop_token stop = {}) const = 0;

    // Review submission, versions and release.
    virtual std::optional<ASCResource<ReviewSubmissionAttributes>> getDraftReviewSubmission(
        const std::string& appId, const std::string& platform, std::stop_token stop = {}) const = 0;
    // Creates only the container. The version goes in with addReviewSubmissionItem, and nothing
    // reaches App Review until submitReviewSubmission; ask getDraftReviewSubmission first, so that
    // a draft left from before is used again.
    virtual ASCResource<ReviewSubmissionAttributes> createReviewSubmission(
        const std::string& appId, const std::string& platform, std::stop_token stop = {}) const = 0;
    // The submission's id comes first and the version's second. Both are strings, so a swapped
    // call compiles.
    virtual ASCResource<ReviewSubmissionItemAttributes> addReviewSubmissionItem(
        const std::string& reviewSubmissionId, const std::string& appStoreVersionId,
        std::stop_token stop = {}) const = 0;
    // Closes the sequence of create, add items and submit, and takes the submission's id rather
    // than an item's or a version's.
    virtual void submitReviewSubmission(const std::string& id, std::stop_token stop = {}) const = 0;
    // The app's review submissions on the platform in one state ("UNRESOLVED_ISSUES": App Review
    // answered them), every page.
    virtual std::vector<ASCResource<ReviewSubmissionAttributes>> getReviewSubmissions(
        const std::string& appId, const std::string& platform, const std::string& state,
        std::stop_token stop = {}) const = 0;
    // The items of a review submission, each with its App Store version.
    virtual std::vector<ReviewSubmissionItem> getReviewSubmissionItems(const std::string& reviewSubmissionId,
                                                                       std::stop_token stop = {}) const = 0;
    // Marks an item App Review answered as resolved.
    virtual void resolveReviewSubmissionItem(const std::string& itemId, std::stop_token stop = {}) const = 0;
    // Withdraws a review submission: App Store Connect cancels one, it deletes none.
    virtual void cancelReviewSubmission(const std::string& id, std::stop_token stop = {}) const = 0;
    // The review contact details of a version; absent when there are none.
    virtual std::optional<ASCResource<AppStoreReviewDetailAttributes>> getAppStoreReviewDetail(
        const std::string& versionId, std::stop_token stop = {}) const = 0;

    // Builds.
    virtual std::vector<ASCResource<BuildAttributes>> getRecentBuilds(const std::string& appId,
                                                                      const OptionalText& platform,
                                                                      const OptionalText& marketingVersion,
                                                                      std::int64_t limit,
                                                                      std::stop_token stop = {}) const = 0;
    // Gives summaries in place of full resources and, unlike getRecentBuilds, has no filter for
    // the marketing version; a caller who needs one filters the result or uses the other call.
    virtual std::vector<ASCBuildSummary> getRecentBuildSummaries(const std::string& appId,
                                                                 const OptionalText& platform,
                                                                 std::int64_t limit,
                                                                 std::stop_token stop = {}) const = 0;
    // Works in one direction only: there is no flag to pass, so this interface cannot take the
    // exemption back.
    virtual void setBuildEncryptionExempt(const std::string& buildId, std::stop_token stop = {}) const = 0;
    // The version comes first and the build second, the reverse of what the name suggests. Both
    // are strings, so the compiler does not catch a swap.
    virtual void attachBuildToAppStoreVersion(const std::string& versionId, const std::string& buildId,
                                              std::stop_token stop = {}) const = 0;
    // The platform is text here, while getEditableAppStoreVersion takes an ASCPlatform, so a
    // caller holding the enum has to convert it first.
    virtual ASCResource<AppStoreVersionAttributes> createAppStoreVersion(const std::string& appId,
                                                                         const std::string& platform,
                                                                         const std::string& versionString,
                                                                         std::stop_token stop = {}) const = 0;

    // Customer reviews.
    virtual std::vector<ASCResource<CustomerReviewAttributes>> getCustomerReviews(
        const std::string& appId, std::int64_t limit, const OptionalText& territory,
        std::stop_token stop = {}) const = 0;
    // The default lets a substitute get by with getCustomerReviews alone. Its response map is
    // always empty, so an empty map does not prove that the reviews are unanswered.
    virtual CustomerReviewsWithResponses getCustomerReviewsWithResponses(const std::string& appId,
                                                                         std::int64_t limit,
                                                                         const OptionalText& territory,
                                                                         std::stop_token stop = {}) const {
        // The braces fill the struct in the order of its members, reviews first; reordering those
        // members would break this line.
        return {getCustomerReviews(appId, limit, territory, stop), {}};
    }
    virtual ASCResource<CustomerReviewResponseAttributes> createCustomerReviewResponse(
        const std::string& reviewId, const std::string& responseBody, std::stop_token stop = {}) const = 0;

    // Release control.
    virtual void updateAppStoreVersionReleaseType(const std::string& versionId,
                                                  const std::string& releaseType,
                                                  const OptionalText& earliestReleaseDate,
                                                  std::stop_token stop = {}) const = 0;
    // Acts on the version now, whereas updateAppStoreVersionReleaseType only sets how a version is
    // to be released later.
    virtual void requestReleaseForVersion(const std::string& versionId, std::stop_token stop = {}) const = 0;
    // Looked up by version id, and an empty result means the version has no phased release. The id
    // of the resource found is the one needed to update or delete it.
    virtual std::optional<ASCResource<AppStoreVersionPhasedReleaseAttributes>> getPhasedRelease(
        const std::string& versionId, std::stop_token stop = {}) const = 0;
    // Takes the version's id, unlike updatePhasedRelease and deletePhasedRelease, which take the
    // id of the phased release returned here.
    virtual ASCResource<AppStoreVersionPhasedReleaseAttributes> createPhasedRelease(
        const std::string& versionId, const std::string& initialState, std::stop_token stop = {}) const = 0;
    virtual void updatePhasedRelease(const std::string& id, const std::string& state,
                                     std::stop_token stop = {}) const = 0;
    virtual void deletePhasedRelease(const std::string& id, std::stop_token stop = {}) const = 0;

    // App info, purchases and events.
    virtual void updateAppInfoCategories(const std::string& appInfoId, const OptionalText& primaryCategoryId,
                                         const OptionalText& secondaryCategoryId,
                                         std::stop_token stop = {}) const = 0;
    // Changes the same kind of resource as updateAppInfoLocalization and takes the same id, but
    // has its own attribute record, so privacy fields are written apart from the other texts.
    virtual void updateAppInfoLocalizationPrivacy(const std::string& id,
                                                  const AppInfoLocalizationPrivacyPatchAttributes& attributes,
                                                  std::stop_token stop = {}) const = 0;
    virtual std::vector<ASCResource<InAppPurchaseAttributes>> getInAppPurchases(
        const std::string& appId, std::int64_t limit, std::stop_token stop = {}) const = 0;
    virtual std::vector<ASCResource<AppEventAttributes>> getAppEvents(const std::string& appId,
                                                                      std::int64_t limit,
                                                                      std::stop_token stop = {}) const = 0;

    // Sales and analytics reports. Report files come back as their bytes, undecoded.
    virtual std::string getSalesReport(const std::string& vendorNumber, const std::string& reportType,
                                       const std::string& reportSubType, const std::string& frequency,
                                       const std::string& reportDate, const std::string& version,
                                       std::stop_token stop = {}) const = 0;
    // Start of a chain in which each answer's id feeds the next call: request, reports, instances,
    // segments. Only a segment leads to a file, fetched with downloadAnalyticsSegment.
    virtual std::vector<ASCResource<AnalyticsReportRequestAttributes>> getAnalyticsReportRequests(
        const std::string& appId, std::stop_token stop = {}) const = 0;
    // Returns the new request, whose id can go straight to getAnalyticsReports.
    virtual ASCResource<AnalyticsReportRequestAttributes> createAnalyticsReportRequest(
        const std::string& appId, const std::string& accessType, std::stop_token stop = {}) const = 0;
    virtual std::vector<ASCResource<AnalyticsReportAttributes>> getAnalyticsReports(
        const std::string& requestId, const OptionalText& category, std::stop_token stop = {}) const = 0;
    // Both filters are optional texts standing side by side, granularity before processing date,
    // so a swapped pair compiles and merely filters by the wrong values.
    virtual std::vector<ASCResource<AnalyticsReportInstanceAttributes>> getAnalyticsReportInstances(
        const std::string& reportId, const OptionalText& granularity, const OptionalText& processingDate,
        std::stop_token stop = {}) const = 0;
    // One instance may be split into several segments; a caller who wants the full data downloads
    // each of them.
    virtual std::vector<ASCResource<AnalyticsReportSegmentAttributes>> getAnalyticsReportSegments(
        const std::string& instanceId, std::stop_token stop = {}) const = 0;
    // Takes the address found in a segment, not an id. ASCClient throws if that address is not
    // permitted.
    virtual std::string downloadAnalyticsSegment(const std::string& url, std::stop_token stop = {}) const = 0;

    // TestFlight.
    virtual std::vector<ASCResource<BetaGroupAttributes>> listBetaGroups(const std::string& appId,
                                                                         std::stop_token stop = {}) const = 0;
    virtual std::vector<ASCResource<BetaBuildLocalizationAttributes>> getBetaBuildLocalizations(
        const std::string& buildId, std::stop_token stop = {}) const = 0;
    // The text may be absent, so a localization can be created for a locale first and filled later
    // through updateBetaBuildLocalization with the id returned here.
    virtual ASCResource<BetaBuildLocalizationAttributes> createBetaBuildLocalization(
        const std::string& buildId, const std::string& locale, const OptionalText& whatsNew,
        std::stop_token stop = {}) const = 0;
    virtual void updateBetaBuildLocalization(const std::string& id, const OptionalText& whatsNew,
                                             std::stop_token stop = {}) const = 0;
    // The group comes first and the build second; as both are strings, a swap shows only at run
    // time.
    virtual void attachBuildToBetaGroup(const std::string& groupId, const std::string& buildId,
                                        std::stop_token stop = {}) const = 0;
    // Takes the build's id directly; there is no container to create and fill as there is for an
    // App Store review.
    virtual ASCResource<BetaAppReviewSubmissionAttributes> submitBuildForBetaReview(
        const std::string& buildId, std::stop_token stop = {}) const = 0;

    // The editable iOS version; not a requirement, so no implementation can change it.
    std::optional<ASCResource<AppStoreVersionAttributes>> getEditableAppStoreVersion(
        const std::string& appId, std::stop_token stop = {}) const {
        // The platform argument selects the virtual overload, so the implementation still does the
        // work. A class that overrides that overload hides this shorter form for calls through its
        // own type unless it adds a using declaration.
        return getEditableAppStoreVersion(appId, ASCPlatform::iOS, stop);
    }
};

}  // namespace vantrel
