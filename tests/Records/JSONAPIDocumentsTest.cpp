/*
 * Checks how whole JSON:API documents turn into typed records, and which member is named when they
 * do not. Texts go through decode, which throws on a bad member, or through failingPath, which
 * turns that exception into the member's path. The three aliases cover a list, a single resource
 * and a list with included resources of one chosen type. The tests share no state, so each can be
 * read and run alone.
 */
#include "Core/Records/JSONAPIDocuments.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "Core/Records/AppRecords.hpp"
#include "tests/Records/Decode.hpp"

namespace vantrel {
namespace {

using testing::decode;
using testing::failingPath;

using AppList = ASCResponse<std::vector<ASCResource<ASCAppAttributes>>>;
using OneVersion = ASCResponse<ASCResource<AppStoreVersionAttributes>>;
using VersionsWithLocalizations = ASCResponseWithIncluded<std::vector<ASCResource<AppStoreVersionAttributes>>,
                                                          ASCResource<AppStoreVersionLocalizationAttributes>,
                                                          "appStoreVersionLocalizations">;

// The text carries members that the records do not have, such as "extra", "relationships" and
// "jsonapi"; they must not make decoding fail.
TEST(JSONAPIDocuments, DecodesAFullListDocumentAndIgnoresWhatNoFieldNames) {
    const auto document = decode<AppList>(R"({
        "data": [{"id": "1", "type": "apps", "attributes": {"name": "Pond", "extra": 1},
                  "relationships": {"builds": {"links": {"related": "x"}}}, "links": {"self": "y"}}],
        "links": {"self": "https://a/v1/apps", "next": "https://a/v1/apps?cursor=2", "first": "https://a/f"},
        "meta": {"paging": {"total": 12, "limit": 1}},
        "jsonapi": {"version": "1.0"}
    })");
    // An assertion and not an expectation, because the lines below index data[0] and would read
    // past the end of an empty list.
    ASSERT_EQ(document.data.size(), 1u);
    EXPECT_EQ(document.data[0].id, "1");
    EXPECT_EQ(document.data[0].type, "apps");
    EXPECT_EQ(document.data[0].attributes.name, "Pond");
    ASSERT_TRUE(document.links);
    EXPECT_EQ(document.links->self, "https://a/v1/apps");
    EXPECT_EQ(document.links->next, "https://a/v1/apps?cursor=2");
    EXPECT_EQ(document.links->first, "https://a/f");
    // Both levels are optional, so both are tested before the paging values are read through them.
    ASSERT_TRUE(document.meta && document.meta->paging);
    EXPECT_EQ(document.meta->paging->total, 12);
    EXPECT_EQ(document.meta->paging->limit, 1);
}

// Absence is tracked separately at each level, so a present but empty object is not the same as a
// missing one.
TEST(JSONAPIDocuments, EmptyDataMissingOrNullLinksAndMetaAreAbsent) {
    const auto empty = decode<AppList>(R"({"data": []})");
    EXPECT_TRUE(empty.data.empty());
    EXPECT_FALSE(empty.links);
    EXPECT_FALSE(empty.meta);

    const auto nulls = decode<AppList>(R"({"data": [], "links": null, "meta": null})");
    EXPECT_FALSE(nulls.links);
    EXPECT_FALSE(nulls.meta);

    // An empty object yields a present meta whose paging is absent; code that reads paging
    // therefore has to check both levels.
    const auto emptyMeta = decode<AppList>(R"({"data": [], "meta": {}})");
    ASSERT_TRUE(emptyMeta.meta);
    EXPECT_FALSE(emptyMeta.meta->paging);

    // One level further down the same holds: {} gives a present paging without total or limit, and
    // a present links without self.
    const auto emptyPaging = decode<AppList>(R"({"data": [], "meta": {"paging": {}}, "links": {}})");
    ASSERT_TRUE(emptyPaging.meta && emptyPaging.meta->paging);
    EXPECT_FALSE(emptyPaging.meta->paging->total);
    EXPECT_FALSE(emptyPaging.meta->paging->limit);
    ASSERT_TRUE(emptyPaging.links);
    EXPECT_FALSE(emptyPaging.links->self);
}

// The same response template takes a single object under "data" when its type argument is a
// resource and not a vector.
TEST(JSONAPIDocuments, SingleResourceDocument) {
    const auto document = decode<OneVersion>(
        R"({"data": {"id": "v1", "type": "appStoreVersions", "attributes": {"platform": "MAC_OS"}}})");
    EXPECT_EQ(document.data.id, "v1");
    EXPECT_EQ(document.data.attributes.platform, "MAC_OS");
}

// Making the payload optional is what lets "data" be missing; with the plain list type the same
// text fails at $.data.
TEST(JSONAPIDocuments, OptionalDataReadsMissingOrNullAsAbsent) {
    using MaybeVersion = ASCResponse<std::optional<ASCResource<AppStoreVersionAttributes>>>;
    EXPECT_FALSE(decode<MaybeVersion>(R"({"data": null})").data);
    EXPECT_FALSE(decode<MaybeVersion>(R"({"links": {}})").data);
    EXPECT_TRUE(decode<MaybeVersion>(R"({"data": {"id": "v", "type": "t", "attributes": {}}})").data);
    // Optional covers absence alone. An object that is there but incomplete is still an error, and
    // is not read as absent.
    EXPECT_EQ(failingPath<MaybeVersion>(R"({"data": {"id": "v", "type": "t"}})"), "$.data.attributes");
}

// One text that must fail to decode as AppList, with the path expected in the error.
struct BrokenDocument {
    const char* name;
    const char* json;
    const char* path;  // the member the failure names
};

class BrokenDocumentTest : public ::testing::TestWithParam<BrokenDocument> {};

TEST_P(BrokenDocumentTest, FailsTheWholeDocumentNamingTheMember) {
    // If the text decodes after all, failingPath returns an empty optional, which equals no path,
    // so the case fails.
    EXPECT_EQ(failingPath<AppList>(GetParam().json), GetParam().path);
}

// Missing and null required members fail at the same path. List positions count from zero, so a
// fault in the second resource is named under $.data[1], and the valid first one does not rescue
// the document. Values are not converted: "12" is no number and 1.5 is not cut to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDocumentTest,
    ::testing::Values(
        BrokenDocument{"NoData", R"({"links": {}})", "$.data"},
        BrokenDocument{"NullData", R"({"data": null})", "$.data"},
        BrokenDocument{"DataNotAList", R"({"data": {}})", "$.data"},
        BrokenDocument{"NoAttributes", R"({"data": [{"id": "1", "type": "apps"}]})", "$.data[0].attributes"},
        BrokenDocument{"NullAttributes", R"({"data": [{"id": "1", "type": "apps", "attributes": null}]})",
                       "$.data[0].attributes"},
        BrokenDocument{"AttributesNotAnObject",
                       R"({"data": [{"id": "1", "type": "apps", "attributes": []}]})",
                       "$.data[0].attributes"},
        BrokenDocument{"NullId", R"({"data": [{"id": null, "type": "apps", "attributes": {}}]})",
                       "$.data[0].id"},
        BrokenDocument{"NumericId", R"({"data": [{"id": 7, "type": "apps", "attributes": {}}]})",
                       "$.data[0].id"},
        BrokenDocument{"NoType", R"({"data": [{"id": "1", "attributes": {}}]})", "$.data[0].type"},
        BrokenDocument{"SecondResourceBroken",
                       R"({"data": [{"id": "1", "type": "apps", "attributes": {}},
                                    {"id": "2", "type": "apps", "attributes": {"isOrEverWasMadeForKids": "false"}}]})",
                       "$.data[1].attributes.isOrEverWasMadeForKids"},
        BrokenDocument{"TotalAsText", R"({"data": [], "meta": {"paging": {"total": "12"}}})",
                       "$.meta.paging.total"},
        BrokenDocument{"LimitNotWhole", R"({"data": [], "meta": {"paging": {"limit": 1.5}}})",
                       "$.meta.paging.limit"},
        BrokenDocument{"NextAsNumber", R"({"data": [], "links": {"next": 2}})", "$.links.next"},
        BrokenDocument{"MetaAsText", R"({"data": [], "meta": "none"})", "$.meta"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JSONAPIDocuments, IncludedResourcesDecodeAsTheirOwnRecord) {
    const auto document = decode<VersionsWithLocalizations>(R"({
        "data": [{"id": "v", "type": "appStoreVersions", "attributes": {}}],
        "included": [{"id": "l", "type": "appStoreVersionLocalizations", "attributes": {"locale": "en-US"}}]
    })");
    ASSERT_TRUE(document.included);
    ASSERT_EQ(document.included->size(), 1u);
    EXPECT_EQ((*document.included)[0].attributes.locale, "en-US");

    // Without an "included" member, or with null, the optional stays empty, which differs from
    // holding an empty list.
    EXPECT_FALSE(decode<VersionsWithLocalizations>(R"({"data": []})").included);
    EXPECT_FALSE(decode<VersionsWithLocalizations>(R"({"data": [], "included": null})").included);
}

