// Checks the records and bodies against Apple's OpenAPI document of the App Store Connect API: every
// JSON member we read or write exists on that resource in Apple's schema, every state constant is one
// of the schema's enumeration values, and every encoded body (type, attributes, relationships and
// their enumerated values) fits the request schema. Members we read that Apple's schema does not
// define are listed as known differences; the check fails when a new one appears or a listed one
// disappears, so the list stays true.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Records/ASCPlatform.hpp"
#include "Core/Records/AnalyticsRecords.hpp"
#include "Core/Records/AppRecords.hpp"
#include "Core/Records/BuildRecords.hpp"
#include "Core/Records/CreateBodies.hpp"
#include "Core/Records/PatchBodies.hpp"
#include "Core/Records/ReviewRecords.hpp"

namespace vantrel {
namespace {

// Holds the schema document, which is parsed once and shared by the tests of the suite, together
// with the helpers that move through it. The helpers dereference the shared pointer without
// checking it, so they may be called from a test body, after SetUp has confirmed that the document
// is loaded.
class OpenAPISchemaTest : public ::testing::Test {
protected:
    // GoogleTest runs this once, before the first test of the suite. Each early return leaves
    // document_ null, and SetUp turns that into a skip, so a machine without the schema file does
    // not report failures.
    static void SetUpTestSuite() {
        const char* source = std::getenv("VANTREL_SOURCE_DIR");
        // Must come before the path is built, since constructing a path from a null pointer is
        // undefined behaviour.
        if (!source)
            return;
        // The reference folder is a sibling of the source folder: with the variable set to
        // /work/app, the path is /work/app/../shared/reference/ followed by the file name.
        const auto path = std::filesystem::path(source) / ".." / "shared" / "reference" /
                          "app-store-connect-openapi-3.7.0.json";
        const auto text = files::readFileIfExists(path);
        if (!text)
            return;
        // The fixture owns this allocation; TearDownTestSuite frees it after the last test of the
        // suite.
        document_ = new JSON(parseJSON(*text));
    }
    // Deleting a null pointer does nothing, so this also works when no document was loaded.
    // Resetting the pointer matters when the suite runs again in the same process, as with
    // --gtest_repeat: if the next load returns early, SetUp then sees null and not a freed
    // document.
    static void TearDownTestSuite() {
        delete document_;
        document_ = nullptr;
    }
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so the tests need no
        // check of their own.
        if (!document_) {
            GTEST_SKIP() << "Apple's OpenAPI document is not at $VANTREL_SOURCE_DIR/../shared/reference/"
                            "app-store-connect-openapi-3.7.0.json; the schema check is skipped";
        }
    }

    // at() throws if a level is missing, so a document without components or schemas stops the
    // test with an exception rather than looking like an empty schema list.
    static const JSON& schemas() { return document_->at("components").at("schemas"); }

    // Follows "$ref" links to the schema they name.
    static const JSON& resolve(const JSON& node) {
        // A pointer and not a reference, because the loop moves it from one schema to the next and
        // a reference cannot be rebound.
        const JSON* current = &node;
        // Repeats until the node has no reference left, so a schema that merely points to another
        // one is followed as well. A node without "$ref" is returned unchanged, which makes it
        // harmless to resolve a node twice.
        while (current->is_object() && current->contains("$ref")) {
            const auto ref = current->at("$ref").get<std::string>();
            // Keeps the text after the last slash: "#/components/schemas/Platform" becomes
            // "Platform", which is looked up among the named schemas. An unknown name makes at()
            // throw.
            current = &schemas().at(ref.substr(ref.rfind('/') + 1));
        }
        return *current;
    }

