// The endpoints of ASCClient: each builds one address and one body and hands them to the request path.
#include <algorithm>
#include <unordered_map>

#include "Core/Client/ASCClient.hpp"

namespace vantrel {

namespace {

// An id as one path segment. An empty id would turn the address into that of the whole collection
// (a DELETE or PATCH of every screenshot or localization), so it is refused before any token or request.
std::string idSegment(const std::string& id) {
    if (id.empty())
        throw ASCError::networkFailure("An empty id names no App Store Connect resource.");
    // The check runs while the caller is still building its address argument, so the exception
    // leaves the endpoint before makeRequest, sendPatch or getList is entered. Path ids in this
    // file pass through here, which is why new endpoints should concatenate idSegment(id) and not
    // the bare id.
    return url::encodeSegment(id);
}

// An id used as a filter: empty, it would filter nothing.
const std::string& filterId(const std::string& id) {
    // The refusal matches idSegment, but the harm avoided is a different one: a blank filter[app]
    // could bring back builds or submissions that belong to other apps of the account, and callers
    // would take them for this app's.
    if (id.empty())
        throw ASCError::networkFailure("An empty id names no App Store Connect resource.");
    // Handed back unencoded, since it becomes a query value and not a piece of the path. The
    // reference points at the caller's own string, so use it within the same expression, as the
    // query lists here do, and don't keep it past the argument's life.
    return id;
}

// Builds the comma-separated value that a filter with several accepted values takes. With states
// A, B and C in AppStoreVersionState::editable the result is "A,B,C"; the order is that of the
// array. Both editable-version queries use it, so a change to that array changes what both of them
// find.
std::string editableStateFilter() {
    std::string joined;
    for (const auto state : AppStoreVersionState::editable) {
        // The comma goes in front of every state except the first, so the value neither starts nor
        // ends with one. An empty array would give an empty string.
        if (!joined.empty())
            joined += ',';
        joined += state;
    }
    return joined;
}

// Wraps a type and id in the two brace levels of a relationship: the inner pair is the linkage,
// the outer one the box around it. The type must be the plural resource name the API uses, such as
// "apps" or "builds". Both strings are taken by value and moved, so literals and caller strings
// work alike.
ASCRelationshipBox box(std::string type, std::string id) {
    return {{std::move(type), std::move(id)}};
}

// Tells "the resource does not exist" from other failures, for the getters that turn a missing
// resource into nullopt. A 404 can arrive in two forms, as a bare HTTP status or as a decoded list
// of API errors, and both have to be recognised or the same reply would sometimes be absent and
// sometimes an exception.
bool isNotFound(const ASCError& error) {
    if (error.kind() == ASCError::Kind::httpStatus)
        return error.statusCode() == 404;
    // Here the status is text inside each error entry, hence the comparison with "404" and not
    // with a number. One matching entry is enough, even when others in the list carry another
    // status; an empty list gives false.
    if (error.kind() == ASCError::Kind::apiErrors) {
        return std::any_of(error.errors().begin(), error.errors().end(),
                           [](const ASCError::APIError& item) { return item.status == "404"; });
    }
    // Errors of other kinds say nothing about whether the resource exists, so they count as
    // failures and the callers rethrow them.
    return false;
}

// Forces a caller's limit into 1..cap: with a cap of 200, 0 and -5 become 1, 50 stays 50 and 1000
// becomes 200. The cap must be at least 1, because std::clamp has undefined behaviour when the
// lower bound exceeds the upper one.
std::int64_t clampLimit(std::int64_t limit, std::int64_t cap) {
    return std::clamp<std::int64_t>(limit, 1, cap);
}

// A build of the recent-builds list with the link to its pre-release version.
struct BuildWithRel {
    // The resource fields are repeated here, beside the relationship, so that one pass over the
    // JSON reads both. getRecentBuildSummaries later splits them again into a plain ASCResource
    // and a looked-up version.
    std::string id;
    std::string type;
    BuildAttributes attributes;
    // Stays empty when the relationship, or its data, is absent. That is a normal case, and the
    // build is then listed without a marketing version.
    std::optional<std::string> preReleaseVersionId;
};

// Reads the required fields first and then walks down relationships, preReleaseVersion and data
// with one optional step per level, so a gap at any level leaves preReleaseVersionId unset and
// does not fail the whole list.
void from_json(const JSONReader& reader, BuildWithRel& out) {
    out.id = reader.get<std::string>("id");
    out.type = reader.get<std::string>("type");
    out.attributes = reader.get<BuildAttributes>("attributes");
    if (auto relationships = reader.optional("relationships")) {
        if (auto pointer = relationships->optional("preReleaseVersion")) {
            if (auto data = pointer->optional("data")) {
                // The value is read and dropped on purpose; the call is there for its check.
                // Removing it as unused would let a linkage without a type through.
                data->get<std::string>("type");  // both members of the linkage are required
                out.preReleaseVersionId = data->get<std::string>("id");
            }
        }
    }
}

// A customer review with the id of its response, when it has one.
struct ReviewWithRel {
    std::string id;
    std::string type;
    CustomerReviewAttributes attributes;
    // An id and not the response itself: the response's attributes travel in the document's
    // included part and are joined by this id in getCustomerReviewsWithResponses.
    std::optional<std::string> responseId;
};

// Follows the same optional descent as the build reader, so a review nobody has answered decodes
// normally with responseId unset. Unlike that reader, it takes the id from the linkage without
// asking for its type.
void from_json(const JSONReader& reader, ReviewWithRel& out) {
    out.id = reader.get<std::string>("id");
    out.type = reader.get<std::string>("type");
    out.attributes = reader.get<CustomerReviewAttributes>("attributes");
    if (auto relationships = reader.optional("relationships")) {
        if (auto response = relationships->optional("response")) {
            if (auto data = response->optional("data"))
                out.responseId = data->get<std::string>("id");
        }
    }
}

// An item of a review submission with the App Store version it holds.
struct ItemWithRel {
    // No type field is kept, since ReviewSubmissionItem, the form handed to callers, is built from
    // just the id, the attributes and the version id.
    std::string id;
    ReviewSubmissionItemAttributes attributes;
    std::optional<std::string> appStoreVersionId;
};

// More lenient than the two readers above: attributes may be missing altogether, in which case
// out.attributes keeps its default value. The id and type are still required.
void from_json(const JSONReader& reader, ItemWithRel& out) {
    out.id = reader.get<std::string>("id");
    // Read for the check alone; the result is dropped because nothing further on uses an item's
    // type.
    reader.get<std::string>("type");
    if (auto attributes = reader.optional("attributes"))
        out.attributes = attributes->as<ReviewSubmissionItemAttributes>();
    if (auto relationships = reader.optional("relationships")) {
        if (auto version = relationships->optional("appStoreVersion")) {
            // Filled when the item's relationship names a version, which depends on the include
            // that getReviewSubmissionItems puts in its query. Without data the id stays empty and
            // the item is still returned.
            if (auto data = version->optional("data"))
                out.appStoreVersionId = data->get<std::string>("id");
        }
    }
}

}  // namespace

// Apps, versions, localizations and app infos.

std::vector<ASCResource<ASCAppAttributes>> ASCClient::getApps(const OptionalText& filterBundleId,
                                                              std::optional<std::int64_t> limit,
                                                              std::stop_token stop) const {
    url::QueryItems query;
    // An empty bundle id is treated like none at all, so the call then lists apps without a filter
    // instead of searching for a blank identifier.
    if (filterBundleId && !filterBundleId->empty())
        query.emplace_back("filter[bundleId]", *filterBundleId);
    // Sent exactly as given, with no clamping; when it is absent the parameter is left out and the
    // server's own default applies.
    if (limit)
        query.emplace_back("limit", std::to_string(*limit));
    return getList<ASCAppAttributes>("v1/apps", query, stop);
}

std::vector<ASCResource<ASCAppAttributes>> ASCClient::getAllApps(std::stop_token stop) const {
    // The 200 is a page size and not a cap on the result, because getAllPages is used here in
    // place of getList. Larger pages mean fewer round trips for accounts with many apps.
    return getAllPages<ASCAppAttributes>("v1/apps", {{"limit", "200"}}, stop);
}

std::optional<ASCResource<AppStoreVersionAttributes>> ASCClient::getEditableAppStoreVersion(
    const std::string& appId, ASCPlatform platform, std::stop_token stop) const {
    // The filters leave the choice to the server: state and platform narrow the list and the limit
    // of 1 takes the first match. No sort is requested, so when several versions qualify, the one
    // returned is whichever the server puts first.
    auto versions = getList<AppStoreVersionAttributes>("v1/apps/" + idSegment(appId) + "/appStoreVersions",
                                                       {{"filter[appStoreState]", editableStateFilter()},
                                                        {"filter[platform]", std::string(rawValue(platform))},
                                                        {"limit", "1"}},
                                                       stop);
    if (versions.empty())
        return std::nullopt;
    // The vector is a local that is about to go away, so its first element is moved out and not
    // copied. For that reason it must not be declared const.
    return std::move(versions.front());
}

std::vector<ASCResource<AppStoreVersionAttributes>> ASCClient::getEditableAppStoreVersions(
    const std::string& appId, std::stop_token stop) const {
    // No platform filter is sent, so one request covers the app's platforms together, and the
    // choice of one version for each is made below.
    const auto versions = getList<AppStoreVersionAttributes>(
        "v1/apps/" + idSegment(appId) + "/appStoreVersions",
        {{"filter[appStoreState]", editableStateFilter()}, {"limit", "20"}}, stop);
    // The first version served for each platform wins; versions without a platform are dropped.
    std::vector<ASCResource<AppStoreVersionAttributes>> chosen;
    // Traced with an example: iOS 2.1, macOS 1.4, iOS 2.0 and one version without a platform
    // arrive in that order. The result is iOS 2.1 and macOS 1.4, still in served order. The search
    // through chosen is linear, which is fine for so few platforms.
    for (const auto& version : versions) {
        if (!version.attributes.platform)
            continue;
        const bool seen = std::any_of(chosen.begin(), chosen.end(), [&](const auto& kept) {
            return kept.attributes.platform == version.attributes.platform;
        });
        // Copied and not moved, since the list is const and the loop sees its elements through
        // const references.
        if (!seen)
            chosen.push_back(version);
    }
    return chosen;
}

std::vector<ASCResource<AppStoreVersionAttributes>> ASCClient::getRecentAppStoreVersions(
    const std::string& appId, std::stop_token stop) const {
    // No state filter here: released and rejected versions are wanted too. The sort below arranges
    // these 30 at most; it cannot bring in a newer version that the server left out of the reply.
    auto versions = getList<AppStoreVersionAttributes>("v1/apps/" + idSegment(appId) + "/appStoreVersions",
                                                       {{"limit", "30"}}, stop);
    // Newest first, by comparing the dates as text: "2024-05-02..." sorts ahead of
    // "2024-04-30...". That matches time order as long as the strings share one format and one UTC
    // offset. Being stable, the sort leaves versions with equal dates in the order they were
    // served.
    std::stable_sort(versions.begin(), versions.end(), [](const auto& a, const auto& b) {
        // A missing date counts as the empty string, which is smaller than any other text, so
        // undated versions end up last. Using one fallback for both sides also keeps the ordering
        // consistent, which the sort requires.
        return a.attributes.createdDate.value_or("") > b.attributes.createdDate.value_or("");
    });
    return versions;
}

std::vector<ASCResource<AppStoreVersionLocalizationAttributes>> ASCClient::getAppStoreVersionLocalizations(
    const std::string& versionId, std::stop_token stop) const {
    // Asks for 200 at once, well above the handful a default page might hold, so that the locales
    // of a version come back together.
    return getList<AppStoreVersionLocalizationAttributes>(
        "v1/appStoreVersions/" + idSegment(versionId) + "/appStoreVersionLocalizations", {{"limit", "200"}},
        stop);
}

std::optional<ASCResource<AppInfoAttributes>> ASCClient::getEditableAppInfo(const std::string& appId,
                                                                            std::stop_token stop) const {
    // The query carries no state filter, so the editable info is picked out on this side by the
    // loop below.
    auto infos = getList<AppInfoAttributes>("v1/apps/" + idSegment(appId) + "/appInfos", {}, stop);
    for (auto& info : infos) {
        const auto& state = info.attributes.appStoreState;
        // An info without a state can't match, and the test for a value must come first because
        // the optional is dereferenced right after it.
        if (state && std::find(AppInfoState::editable.begin(), AppInfoState::editable.end(), *state) !=
                         AppInfoState::editable.end()) {
            // Moving out of the element is harmless to the loop because the function returns at
            // once, and infos is not read again.
            return std::move(info);
        }
    }
    // Reached when no info is in an editable state. An app without infos gives nullopt; otherwise
    // the first one served stands in, so a returned value alone does not prove that the info can
    // be edited. Callers that depend on that must look at its appStoreState.
    if (infos.empty())
        return std::nullopt;
    return std::move(infos.front());
}

std::vector<ASCResource<AppInfoLocalizationAttributes>> ASCClient::getAppInfoLocalizations(
    const std::string& appInfoId, std::stop_token stop) const {
    return getList<AppInfoLocalizationAttributes>(
        "v1/appInfos/" + idSegment(appInfoId) + "/appInfoLocalizations", {{"limit", "200"}}, stop);
}

void ASCClient::updateAppStoreVersionLocalization(const std::string& id,
                                                  const VersionLocalizationPatchAttributes& attributes,
                                                  std::stop_token stop) const {
    const auto& a = attributes;
    // With nothing to change, the call returns before the id is checked or a request is made, so
    // an empty patch succeeds silently even with an empty id. A field added to
    // VersionLocalizationPatchAttributes must be added to this test too, or a patch holding just
    // that field would be dropped.
    if (!a.description && !a.keywords && !a.promotionalText && !a.whatsNew && !a.supportUrl &&
        !a.marketingUrl)
        return;
    // The id appears twice, encoded in the address and raw in the body, because JSON:API requires
    // the resource object of a PATCH to name its own type and id.
    sendPatch(address("v1/appStoreVersionLocalizations/" + idSegment(id)),
              ASCPatchEnvelope<VersionLocalizationPatchAttributes>{{"appStoreVersionLocalizations", id, a}},
              stop);
}

void ASCClient::updateAppInfoLocalization(const std::string& id,
                                          const AppInfoLocalizationPatchAttributes& attributes,
                                          std::stop_token stop) const {
    // Same early return as for version localizations. The privacy fields of this resource are not
    // part of this patch type; they go through updateAppInfoLocalizationPrivacy, which writes to
    // the same address.
    if (!attributes.name && !attributes.subtitle)
        return;
    sendPatch(address("v1/appInfoLocalizations/" + idSegment(id)),
              ASCPatchEnvelope<AppInfoLocalizationPatchAttributes>{{"appInfoLocalizations", id, attributes}},
              stop);
}

ASCResource<AppStoreVersionLocalizationAttributes> ASCClient::createAppStoreVersionLocalization(
    const std::string& versionId, const VersionLocalizationCreateAttributes& attributes,
    std::stop_token stop) const {
    // The pattern of the create calls: name the type, fill in the attributes, link the parent,
    // then POST to the collection. The relationships part is shared by the uses of
    // ASCCreateEnvelope, so it has members for other resources as well; set just the one that is
    // this resource's parent.
    ASCCreateEnvelope<VersionLocalizationCreateAttributes> envelope;
    envelope.data.type = "appStoreVersionLocalizations";
    envelope.data.attributes = attributes;
    // The parent travels in the body, since the address is that of the whole collection and does
    // not say which version the new localization belongs to.
    envelope.data.relationships.appStoreVersion = box("appStoreVersions", versionId);
    return sendCreate<AppStoreVersionLocalizationAttributes>(address("v1/appStoreVersionLocalizations"),
                                                             envelope, stop);
}

ASCResource<AppInfoLocalizationAttributes> ASCClient::createAppInfoLocalization(
    const std::string& appInfoId, const AppInfoLocalizationCreateAttributes& attributes,
    std::stop_token stop) const {
    ASCCreateEnvelope<AppInfoLocalizationCreateAttributes> envelope;
    envelope.data.type = "appInfoLocalizations";
    envelope.data.attributes = attributes;
    // An app info is the parent here, not a version: name and subtitle texts hang on appInfos,
    // while description and keywords hang on appStoreVersions. The ids of the two are not
    // interchangeable.
    envelope.data.relationships.appInfo = box("appInfos", appInfoId);
    return sendCreate<AppInfoLocalizationAttributes>(address("v1/appInfoLocalizations"), envelope, stop);
}

// Screenshot sets and screenshots (the upload lives with the reports, beside the other raw exchanges).

std::vector<ASCResource<AppScreenshotSetAttributes>> ASCClient::getAppScreenshotSets(
    const std::string& versionLocalizationId, std::stop_token stop) const {
    // First step down to the images: a version localization has screenshot sets, and the id of a
    // set from this list is what getAppScreenshots, reserveAppScreenshot and reorderAppScreenshots
    // expect.
    return getList<AppScreenshotSetAttributes>(
        "v1/appStoreVersionLocalizations/" + idSegment(versionLocalizationId) + "/appScreenshotSets",
        {{"limit", "200"}}, stop);
}

std::vector<ASCResource<AppScreenshotAttributes>> ASCClient::getAppScreenshots(const std::string& setId,
                                                                               std::stop_token stop) const {
    return getList<AppScreenshotAttributes>("v1/appScreenshotSets/" + idSegment(setId) + "/appScreenshots",
                                            {{"limit", "200"}}, stop);
}

ASCResource<AppScreenshotSetAttributes> ASCClient::createAppScreenshotSet(
    const std::string& versionLocalizationId, const std::string& displayType, std::stop_token stop) const {
    ASCCreateEnvelope<AppScreenshotSetCreateAttributes> envelope;
    envelope.data.type = "appScreenshotSets";
    // Passed on unchecked as plain text, so a display type the server doesn't know comes back as
    // an API error and not as a local one.
    envelope.data.attributes.screenshotDisplayType = displayType;
    envelope.data.relationships.appStoreVersionLocalization =
        box("appStoreVersionLocalizations", versionLocalizationId);
    return sendCreate<AppScreenshotSetAttributes>(address("v1/appScreenshotSets"), envelope, stop);
}

ASCResource<AppScreenshotAttributes> ASCClient::reserveAppScreenshot(const std::string& setId,
                                                                     const std::string& fileName,
                                                                     std::int64_t fileSize,
                                                                     std::stop_token stop) const {
    // First of three steps: reserve here, upload the bytes, then call commitAppScreenshot with the
    // id of the resource returned now. The server expects a file of the size announced here, so
    // fileSize has to be the byte count of the very data that is uploaded later.
    ASCCreateEnvelope<AppScreenshotCreateAttributes> envelope;
    envelope.data.type = "appScreenshots";
    // Filled by position, with the size first and the name second, which is the reverse of this
    // method's parameter order.
    envelope.data.attributes = {fileSize, fileName};
    envelope.data.relationships.appScreenshotSet = box("appScreenshotSets", setId);
    return sendCreate<AppScreenshotAttributes>(address("v1/appScreenshots"), envelope, stop);
}

void ASCClient::commitAppScreenshot(const std::string& id, const std::string& sourceFileChecksum,
                                    std::stop_token stop) const {
    // Last step of the upload: the true marks the file as uploaded, and the checksum lets the
    // server compare what it received with the source file. Call it after the bytes have gone out;
    // until then there is nothing to compare.
    sendPatch(
        address("v1/appScreenshots/" + idSegment(id)),
        ASCPatchEnvelope<AppScreenshotPatchAttributes>{{"appScreenshots", id, {true, sourceFileChecksum}}},
        stop);
}

void ASCClient::deleteAppScreenshot(const std::string& id, std::stop_token stop) const {
    // For a DELETE the check in idSegment matters most, as the id is all that separates one
    // screenshot from the collection's address. The call returns nothing on success, and failures
    // surface as exceptions.
    sendDiscarding(makeRequest("DELETE", address("v1/appScreenshots/" + idSegment(id))), stop);
}

void ASCClient::reorderAppScreenshots(const std::string& setId, const std::vector<std::string>& screenshotIds,
                                      std::stop_token stop) const {
    // Starting from an explicit array makes an empty id list go out as [] and not as null. The
    // order of screenshotIds becomes the order of the array, which is the new display order.
    JSON data = JSON::array();
    for (const auto& id : screenshotIds)
        data.push_back(toJSON(ASCRelationshipRef{"appScreenshots", id}));
    // A PATCH on a to-many relationship replaces the whole list under JSON:API, so pass the
    // complete set of ids in the wanted order and not just the ones that moved.
    sendDiscarding(
        makeJSONRequest("PATCH",
                        address("v1/appScreenshotSets/" + idSegment(setId) + "/relationships/appScreenshots"),
                        JSON{{"data", std::move(data)}}),
        stop);
}

// Review submission, versions and release.

std::optional<ASCResource<ReviewSubmissionAttributes>> ASCClient::getDraftReviewSubmission(
    const std::string& appId, const std::string& platform, std::stop_token stop) const {
    // A draft is a submission in state READY_FOR_REVIEW: created, perhaps with items, but not yet
    // submitted. Look here before calling createReviewSubmission so that an open draft is reused.
    // The app is a filter in this query and not part of the path, hence filterId.
    auto submissions = getList<ReviewSubmissionAttributes>("v1/reviewSubmissions",
                                                           {{"filter[app]", filterId(appId)},
                                                            {"filter[platform]", platform},
                                                            {"filter[state]", "READY_FOR_REVIEW"},
                                                            {"limit", "1"}},
                                                           stop);
    if (submissions.empty())
        return std::nullopt;
    return std::move(submissions.front());
}

ASCResource<ReviewSubmissionAttributes> ASCClient::createReviewSubmission(const std::string& appId,
                                                                          const std::string& platform,
                                                                          std::stop_token stop) const {
    // Opens an empty submission for one app and platform. The usual order is this call, then
    // addReviewSubmissionItem for the version, then submitReviewSubmission, with the id returned
    // here used in both later steps.
    ASCCreateEnvelope<ReviewSubmissionCreateAttributes> envelope;
    envelope.data.type = "reviewSubmissions";
    envelope.data.attributes.platform = platform;
    envelope.data.relationships.app = box("apps", appId);
    return sendCreate<ReviewSubmissionAttributes>(address("v1/reviewSubmissions"), envelope, stop);
}

ASCResource<ReviewSubmissionItemAttributes> ASCClient::addReviewSubmissionItem(
    const std::string& reviewSubmissionId, const std::string& appStoreVersionId, std::stop_token stop) const {
    // The item has no attributes of its own, so it uses the envelope that holds relationships
    // alone. It needs two links, the version to be reviewed and the submission that collects it;
    // leaving out either would make the item meaningless.
    ASCRelationshipOnlyCreateEnvelope envelope;
    envelope.data.type = "reviewSubmissionItems";
    envelope.data.relationships.appStoreVersion = box("appStoreVersions", appStoreVersionId);
    envelope.data.relationships.reviewSubmission = box("reviewSubmissions", reviewSubmissionId);
    // Goes through send directly and unwraps data by hand, since this envelope is not the
    // ASCCreateEnvelope that the other creates hand to sendCreate.
    return send<ASCResponse<ASCResource<ReviewSubmissionItemAttributes>>>(
               makeJSONRequest("POST", address("v1/reviewSubmissionItems"), toJSON(envelope)), stop)
        .data;
}

void ASCClient::submitReviewSubmission(const std::string& id, std::stop_token stop) const {
    // The single true is the flag that hands the draft in. Add the items first, because this step
    // is what moves the submission on to review.
    sendPatch(address("v1/reviewSubmissions/" + idSegment(id)),
              ASCPatchEnvelope<ReviewSubmissionPatchAttributes>{{"reviewSubmissions", id, {true}}}, stop);
}

std::vector<ASCResource<ReviewSubmissionAttributes>> ASCClient::getReviewSubmissions(
    const std::string& appId, const std::string& platform, const std::string& state,
    std::stop_token stop) const {
    // Reads through getAllPages, as an app can gather many submissions over time. The state is the
    // caller's and is sent as it stands, while getDraftReviewSubmission fixes it to
    // READY_FOR_REVIEW.
    return getAllPages<ReviewSubmissionAttributes>("v1/reviewSubmissions",
                                                   {{"filter[app]", filterId(appId)},
                                                    {"filter[platform]", platform},
                                                    {"filter[state]", state},
                                                    {"limit", "200"}},
                                                   stop);
}

std::vector<ReviewSubmissionItem> ASCClient::getReviewSubmissionItems(const std::string& reviewSubmissionId,
                                                                      std::stop_token stop) const {
    // The included version makes App Store Connect name it in each item's relationship.
    const auto items = send<ASCResponse<std::vector<ItemWithRel>>>(
        makeRequest("GET", address("v1/reviewSubmissions/" + idSegment(reviewSubmissionId) + "/items",
                                   {{"include", "appStoreVersion"}, {"limit", "200"}})),
        stop);
    // Turns the private decoding type into the public one, item by item and in served order. Items
    // without a version are kept with an empty appStoreVersionId, so the result has as many
    // entries as the reply.
    std::vector<ReviewSubmissionItem> out;
    out.reserve(items.data.size());
    for (const auto& item : items.data)
        out.push_back({item.id, item.attributes, item.appStoreVersionId});
    return out;
}

void ASCClient::resolveReviewSubmissionItem(const std::string& itemId, std::stop_token stop) const {
    // The empty braces leave the attributes at the defaults of their type, and those defaults are
    // what the request says. Changing them in ReviewSubmissionItemPatchAttributes therefore
    // changes this call.
    sendPatch(address("v1/reviewSubmissionItems/" + idSegment(itemId)),
              ASCPatchEnvelope<ReviewSubmissionItemPatchAttributes>{{"reviewSubmissionItems", itemId, {}}},
              stop);
}

void ASCClient::cancelReviewSubmission(const std::string& id, std::stop_token stop) const {
    // Same address as submitReviewSubmission but a different attributes type, whose default values
    // carry the request. The two stay apart so that one PATCH can't both submit and cancel.
    sendPatch(address("v1/reviewSubmissions/" + idSegment(id)),
              ASCPatchEnvelope<ReviewSubmissionCancelAttributes>{{"reviewSubmissions", id, {}}}, stop);
}

std::optional<ASCResource<AppStoreReviewDetailAttributes>> ASCClient::getAppStoreReviewDetail(
    const std::string& versionId, std::stop_token stop) const {
    // Absence can show itself in two ways and both end as nullopt: a reply whose data is null,
    // thanks to the optional in the decoded type, and a 404, caught below. Anything else is an
    // error for the caller.
    try {
        return send<ASCResponse<std::optional<ASCResource<AppStoreReviewDetailAttributes>>>>(
                   makeRequest("GET", address("v1/appStoreVersions/" + idSegment(versionId) +
                                              "/appStoreReviewDetail")),
                   stop)
            .data;
    } catch (const ASCError& error) {
        if (isNotFound(error))
            return std::nullopt;
        // A bare throw passes on the original exception with its kind and details, so callers can
        // still tell an expired login from a server fault.
        throw;
    }
}

ASCResource<AppStoreVersionAttributes> ASCClient::createAppStoreVersion(const std::string& appId,
                                                                        const std::string& platform,
                                                                        const std::string& versionString,
                                                                        std::stop_token stop) const {
    // Platform and version string are sent as given; the server judges whether the number is
    // acceptable and whether the app may have another open version. A refusal arrives as an
    // exception and no resource is returned.
    ASCCreateEnvelope<AppStoreVersionCreateAttributes> envelope;
    envelope.data.type = "appStoreVersions";
    envelope.data.attributes.platform = platform;
    envelope.data.attributes.versionString = versionString;
    envelope.data.relationships.app = box("apps", appId);
    return sendCreate<AppStoreVersionAttributes>(address("v1/appStoreVersions"), envelope, stop);
}

void ASCClient::updateAppStoreVersionReleaseType(const std::string& versionId, const std::string& releaseType,
                                                 const OptionalText& earliestReleaseDate,
                                                 std::stop_token stop) const {
    // The release type is a required argument and the date an optional one, filled by position in
    // that order. The date has meaning for a scheduled release, so pass nullopt with the other
    // types.
    sendPatch(address("v1/appStoreVersions/" + idSegment(versionId)),
              ASCPatchEnvelope<AppStoreVersionPatchAttributes>{
                  {"appStoreVersions", versionId, {releaseType, earliestReleaseDate}}},
              stop);
}

void ASCClient::requestReleaseForVersion(const std::string& versionId, std::stop_token stop) const {
    // A release is asked for by creating a request resource linked to the version, not by patching
    // the version. The reply holds nothing callers need, so it is discarded and success shows as a
    // normal return.
    ASCRelationshipOnlyCreateEnvelope envelope;
    envelope.data.type = "appStoreVersionReleaseRequests";
    envelope.data.relationships.appStoreVersion = box("appStoreVersions", versionId);
    sendDiscarding(makeJSONRequest("POST", address("v1/appStoreVersionReleaseRequests"), toJSON(envelope)),
                   stop);
}

std::optional<ASCResource<AppStoreVersionPhasedReleaseAttributes>> ASCClient::getPhasedRelease(
    const std::string& versionId, std::stop_token stop) const {
    try {
        // "data" is required here: a null one is a decoding failure, only not-found gives absent.
        return send<ASCResponse<ASCResource<AppStoreVersionPhasedReleaseAttributes>>>(
                   makeRequest("GET", address("v1/appStoreVersions/" + idSegment(versionId) +
                                              "/appStoreVersionPhasedRelease")),
                   stop)
            .data;
    } catch (const ASCError& error) {
        // A version without a phased release answers with 404, which is an ordinary state and not
        // a failure, so it becomes nullopt. The resource returned otherwise supplies the id that
        // updatePhasedRelease and deletePhasedRelease take.
        if (isNotFound(error))
            return std::nullopt;
        throw;
    }
}

ASCResource<AppStoreVersionPhasedReleaseAttributes> ASCClient::createPhasedRelease(
    const std::string& versionId, const std::string& initialState, std::stop_token stop) const {
    // Linked to the version by id, while the later calls address the phased release itself. Keep
    // the id from the returned resource, or fetch it again with getPhasedRelease.
    ASCCreateEnvelope<PhasedReleaseCreateAttributes> envelope;
    envelope.data.type = "appStoreVersionPhasedReleases";
    envelope.data.attributes.phasedReleaseState = initialState;
    envelope.data.relationships.appStoreVersion = box("appStoreVersions", versionId);
    return sendCreate<AppStoreVersionPhasedReleaseAttributes>(address("v1/appStoreVersionPhasedReleases"),
                                                              envelope, stop);
}

void ASCClient::updatePhasedRelease(const std::string& id, const std::string& state,
                                    std::stop_token stop) const {
    // Takes the id of the phased release and not that of the version. The state is forwarded as
    // text, and the server decides whether the step from the present state is allowed.
    sendPatch(address("v1/appStoreVersionPhasedReleases/" + idSegment(id)),
              ASCPatchEnvelope<PhasedReleasePatchAttributes>{{"appStoreVersionPhasedReleases", id, {state}}},
              stop);
}

void ASCClient::deletePhasedRelease(const std::string& id, std::stop_token stop) const {
    sendDiscarding(makeRequest("DELETE", address("v1/appStoreVersionPhasedReleases/" + idSegment(id))), stop);
}

// Builds and TestFlight.

void ASCClient::setBuildEncryptionExempt(const std::string& buildId, std::stop_token stop) const {
    BuildPatchAttributes attributes;
    // The name is a double negative: false for "uses non-exempt encryption" is what declares the
    // build exempt. The other members of the patch are left at their defaults.
    attributes.usesNonExemptEncryption = false;
    sendPatch(address("v1/builds/" + idSegment(buildId)),
              ASCPatchEnvelope<BuildPatchAttributes>{{"builds", buildId, attributes}}, stop);
}

void ASCClient::attachBuildToAppStoreVersion(const std::string& versionId, const std::string& buildId,
                                             std::stop_token stop) const {
    // A version has a single build, so data is one object and the PATCH puts this build in place
    // of the one linked before. Compare attachBuildToBetaGroup, where data is a list and a POST
    // adds to it.
    sendDiscarding(
        makeJSONRequest("PATCH",
                        address("v1/appStoreVersions/" + idSegment(versionId) + "/relationships/build"),
                        JSON{{"data", toJSON(ASCRelationshipRef{"builds", buildId})}}),
        stop);
}

std::vector<ASCResource<BuildAttributes>> ASCClient::getRecentBuilds(const std::string& appId,
                                                                     const OptionalText& platform,
                                                                     const OptionalText& marketingVersion,
                                                                     std::int64_t limit,
                                                                     std::stop_token stop) const {
    // The minus sign asks for newest uploads first, so the limit cuts off the oldest builds. The
    // limit itself is sent without clamping, unlike in the review and purchase listings.
    url::QueryItems query{
        {"filter[app]", filterId(appId)}, {"sort", "-uploadedDate"}, {"limit", std::to_string(limit)}};
    if (platform && !platform->empty())
        query.emplace_back("filter[preReleaseVersion.platform]", *platform);
    // The marketing version, such as "2.1", belongs to the pre-release version and not to the
    // build, which is why the filter goes through that relationship. As with the platform, an
    // empty text means no filter.
    if (marketingVersion && !marketingVersion->empty()) {
        query.emplace_back("filter[preReleaseVersion.version]", *marketingVersion);
    }
    // Asks for the linked version along with the builds, although getList returns the builds
    // alone; callers who want the version text use getRecentBuildSummaries.
    query.emplace_back("include", "preReleaseVersion");
    return getList<BuildAttributes>("v1/builds", query, stop);
}

std::vector<ASCBuildSummary> ASCClient::getRecentBuildSummaries(const std::string& appId,
                                                                const OptionalText& platform,
                                                                std::int64_t limit,
                                                                std::stop_token stop) const {
    // Same query as getRecentBuilds without the version filter, but the reply is decoded whole,
    // since the marketing version of a build sits in the included part and has to be joined to it.
    url::QueryItems query{{"filter[app]", filterId(appId)},
                          {"sort", "-uploadedDate"},
                          {"limit", std::to_string(limit)},
                          {"include", "preReleaseVersion"}};
    if (platform && !platform->empty())
        query.emplace_back("filter[preReleaseVersion.platform]", *platform);
    const auto document =
        send<ASCResponseWithIncluded<std::vector<BuildWithRel>, ASCResource<PreReleaseVersionAttributes>,
                                     "preReleaseVersions">>(makeRequest("GET", address("v1/builds", query)),
                                                            stop);

    // Maps a pre-release version's id to its version text. For example, id "p1" with version "2.1"
    // is stored once, and each build linked to "p1" then gets "2.1" in the loop further down.
    std::unordered_map<std::string, std::string> versions;
    for (const auto& included :
         document.included.value_or(std::vector<ASCResource<PreReleaseVersionAttributes>>{})) {
        // Versions without a text are left out, so a build that links to one ends up as if it had
        // no link and its summary carries no marketing version.
        if (!included.attributes.version)
            continue;
        versions.emplace(included.id, *included.attributes.version);  // a repeated id keeps the first
    }
    std::vector<ASCBuildSummary> summaries;
    summaries.reserve(document.data.size());
    for (const auto& build : document.data) {
        ASCBuildSummary summary;
        summary.build = ASCResource<BuildAttributes>{build.id, build.type, build.attributes};
        // Two things can be missing, the link and the entry it points to. In both cases the build
        // stays in the list with marketingVersion unset, so one summary comes out for every build,
        // in the order served.
        if (build.preReleaseVersionId) {
            if (auto found = versions.find(*build.preReleaseVersionId); found != versions.end()) {
                summary.marketingVersion = found->second;
            }
        }
        summaries.push_back(std::move(summary));
    }
    return summaries;
}

std::vector<ASCResource<BetaGroupAttributes>> ASCClient::listBetaGroups(const std::string& appId,
                                                                        std::stop_token stop) const {
    // Supplies the group ids that attachBuildToBetaGroup takes. The list is that of one app, as
    // groups are reached through the app's path.
    return getList<BetaGroupAttributes>("v1/apps/" + idSegment(appId) + "/betaGroups", {{"limit", "200"}},
                                        stop);
}

std::vector<ASCResource<BetaBuildLocalizationAttributes>> ASCClient::getBetaBuildLocalizations(
    const std::string& buildId, std::stop_token stop) const {
    // Fetch these before writing a "what's new" text: for a locale already in the list use
    // updateBetaBuildLocalization with its id, and otherwise createBetaBuildLocalization.
    return getList<BetaBuildLocalizationAttributes>(
        "v1/builds/" + idSegment(buildId) + "/betaBuildLocalizations", {{"limit", "200"}}, stop);
}

ASCResource<BetaBuildLocalizationAttributes> ASCClient::createBetaBuildLocalization(
    const std::string& buildId, const std::string& locale, const OptionalText& whatsNew,
    std::stop_token stop) const {
    // Has an envelope type of its own because its parent is a build, so it is posted with send and
    // unwrapped here and not through sendCreate. The locale is fixed at creation; the update call
    // below changes the text alone.
    BetaBuildLocalizationCreateEnvelope envelope;
    envelope.data.type = "betaBuildLocalizations";
    envelope.data.attributes = {locale, whatsNew};
    envelope.data.relationships.build = box("builds", buildId);
    return send<ASCResponse<ASCResource<BetaBuildLocalizationAttributes>>>(
               makeJSONRequest("POST", address("v1/betaBuildLocalizations"), toJSON(envelope)), stop)
        .data;
}

void ASCClient::updateBetaBuildLocalization(const std::string& id, const OptionalText& whatsNew,
                                            std::stop_token stop) const {
    // Sent even when whatsNew is unset, unlike the App Store localization updates, which return
    // early when they have nothing to change.
    sendPatch(
        address("v1/betaBuildLocalizations/" + idSegment(id)),
        ASCPatchEnvelope<BetaBuildLocalizationPatchAttributes>{{"betaBuildLocalizations", id, {whatsNew}}},
        stop);
}

void ASCClient::attachBuildToBetaGroup(const std::string& groupId, const std::string& buildId,
                                       std::stop_token stop) const {
    BetaGroupAddBuildsEnvelope envelope;
    // The envelope holds a list, and this call puts one build in it. A POST on a to-many
    // relationship adds to what is there, so builds already in the group stay.
    envelope.data.push_back({"builds", buildId});
    sendDiscarding(
        makeJSONRequest("POST", address("v1/betaGroups/" + idSegment(groupId) + "/relationships/builds"),
                        toJSON(envelope)),
        stop);
}

ASCResource<BetaAppReviewSubmissionAttributes> ASCClient::submitBuildForBetaReview(
    const std::string& buildId, std::stop_token stop) const {
    // The build is the whole content of the request: the envelope gets a type and a link but no
    // attributes. External testers need this review, and the returned resource carries its state.
    BetaAppReviewSubmissionCreateEnvelope envelope;
    envelope.data.type = "betaAppReviewSubmissions";
    envelope.data.relationships.build = box("builds", buildId);
    return send<ASCResponse<ASCResource<BetaAppReviewSubmissionAttributes>>>(
               makeJSONRequest("POST", address("v1/betaAppReviewSubmissions"), toJSON(envelope)), stop)
        .data;
}

// Customer reviews.

std::vector<ASCResource<CustomerReviewAttributes>> ASCClient::getCustomerReviews(
    const std::string& appId, std::int64_t limit, const OptionalText& territory, std::stop_token stop) const {
    // Newest reviews first, so the clamp to 200 drops older ones. A request for 500 returns at
    // most 200, and 0 still asks for one, without an error in either case.
    url::QueryItems query{{"sort", "-createdDate"}, {"limit", std::to_string(clampLimit(limit, 200))}};
    if (territory && !territory->empty())
        query.emplace_back("filter[territory]", *territory);
    return getList<CustomerReviewAttributes>("v1/apps/" + idSegment(appId) + "/customerReviews", query, stop);
}

CustomerReviewsWithResponses ASCClient::getCustomerReviewsWithResponses(const std::string& appId,
                                                                        std::int64_t limit,
                                                                        const OptionalText& territory,
                                                                        std::stop_token stop) const {
    // The same listing as getCustomerReviews plus the include that makes the server send the
    // responses in the same reply, which saves one request per review.
    url::QueryItems query{
        {"sort", "-createdDate"}, {"limit", std::to_string(clampLimit(limit, 200))}, {"include", "response"}};
    if (territory && !territory->empty())
        query.emplace_back("filter[territory]", *territory);
    const auto document = send<
        ASCResponseWithIncluded<std::vector<ReviewWithRel>, ASCResource<CustomerReviewResponseAttributes>,
                                "customerReviewResponses">>(
        makeRequest("GET", address("v1/apps/" + idSegment(appId) + "/customerReviews", query)), stop);

    // Holds pointers into document.included to avoid copying each response. They stay valid
    // because document is a const local that outlives the map, so don't move the map out of this
    // function or make document shorter-lived.
    std::unordered_map<std::string, const CustomerReviewResponseAttributes*> byId;
    if (document.included) {
        for (const auto& included : *document.included)
            byId.emplace(included.id, &included.attributes);
    }
    CustomerReviewsWithResponses result;
    result.reviews.reserve(document.data.size());
    for (const auto& review : document.data) {
        if (review.responseId) {
            if (auto found = byId.find(*review.responseId); found != byId.end()) {
                // Keyed by the review's id and not by the response's, so callers can look up the
                // answer from the review in hand. The attributes are copied here, which frees the
                // result from document. A review whose response is missing from the included part
                // gets no entry.
                result.responses.insert_or_assign(review.id, *found->second);
            }
        }
        // Added whether or not a response was found, so reviews keeps the served order and full
        // count while responses may be smaller.
        result.reviews.push_back({review.id, review.type, review.attributes});
    }
    return result;
}

ASCResource<CustomerReviewResponseAttributes> ASCClient::createCustomerReviewResponse(
    const std::string& reviewId, const std::string& responseBody, std::stop_token stop) const {
    // The body text is the one attribute, and the link names the review being answered. Its id is
    // the review id from either listing above, not the id of an earlier response.
    ASCCreateEnvelope<CustomerReviewResponseCreateAttributes> envelope;
    envelope.data.type = "customerReviewResponses";
    envelope.data.attributes.responseBody = responseBody;
    envelope.data.relationships.review = box("customerReviews", reviewId);
    return sendCreate<CustomerReviewResponseAttributes>(address("v1/customerReviewResponses"), envelope,
                                                        stop);
}

// App info, purchases and events.

void ASCClient::updateAppInfoCategories(const std::string& appInfoId, const OptionalText& primaryCategoryId,
                                        const OptionalText& secondaryCategoryId, std::stop_token stop) const {
    // Tested before anything is built or sent, so a refused call changes nothing, not even the
    // primary category passed along with it.
    if (secondaryCategoryId && secondaryCategoryId->empty()) {
        throw ASCError::networkFailure(
            "Clearing secondaryCategory via empty string is not implemented; pick a category id instead.");
    }
    AppInfoCategoryPatchEnvelope envelope;
    envelope.data.type = "appInfos";
    envelope.data.id = appInfoId;
    // An unset category leaves its relationship out of the body, so the server keeps the present
    // one. Passing just a primary id, for instance, changes that and leaves the secondary category
    // alone.
    if (primaryCategoryId)
        envelope.data.relationships.primaryCategory = box("appCategories", *primaryCategoryId);
    if (secondaryCategoryId) {
        envelope.data.relationships.secondaryCategory = box("appCategories", *secondaryCategoryId);
    }
    // Written out with makeJSONRequest since the body consists of relationships and has no
    // attributes, which the usual patch envelope is built around.
    sendDiscarding(makeJSONRequest("PATCH", address("v1/appInfos/" + idSegment(appInfoId)), toJSON(envelope)),
                   stop);
}

void ASCClient::updateAppInfoLocalizationPrivacy(const std::string& id,
                                                 const AppInfoLocalizationPrivacyPatchAttributes& attributes,
                                                 std::stop_token stop) const {
    // The same guard as in the other localization updates: nothing set means no request. It has to
    // list every field of the patch type, so extend it when the type grows.
    if (!attributes.privacyPolicyUrl && !attributes.privacyChoicesUrl && !attributes.privacyPolicyText)
        return;
    sendPatch(
        address("v1/appInfoLocalizations/" + idSegment(id)),
        ASCPatchEnvelope<AppInfoLocalizationPrivacyPatchAttributes>{{"appInfoLocalizations", id, attributes}},
        stop);
}

std::vector<ASCResource<InAppPurchaseAttributes>> ASCClient::getInAppPurchases(const std::string& appId,
                                                                               std::int64_t limit,
                                                                               std::stop_token stop) const {
    // The path ends in inAppPurchasesV2, the listing that goes with the current purchase
    // resources; the clamp keeps the limit between 1 and 200.
    return getList<InAppPurchaseAttributes>("v1/apps/" + idSegment(appId) + "/inAppPurchasesV2",
                                            {{"limit", std::to_string(clampLimit(limit, 200))}}, stop);
}

std::vector<ASCResource<AppEventAttributes>> ASCClient::getAppEvents(const std::string& appId,
                                                                     std::int64_t limit,
                                                                     std::stop_token stop) const {
    // The cap is 50 here and not 200 as elsewhere, so a caller asking for 120 events gets 50 at
    // most.
    return getList<AppEventAttributes>("v1/apps/" + idSegment(appId) + "/appEvents",
                                       {{"limit", std::to_string(clampLimit(limit, 50))}}, stop);
}

// Analytics listings (the sales report and segment download are raw exchanges, in ASCClientFiles.cpp).

std::vector<ASCResource<AnalyticsReportRequestAttributes>> ASCClient::getAnalyticsReportRequests(
    const std::string& appId, std::stop_token stop) const {
    // Top of a chain of four listings, each needing an id from the one before: requests, reports,
    // instances, segments. Look for an existing request here before creating another with
    // createAnalyticsReportRequest.
    return getList<AnalyticsReportRequestAttributes>(
        "v1/apps/" + idSegment(appId) + "/analyticsReportRequests", {{"limit", "200"}}, stop);
}

ASCResource<AnalyticsReportRequestAttributes> ASCClient::createAnalyticsReportRequest(
    const std::string& appId, const std::string& accessType, std::stop_token stop) const {
    ASCCreateEnvelope<AnalyticsReportRequestCreateAttributes> envelope;
    envelope.data.type = "analyticsReportRequests";
    // Says whether reports are wanted once or on a continuing basis, and is forwarded as the text
    // the API defines. Reports are produced by the server afterwards, so the new request may have
    // none to list at first.
    envelope.data.attributes.accessType = accessType;
    envelope.data.relationships.app = box("apps", appId);
    return sendCreate<AnalyticsReportRequestAttributes>(address("v1/analyticsReportRequests"), envelope,
                                                        stop);
}

std::vector<ASCResource<AnalyticsReportAttributes>> ASCClient::getAnalyticsReports(
    const std::string& requestId, const OptionalText& category, std::stop_token stop) const {
    // Starts with the limit, and the optional filter is appended to it, so a call without a
    // category lists the reports of the request up to that limit.
    url::QueryItems query{{"limit", "200"}};
    if (category)
        query.emplace_back("filter[category]", *category);  // sent even when empty
    return getList<AnalyticsReportAttributes>(
        "v1/analyticsReportRequests/" + idSegment(requestId) + "/reports", query, stop);
}

std::vector<ASCResource<AnalyticsReportInstanceAttributes>> ASCClient::getAnalyticsReportInstances(
    const std::string& reportId, const OptionalText& granularity, const OptionalText& processingDate,
    std::stop_token stop) const {
    url::QueryItems query{{"limit", "200"}};
    // Here and for the date below, a set value is sent even if it is empty, as with the category
    // above. Pass nullopt and not an empty string to leave a filter out; the build and review
    // listings treat the two alike.
    if (granularity)
        query.emplace_back("filter[granularity]", *granularity);
    if (processingDate)
        query.emplace_back("filter[processingDate]", *processingDate);
    return getList<AnalyticsReportInstanceAttributes>(
        "v1/analyticsReports/" + idSegment(reportId) + "/instances", query, stop);
}

std::vector<ASCResource<AnalyticsReportSegmentAttributes>> ASCClient::getAnalyticsReportSegments(
    const std::string& instanceId, std::stop_token stop) const {
    // End of the chain: the segments of one instance are the downloadable pieces of the report,
    // and a report can be split over several, so callers need all of them to have the whole data.
    return getList<AnalyticsReportSegmentAttributes>(
        "v1/analyticsReportInstances/" + idSegment(instanceId) + "/segments", {{"limit", "200"}}, stop);
}

}  // namespace vantrel