// The first entry has a numeric locale and the last has no attributes, so the type must be looked
// at before the attributes are decoded.
TEST(JSONAPIDocuments, IncludedResourcesOfAnotherTypeAreSkippedUnread) {
    // Neither would decode as a localization.
    const auto document = decode<VersionsWithLocalizations>(R"({
        "data": [{"id": "v", "type": "appStoreVersions", "attributes": {}}],
        "included": [{"id": "b", "type": "buildBundles", "attributes": {"locale": 7}},
                     {"id": "l", "type": "appStoreVersionLocalizations", "attributes": {"locale": "en-US"}},
                     {"id": "t", "type": "betaTesters"}]
    })");
    ASSERT_TRUE(document.included);
    ASSERT_EQ(document.included->size(), 1u);
    // The kept entry stood second in the text but comes first in the result, so positions in the
    // two lists do not correspond.
    EXPECT_EQ((*document.included)[0].id, "l");
    // The type decides whether an entry is skipped, so an entry without one is an error and not
    // something to pass over.
    EXPECT_EQ(failingPath<VersionsWithLocalizations>(R"({"data": [], "included": [{"id": "x"}]})"),
              "$.included[0].type");
    EXPECT_EQ(failingPath<VersionsWithLocalizations>(R"({"data": [], "included": ["l"]})"), "$.included[0]");
}

TEST(JSONAPIDocuments, AFailureInsideIncludedFailsTheWholeDocument) {
    EXPECT_EQ(failingPath<VersionsWithLocalizations>(R"({
        "data": [{"id": "v", "type": "appStoreVersions", "attributes": {}}],
        "included": [{"id": "l", "type": "appStoreVersionLocalizations", "attributes": {"locale": "en-US"}},
                     {"id": "m", "type": "appStoreVersionLocalizations", "attributes": {"locale": 9}}]
    })"),
              "$.included[1].attributes.locale");
    // The entry has the wanted type, so its missing attributes count; the "betaTesters" entry in
    // the test above lacked them too and was skipped.
    EXPECT_EQ(failingPath<VersionsWithLocalizations>(R"({
        "data": [], "included": [{"id": "l", "type": "appStoreVersionLocalizations"}]
    })"),
              "$.included[0].attributes");
    // An empty object is not accepted in place of an empty list.
    EXPECT_EQ(failingPath<VersionsWithLocalizations>(R"({"data": [], "included": {}})"), "$.included");
}

}  // namespace
}  // namespace vantrel
