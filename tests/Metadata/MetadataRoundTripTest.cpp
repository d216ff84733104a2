// Pull, local edit and push against the stand-in App Store Connect, through the real client.
#include <gtest/gtest.h>

#include "Core/Foundation/JSON.hpp"
#include "Core/Metadata/MetadataStore.hpp"
#include "Core/Metadata/PendingChange.hpp"
#include "tests/Metadata/MetadataTestSupport.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

const std::vector<FieldType> kAllFields(kAllFieldTypes.begin(), kAllFieldTypes.end());

JSON resource(const std::string& type, const std::string& id, JSON attributes) {
    return JSON{{"type", type}, {"id", id}, {"attributes", std::move(attributes)}};
}

TEST(MetadataRoundTripTest, PulledTextEditedLocallyIsPushedAndSettles) {
    testing::StandInASC asc;
    testing::TemporaryFolder temp;
    const auto context = testing::editableContext();
    const MetadataStore store(MetadataFolder(temp.path()).scoped(context));
    const auto client = asc.makeClient();

    asc.serveDocument("GET", "/v1/appStoreVersions/ver-1/appStoreVersionLocalizations",
                      JSON{{"data",
                            {resource("appStoreVersionLocalizations", "loc-en",
                                      {{"locale", "en-US"},
                                       {"description", "Take notes.\n"},
                                       {"keywords", "notes"},
                                       {"promotionalText", "New 🧑‍🚀"},
                                       {"whatsNew", "Fixes"},
                                       {"supportUrl", "https://example.com/help"}})}}});
    asc.serveDocument(
        "GET", "/v1/apps/123456/appInfos",
        JSON{{"data", {resource("appInfos", "info-1", {{"appStoreState", "PREPARE_FOR_SUBMISSION"}})}}});
    asc.serveDocument("GET", "/v1/appInfos/info-1/appInfoLocalizations",
                      JSON{{"data",
                            {resource("appInfoLocalizations", "il-en",
                                      {{"locale", "en-US"}, {"name", "Notes"}, {"subtitle", "Quick"}})}}});
    asc.serveDocument(
        "PATCH", "/v1/appStoreVersionLocalizations/loc-en",
        JSON{{"data", resource("appStoreVersionLocalizations", "loc-en", {{"locale", "en-US"}})}});

    const auto summary = store.pull(client, "123456", context);
    EXPECT_EQ(summary.locales, std::vector<std::string>{"en-US"});
    EXPECT_EQ(summary.writtenFields, 6);
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "ios" / "next" / "en-US" / "promotional_text.txt"));
    EXPECT_EQ(store.folder().read("en-US", FieldType::promotionalText), "New 🧑‍🚀");

    store.folder().write("Take better notes.\n", "en-US", FieldType::description);
    store.folder().write("", "en-US", FieldType::promotionalText);
    const auto changes = MetadataDiff::pendingChanges(store.folder(), std::nullopt, kAllFields);
    ASSERT_EQ(changes.size(), 2u);

    const auto before = asc.requests().size();
    const auto outcomes = store.push(client, "123456", changes, context, "en-US");
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].success && outcomes[1].success);

    const auto requests = asc.requests();
    ASSERT_EQ(requests.size(), before + 2);  // one listing, one update carrying both fields
    EXPECT_EQ(requests[before].method, "GET");
    const auto& patch = requests[before + 1];
    EXPECT_EQ(patch.method, "PATCH");
    const auto body = parseJSON(patch.body);
    EXPECT_EQ(body["data"]["type"], "appStoreVersionLocalizations");
    EXPECT_EQ(body["data"]["id"], "loc-en");
    EXPECT_EQ(body["data"]["attributes"],
              (JSON{{"description", "Take better notes.\n"}, {"promotionalText", ""}}));
    EXPECT_TRUE(asc.tokenFaults().empty());

    EXPECT_TRUE(MetadataDiff::pendingChanges(store.folder(), std::nullopt, kAllFields).empty());
}

}  // namespace
}  // namespace vantrel