    // The schema reached from a named schema through nested "properties"; null when a step is missing.
    static const JSON* at(const std::string& schema, const std::vector<std::string>& path) {
        // Returns null rather than throwing, so the caller can say which record or constant asked
        // for the schema.
        if (!schemas().contains(schema))
            return nullptr;
        const JSON* node = &resolve(schemas().at(schema));
        for (const auto& step : path) {
            // Checks for "properties" first, because a schema that is not an object has none and
            // at() would throw on it.
            if (!node->contains("properties") || !node->at("properties").contains(step))
                return nullptr;
            // Each step is resolved before the next one is taken. For "AppInfo" with
            // {"attributes", "appStoreState"} the walk goes to the attributes object, then to the
            // state property, and follows a reference at either place; the caller therefore gets
            // the real schema and not a link to it.
            node = &resolve(node->at("properties").at(step));
        }
        // With an empty path the loop does nothing and this is the named schema itself.
        return node;
    }

    // A node without an enumeration gives an empty set, so callers that need one have to tell "no
    // enumeration" from "value not allowed". The node must already be resolved, since a reference
    // has no "enum" member of its own.
    static std::set<std::string> enumValues(const JSON& node) {
        std::set<std::string> values;
        if (node.contains("enum")) {
            for (const auto& value : node.at("enum"))
                values.insert(value.get<std::string>());
        }
        return values;
    }

    // Walks an encoded body beside its request schema and collects every key the schema lacks, every
    // string outside an enumeration and every required member left out.
    static void walk(const JSON& ours, const JSON& schemaNode, const std::string& path,
                     std::vector<std::string>& problems) {
        // Resolved on entry, so callers and the recursive calls can pass property nodes as they
        // stand in the document.
        const JSON& schema = resolve(schemaNode);
        // The branch follows the type of our value, not the type the schema declares. Numbers,
        // booleans and nulls match none of the branches, so for them just the key has been
        // checked, by the level above.
        if (ours.is_object()) {
            // A named local, so that the reference below stays valid whichever side of the
            // conditional it binds to. A schema without properties then behaves like one with
            // none, and each of our keys is reported.
            const JSON empty = JSON::object();
            const JSON& properties = schema.contains("properties") ? schema.at("properties") : empty;
            for (const auto& [key, value] : ours.items()) {
                if (!properties.contains(key)) {
                    // There is no schema node to compare the value with, so the walk notes the key
                    // and goes on to the next one instead of descending.
                    problems.push_back(path + "." + key + " is not in Apple's schema");
                    continue;
                }
                // The path grows with each level, so a problem deep inside reads like
                // $.data.attributes.platform.
                walk(value, properties.at(key), path + "." + key, problems);
            }
            // Looks at objects our body contains. If an optional object is left out as a whole,
            // the members required inside it are not asked for.
            if (schema.contains("required")) {
                for (const auto& required : schema.at("required")) {
                    if (!ours.contains(required.get<std::string>())) {
                        problems.push_back(path + "." + required.get<std::string>() +
                                           " is required by Apple");
                    }
                }
            }
        } else if (ours.is_array()) {
            for (std::size_t i = 0; i < ours.size(); ++i) {
                // The elements share one schema, "items", and the index goes into the path, as in
                // $.data[0].type. An empty array does not enter the loop, so its schema needs no
                // "items".
                walk(ours[i], schema.at("items"), path + "[" + std::to_string(i) + "]", problems);
            }
        } else if (ours.is_string() && schema.contains("enum")) {
            // This also covers the resource type where the schema lists it as an enumeration.
            // Strings without one, such as names and URLs, do not reach this check.
            if (!enumValues(schema).contains(ours.get<std::string>())) {
                problems.push_back(path + " = \"" + ours.get<std::string>() +
                                   "\" is not one of Apple's values");
            }
        }
    }

    // Null means that no document is loaded. Being inline, the static member is defined here and
    // needs no definition outside the class.
    static inline JSON* document_ = nullptr;
};

// Our answer record -> Apple's schema, the path to the object holding the members, and the JSON
// members the record reads with the JSON type it reads them as ("name:integer"; no suffix: a string;
// ":any" is not compared).
struct RecordMapping {
    // Appears in failure messages and forms the first half of the "record.member" keys in
    // knownAbsentMembers, so renaming it means renaming those entries too.
    const char* record;
    // The name as it stands under components.schemas, which can differ from the record's, as with
    // "InAppPurchaseV2".
    const char* schema;
    // The property steps from that schema to the object whose members are compared. Empty means
    // the schema itself; {"attributes"} is the usual case for a resource.
    std::vector<std::string> path;
    std::vector<std::string> members;
};

// The table is built on the first call and the same one is returned afterwards. Its entries are
// plain strings that nothing ties to the C++ records, so a member added to a record is checked
// once it has been added here as well.
const std::vector<RecordMapping>& recordMappings() {
    static const std::vector<RecordMapping> mappings{
        {"ASCResource", "App", {}, {"id", "type", "attributes:object"}},
        {"ASCResponse", "AppsResponse", {}, {"data:any", "links:object", "meta:object"}},
        {"ASCResponseWithIncluded",
         "BuildsResponse",
         {},
         {"data:any", "included:array", "links:object", "meta:object"}},
        {"ASCLinks", "PagedDocumentLinks", {}, {"self", "next", "first"}},
        {"ASCMeta", "PagingInformation", {}, {"paging:object"}},
        {"ASCPaging", "PagingInformation", {"paging"}, {"total:integer", "limit:integer"}},
        {"ASCAppAttributes",
         "App",
         {"attributes"},
         {"bundleId", "name", "primaryLocale", "sku", "isOrEverWasMadeForKids:boolean"}},
        {"AppInfoAttributes", "AppInfo", {"attributes"}, {"appStoreState", "appStoreAgeRating"}},
        {"AppInfoLocalizationAttributes",
         "AppInfoLocalization",
         {"attributes"},
         {"locale", "name", "subtitle", "privacyPolicyUrl", "privacyChoicesUrl", "privacyPolicyText"}},
        {"AppStoreVersionAttributes",
         "AppStoreVersion",
         {"attributes"},
         {"platform", "versionString", "appStoreState", "releaseType", "createdDate"}},
        {"AppStoreVersionLocalizationAttributes",
         "AppStoreVersionLocalization",
         {"attributes"},
         {"locale", "description", "keywords", "promotionalText", "whatsNew", "supportUrl", "marketingUrl"}},
        {"AppStoreVersionPhasedReleaseAttributes",
         "AppStoreVersionPhasedRelease",
         {"attributes"},
         {"phasedReleaseState", "startDate", "totalPauseDuration:integer", "currentDayNumber:integer"}},
        {"AppScreenshotSetAttributes", "AppScreenshotSet", {"attributes"}, {"screenshotDisplayType"}},
        {"AppScreenshotAttributes",
         "AppScreenshot",
         {"attributes"},
         {"fileSize:integer", "fileName", "sourceFileChecksum", "imageAsset:object",
          "assetDeliveryState:object", "uploaded:boolean", "uploadOperations:array"}},
        {"ASCUploadOperation",
         "UploadOperation",
         {},
         {"method", "url", "length:integer", "offset:integer", "requestHeaders:array"}},
        {"ASCUploadHeader", "HttpHeader", {}, {"name", "value"}},
        {"ASCImageAsset", "ImageAsset", {}, {"templateUrl", "width:integer", "height:integer"}},
        {"ASCAssetDeliveryState", "AppMediaAssetState", {}, {"state"}},
        {"BuildAttributes",
         "Build",
         {"attributes"},
         {"processingState", "version", "uploadedDate", "expired:boolean",
          "usesNonExemptEncryption:boolean"}},
        {"PreReleaseVersionAttributes", "PrereleaseVersion", {"attributes"}, {"version", "platform"}},
        {"BuildBetaDetailAttributes",
         "BuildBetaDetail",
         {"attributes"},
         {"internalBuildState", "externalBuildState", "autoNotifyEnabled:boolean"}},
        {"BetaGroupAttributes",
         "BetaGroup",
         {"attributes"},
         {"name", "isInternalGroup:boolean", "publicLinkEnabled:boolean", "publicLinkLimit:integer",
          "publicLinkLimitEnabled:boolean", "createdDate", "hasAccessToAllBuilds:boolean"}},
        {"BetaBuildLocalizationAttributes", "BetaBuildLocalization", {"attributes"}, {"locale", "whatsNew"}},
        {"BetaAppReviewSubmissionAttributes", "BetaAppReviewSubmission", {"attributes"}, {"betaReviewState"}},
        {"AppStoreReviewDetailAttributes",
         "AppStoreReviewDetail",
         {"attributes"},
         {"contactFirstName", "contactLastName", "contactPhone", "contactEmail", "demoAccountName",
          "demoAccountPassword", "demoAccountRequired:boolean", "notes"}},
        {"ReviewSubmissionAttributes",
         "ReviewSubmission",
         {"attributes"},
         {"platform", "submitted:boolean", "submittedDate", "state"}},
        {"ReviewSubmissionItemAttributes",
         "ReviewSubmissionItem",
         {"attributes"},
         {"state", "removed:boolean", "resolved:boolean"}},
        {"CustomerReviewAttributes",
         "CustomerReview",
         {"attributes"},
         {"rating:integer", "title", "body", "reviewerNickname", "createdDate", "territory"}},
        {"CustomerReviewResponseAttributes",
         "CustomerReviewResponseV1",
         {"attributes"},
         {"responseBody", "lastModifiedDate", "state"}},
        {"AnalyticsReportRequestAttributes",
         "AnalyticsReportRequest",
         {"attributes"},
         {"accessType", "stoppedDueToInactivity:boolean"}},
        {"AnalyticsReportAttributes", "AnalyticsReport", {"attributes"}, {"name", "category"}},
        {"AnalyticsReportInstanceAttributes",
         "AnalyticsReportInstance",
         {"attributes"},
         {"granularity", "processingDate"}},
        {"AnalyticsReportSegmentAttributes",
         "AnalyticsReportSegment",
         {"attributes"},
         {"url", "checksum", "sizeInBytes:integer"}},
        // The in-app purchases come from "v1/apps/{id}/inAppPurchasesV2".
        {"InAppPurchaseAttributes",
         "InAppPurchaseV2",
         {"attributes"},
         {"referenceName", "productId", "inAppPurchaseType", "state"}},
        {"AppEventAttributes",
         "AppEvent",
         {"attributes"},
         {"referenceName", "badge", "deepLinkUrl", "priority", "eventState", "primaryLocale",
          "purchaseRequirement", "eventStart", "eventEnd", "publishStart", "publishEnd"}},
    };
    return mappings;
}

// Members our records read that Apple's schema does not define on that resource. They decode as
// absent against the real service; the records keep them as the system defines them.
const std::set<std::string>& knownAbsentMembers() {
    // The keys must be spelled just as the test below joins them, record name, dot, member name
    // without its type suffix. An entry that matches nothing fails the second loop of that test.
    static const std::set<std::string> members{
        "AppScreenshotAttributes.uploaded",         // only in AppScreenshotUpdateRequest
        "ReviewSubmissionAttributes.submitted",     // only in ReviewSubmissionUpdateRequest
        "ReviewSubmissionItemAttributes.removed",   // only in ReviewSubmissionItemUpdateRequest
        "ReviewSubmissionItemAttributes.resolved",  // only in ReviewSubmissionItemUpdateRequest
        "InAppPurchaseAttributes.referenceName",    // InAppPurchaseV2 calls it "name"
        "AppEventAttributes.deepLinkUrl",           // Apple: "deepLink"
        "AppEventAttributes.eventStart",            // Apple: inside "territorySchedules"
        "AppEventAttributes.eventEnd",
        "AppEventAttributes.publishStart",
        "AppEventAttributes.publishEnd",
    };
    return members;
}

// Gathers the members the schema lacks over the whole table first, then compares that set with the
// known list in both directions.
TEST_F(OpenAPISchemaTest, EveryRecordMemberExistsOnItsResourceWithItsType) {
    std::set<std::string> absent;
    for (const auto& mapping : recordMappings()) {
        const JSON* object = at(mapping.schema, mapping.path);
        // The pointer is dereferenced right below, so a wrong schema name or path has to end the
        // test here.
        ASSERT_NE(object, nullptr) << mapping.record << ": no schema " << mapping.schema;
        for (const auto& entry : mapping.members) {
            // Splits "fileSize:integer" into "fileSize" and "integer". Without a colon find
            // returns npos, substr(0, npos) is the whole entry, and the type falls back to
            // "string".
            const auto colon = entry.find(':');
            const auto member = entry.substr(0, colon);
            const auto type = colon == std::string::npos ? std::string("string") : entry.substr(colon + 1);
            if (!object->contains("properties") || !object->at("properties").contains(member)) {
                // An absent member has no type to compare, so it is noted and the loop moves on;
                // whether that is an error is decided after the loop.
                absent.insert(std::string(mapping.record) + "." + member);
                continue;
            }
            // Resolved before its type is read, because a property may be a reference to a shared
            // schema and would then show no type of its own.
            const JSON& property = resolve(object->at("properties").at(member));
            if (type != "any") {
                // A schema that states no type counts as an object. Marking a member ":any" avoids
                // the comparison, as for "data", which is a list in some responses and a single
                // resource in others.
                EXPECT_EQ(property.value("type", "object"), type) << mapping.record << "." << member;
            }
        }
    }
    // First direction: a missing member that is not on the list is a new difference.
    for (const auto& member : absent) {
        EXPECT_TRUE(knownAbsentMembers().contains(member)) << member << " is not in Apple's schema";
    }
    // Second direction: a listed member that was found in the schema, or that the table no longer
    // mentions, fails too.
    for (const auto& member : knownAbsentMembers()) {
        EXPECT_TRUE(absent.contains(member)) << member << " is in Apple's schema now; drop it from the list";
    }
}

// One group of constants with the place in the schema where its enumeration is found; schema and
// path work as in RecordMapping.
struct StateConstants {
    const char* name;
    std::vector<std::string> values;
    const char* schema;
    std::vector<std::string> path;
};

std::vector<std::string> platformValues() {
    std::vector<std::string> values;
    // Goes through the list of all cases, so a platform added to that list is checked without a
    // change here.
    for (const auto platform : ASCPlatformAllCases)
        values.emplace_back(rawValue(platform));
    return values;
}

std::vector<std::string> processingValues() {
    std::vector<std::string> values;
    // The states are written out one by one, so a state added to the enumeration has to be added
    // here to be checked.
    for (const auto state : {BuildProcessingState::processing, BuildProcessingState::failed,
                             BuildProcessingState::invalid, BuildProcessingState::valid}) {
        values.emplace_back(rawValue(state));
    }
    return values;
}

template <std::size_t N>
std::vector<std::string> strings(const std::array<std::string_view, N>& list) {
    // The array's iterators do not convert to std::string, so the braces select the vector's range
    // constructor, which builds one string from each view. The size N is deduced, so state lists
    // of different lengths can be passed.
    return {list.begin(), list.end()};
}

// Checks one direction: our values must be among Apple's. Values that Apple lists and we have no
// constant for are not reported.
TEST_F(OpenAPISchemaTest, EveryStateConstantIsOneOfApplesValues) {
    namespace RS = ReviewSubmissionState;
    const std::vector<StateConstants> constants{
        {"ASCPlatform", platformValues(), "Platform", {}},
        {"AppStoreVersionState.editable",
         strings(AppStoreVersionState::editable),
         "AppStoreVersion",
         {"attributes", "appStoreState"}},
        {"AppInfoState.editable",
         strings(AppInfoState::editable),
         "AppInfo",
         {"attributes", "appStoreState"}},
        {"BuildProcessingState", processingValues(), "Build", {"attributes", "processingState"}},
        {"BetaReviewState",
         {std::string(BetaReviewState::waitingForReview), std::string(BetaReviewState::inReview),
          std::string(BetaReviewState::approved), std::string(BetaReviewState::rejected)},
         "BetaAppReviewSubmission",
         {"attributes", "betaReviewState"}},
        {"ReviewSubmissionState",
         {std::string(RS::editable), std::string(RS::waitingForReview), std::string(RS::inReview),
          std::string(RS::unresolvedIssues), std::string(RS::canceling), std::string(RS::complete),
          std::string(RS::completing)},
         "ReviewSubmission",
         {"attributes", "state"}},
        {"AnalyticsReportCategory",
         {std::string(AnalyticsReportCategory::appStoreEngagement),
          std::string(AnalyticsReportCategory::appUsage), std::string(AnalyticsReportCategory::commerce),
          std::string(AnalyticsReportCategory::frameworkUsage),
          std::string(AnalyticsReportCategory::performance)},
         "AnalyticsReport",
         {"attributes", "category"}},
        {"AnalyticsReportGranularity",
         {std::string(AnalyticsReportGranularity::daily), std::string(AnalyticsReportGranularity::weekly),
          std::string(AnalyticsReportGranularity::monthly)},
         "AnalyticsReportInstance",
         {"attributes", "granularity"}},
        {"AnalyticsReportAccessType",
         {std::string(AnalyticsReportAccessType::ongoing),
          std::string(AnalyticsReportAccessType::oneTimeSnapshot)},
         "AnalyticsReportRequest",
         {"attributes", "accessType"}},
    };
    for (const auto& constant : constants) {
        const JSON* node = at(constant.schema, constant.path);
        ASSERT_NE(node, nullptr) << constant.name;
        const auto allowed = enumValues(*node);
        // Without this, a path that leads to a property with no enumeration would report each
        // value as wrong, which would hide the real cause.
        ASSERT_FALSE(allowed.empty()) << constant.name << ": Apple's schema has no enumeration there";
        for (const auto& value : constant.values) {
            EXPECT_TRUE(allowed.contains(value))
                << constant.name << ": \"" << value << "\" is not one of Apple's values";
        }
    }
}

// The unnamed namespace keeps this helper local to its translation unit, so an identical one in
// another test does not clash with it at link time.
ASCRelationshipBox box(std::string type, std::string id) {
    return {{std::move(type), std::move(id)}};
}

// Every body the system sends, with every field filled, beside the request schema Apple defines for it.
struct BodyMapping {
    // A label for failure messages; it takes no part in the comparison.
    const char* body;
    const char* schema;
    // Encoded when the table is built, so the walk sees the same JSON that toJSON produces for a
    // request.
    JSON encoded;
};

// Some request schemas appear more than once because different bodies go to the same kind of
// resource: the name and privacy patches both have to fit AppInfoLocalizationUpdateRequest, and
// submitting and cancelling both have to fit ReviewSubmissionUpdateRequest. Optional fields are
// given values because one left out would not be encoded, and the walk could not check its key.
// The braces are positional, so reordering a record's fields shifts the values here.
std::vector<BodyMapping> bodyMappings() {
    return {
        {"create appStoreVersionLocalizations", "AppStoreVersionLocalizationCreateRequest",
         toJSON(ASCCreateEnvelope<VersionLocalizationCreateAttributes>{
             {"appStoreVersionLocalizations",
              {"en-US", "D", "K", "P", "W", "https://e/s", "https://e/m"},
              {.appStoreVersion = box("appStoreVersions", "v")}}})},
        {"create appScreenshotSets", "AppScreenshotSetCreateRequest",
         toJSON(ASCCreateEnvelope<AppScreenshotSetCreateAttributes>{
             {"appScreenshotSets",
              {"APP_IPHONE_67"},
              {.appStoreVersionLocalization = box("appStoreVersionLocalizations", "l")}}})},
        {"create appScreenshots", "AppScreenshotCreateRequest",
         toJSON(ASCCreateEnvelope<AppScreenshotCreateAttributes>{
             {"appScreenshots", {10, "a.png"}, {.appScreenshotSet = box("appScreenshotSets", "s")}}})},
        {"create reviewSubmissions", "ReviewSubmissionCreateRequest",
         toJSON(ASCCreateEnvelope<ReviewSubmissionCreateAttributes>{
             {"reviewSubmissions", {"IOS"}, {.app = box("apps", "a")}}})},
        {"create appStoreVersions", "AppStoreVersionCreateRequest",
         toJSON(ASCCreateEnvelope<AppStoreVersionCreateAttributes>{
             {"appStoreVersions", {"MAC_OS", "2.0", "MANUAL"}, {.app = box("apps", "a")}}})},
        {"create customerReviewResponses", "CustomerReviewResponseV1CreateRequest",
         toJSON(ASCCreateEnvelope<CustomerReviewResponseCreateAttributes>{
             {"customerReviewResponses", {"Thanks"}, {.review = box("customerReviews", "r")}}})},
        {"create appStoreVersionPhasedReleases", "AppStoreVersionPhasedReleaseCreateRequest",
         toJSON(ASCCreateEnvelope<PhasedReleaseCreateAttributes>{
             {"appStoreVersionPhasedReleases",
              {"INACTIVE"},
              {.appStoreVersion = box("appStoreVersions", "v")}}})},
        {"create analyticsReportRequests", "AnalyticsReportRequestCreateRequest",
         toJSON(ASCCreateEnvelope<AnalyticsReportRequestCreateAttributes>{
             {"analyticsReportRequests", {"ONGOING"}, {.app = box("apps", "a")}}})},
        {"create appInfoLocalizations", "AppInfoLocalizationCreateRequest",
         toJSON(ASCCreateEnvelope<AppInfoLocalizationCreateAttributes>{
             {"appInfoLocalizations",
              {"en-US", "N", "S", "https://e/p", "https://e/c", "T"},
              {.appInfo = box("appInfos", "i")}}})},
        {"create reviewSubmissionItems", "ReviewSubmissionItemCreateRequest",
         toJSON(ASCRelationshipOnlyCreateEnvelope{{"reviewSubmissionItems",
                                                   {.appStoreVersion = box("appStoreVersions", "v"),
                                                    .reviewSubmission = box("reviewSubmissions", "s")}}})},
        {"create appStoreVersionReleaseRequests", "AppStoreVersionReleaseRequestCreateRequest",
         toJSON(ASCRelationshipOnlyCreateEnvelope{
             {"appStoreVersionReleaseRequests", {.appStoreVersion = box("appStoreVersions", "v")}}})},
        {"create betaBuildLocalizations", "BetaBuildLocalizationCreateRequest",
         toJSON(BetaBuildLocalizationCreateEnvelope{
             {"betaBuildLocalizations", {"en-US", "W"}, {box("builds", "b")}}})},
        {"create betaAppReviewSubmissions", "BetaAppReviewSubmissionCreateRequest",
         toJSON(BetaAppReviewSubmissionCreateEnvelope{{"betaAppReviewSubmissions", {box("builds", "b")}}})},
        {"add builds to a beta group", "BetaGroupBuildsLinkagesRequest",
         toJSON(BetaGroupAddBuildsEnvelope{{{"builds", "b"}}})},
        {"patch appStoreVersionLocalizations", "AppStoreVersionLocalizationUpdateRequest",
         toJSON(ASCPatchEnvelope<VersionLocalizationPatchAttributes>{
             {"appStoreVersionLocalizations", "l", {"D", "K", "P", "W", "https://e/s", "https://e/m"}}})},
        {"patch appInfoLocalizations name", "AppInfoLocalizationUpdateRequest",
         toJSON(ASCPatchEnvelope<AppInfoLocalizationPatchAttributes>{
             {"appInfoLocalizations", "l", {"N", "S"}}})},
        {"patch appInfoLocalizations privacy", "AppInfoLocalizationUpdateRequest",
         toJSON(ASCPatchEnvelope<AppInfoLocalizationPrivacyPatchAttributes>{
             {"appInfoLocalizations", "l", {"https://e/p", "https://e/c", "T"}}})},
        {"patch betaBuildLocalizations", "BetaBuildLocalizationUpdateRequest",
         toJSON(
             ASCPatchEnvelope<BetaBuildLocalizationPatchAttributes>{{"betaBuildLocalizations", "b", {"W"}}})},
        {"patch appStoreVersions", "AppStoreVersionUpdateRequest",
         toJSON(ASCPatchEnvelope<AppStoreVersionPatchAttributes>{
             {"appStoreVersions", "v", {"SCHEDULED", "2024-05-01T08:00:00Z"}}})},
        {"patch appScreenshots", "AppScreenshotUpdateRequest",
         toJSON(ASCPatchEnvelope<AppScreenshotPatchAttributes>{{"appScreenshots", "s", {true, "md5"}}})},
        {"patch appStoreVersionPhasedReleases", "AppStoreVersionPhasedReleaseUpdateRequest",
         toJSON(ASCPatchEnvelope<PhasedReleasePatchAttributes>{
             {"appStoreVersionPhasedReleases", "p", {"PAUSED"}}})},
        {"patch reviewSubmissions", "ReviewSubmissionUpdateRequest",
         toJSON(ASCPatchEnvelope<ReviewSubmissionPatchAttributes>{{"reviewSubmissions", "r", {true}}})},
        {"cancel reviewSubmissions", "ReviewSubmissionUpdateRequest",
         toJSON(ASCPatchEnvelope<ReviewSubmissionCancelAttributes>{{"reviewSubmissions", "r", {}}})},
        {"patch reviewSubmissionItems", "ReviewSubmissionItemUpdateRequest",
         toJSON(ASCPatchEnvelope<ReviewSubmissionItemPatchAttributes>{{"reviewSubmissionItems", "i", {}}})},
        {"patch builds", "BuildUpdateRequest",
         toJSON(ASCPatchEnvelope<BuildPatchAttributes>{{"builds", "b", {false}}})},
        {"patch appInfos categories", "AppInfoUpdateRequest",
         toJSON(AppInfoCategoryPatchEnvelope{
             {"appInfos", "i", {box("appCategories", "GAMES"), box("appCategories", "GAMES_PUZZLE")}}})},
    };
}

TEST_F(OpenAPISchemaTest, EveryBodyFitsItsRequestSchema) {
    for (const auto& mapping : bodyMappings()) {
        // Checked first so that a missing schema is reported with the body's name; at() in the
        // walk call would throw without it.
        ASSERT_TRUE(schemas().contains(mapping.schema)) << mapping.body << ": no schema " << mapping.schema;
        // A fresh list for each body, so its problems are not reported again under the next one.
        std::vector<std::string> problems;
        walk(mapping.encoded, schemas().at(mapping.schema), "$", problems);
        // ADD_FAILURE records a problem without leaving the test, so a single run shows the
        // problems of each body together. The label and the path combine into messages such as
        // "create appScreenshots: $.data.attributes.fileName is required by Apple".
        for (const auto& problem : problems)
            ADD_FAILURE() << mapping.body << ": " << problem;
    }
}

}  // namespace
}  // namespace vantrel
