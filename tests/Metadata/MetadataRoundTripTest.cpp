// Pull, local edit and push against the stand-in App Store Connect, through the real client.
#include <gtest/gtest.h>

#include <fstream>

#include "Core/Foundation/JSON.hpp"
#include "Core/Metadata/MetadataSnapshot.hpp"
#include "Core/Metadata/MetadataStore.hpp"
#include "Core/Metadata/PendingChange.hpp"
#include "tests/Metadata/MetadataTestSupport.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

const std::vector<FieldType> kAllFields(kAllFieldTypes.begin(), kAllFieldTypes.end());

// Builds one resource object with type, id and attributes side by side. Listing replies put it in
// an inner pair of braces so that "data" is an array, while the PATCH replies pass it bare so that
// "data" is a single object.
JSON resource(const std::string& type, const std::string& id, JSON attributes) {
    return JSON{{"type", type}, {"id", id}, {"attributes", std::move(attributes)}};
}

// Covers one edited and one emptied field of the same localization, from pull to settled state.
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
    // The id in this reply, info-1, is the one in the path of the next listing, so the two must be
    // changed together.
    asc.serveDocument(
        "GET", "/v1/apps/123456/appInfos",
        JSON{{"data", {resource("appInfos", "info-1", {{"appStoreState", "PREPARE_FOR_SUBMISSION"}})}}});
    asc.serveDocument("GET", "/v1/appInfos/info-1/appInfoLocalizations",
                      JSON{{"data",
                            {resource("appInfoLocalizations", "il-en",
                                      {{"locale", "en-US"}, {"name", "Notes"}, {"subtitle", "Quick"}})}}});
    // The reply gives back only the locale and none of the pushed text, so the empty diff at the
    // end of the test cannot come from echoed attributes.
    asc.serveDocument(
        "PATCH", "/v1/appStoreVersionLocalizations/loc-en",
        JSON{{"data", resource("appStoreVersionLocalizations", "loc-en", {{"locale", "en-US"}})}});

    const auto summary = store.pull(client, "123456", context);
    EXPECT_EQ(summary.locales, std::vector<std::string>{"en-US"});
    EXPECT_EQ(summary.writtenFields, 6);
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "ios" / "next" / "en-US" / "promotional_text.txt"));
    EXPECT_EQ(store.folder().read("en-US", FieldType::promotionalText), "New 🧑‍🚀");

    store.folder().write("Take better notes.\n", "en-US", FieldType::description);
    // Emptying a field that had text counts as a change of its own: the push must send "" to clear
    // it remotely, not leave the key out.
    store.folder().write("", "en-US", FieldType::promotionalText);
    const auto changes = MetadataDiff::pendingChanges(store.folder(), std::nullopt, kAllFields);
    ASSERT_EQ(changes.size(), 2u);

    // The pull has already been recorded, so the push's requests are found by their offset from
    // this count.
    const auto before = asc.requests().size();
    const auto outcomes = store.push(client, "123456", changes, context, "en-US");
    // Outcomes are counted per change, not per request: two changes give two outcomes although a
    // single PATCH carries both.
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
    // The whole attributes object is compared, so sending an untouched field such as keywords
    // would fail here. The description keeps its final "\n" because it was written through the
    // folder, unlike raw bytes saved by an editor.
    EXPECT_EQ(body["data"]["attributes"],
              (JSON{{"description", "Take better notes.\n"}, {"promotionalText", ""}}));
    EXPECT_TRUE(asc.tokenFaults().empty());

    // No second pull happens in between, so the successful push itself must have made the local
    // text the new point of comparison.
    EXPECT_TRUE(MetadataDiff::pendingChanges(store.folder(), std::nullopt, kAllFields).empty());
}

// Every text editor ends a file with a line break on saving: one final "\n" or "\r\n" is not part of
// the text, so a 30-character name saved by an editor counts 30/30, shows no change after a pull and is
// pushed without it; line breaks inside a text, and a second final one, stay.
TEST(MetadataRoundTripTest, TheFinalLineBreakAnEditorAddsIsNoPartOfTheText) {
    testing::StandInASC asc;
    testing::TemporaryFolder temp;
    const auto context = testing::editableContext();
    const MetadataStore store(MetadataFolder(temp.path()).scoped(context));
    const auto& folder = store.folder();
    const auto client = asc.makeClient();
    const std::string name(30, 'N');
    asc.serveDocument(
        "GET", "/v1/appStoreVersions/ver-1/appStoreVersionLocalizations",
        JSON{{"data",
              {resource("appStoreVersionLocalizations", "loc-en",
                        {{"locale", "en-US"}, {"description", "Take notes.\nShare them.\n"}})}}});
    asc.serveDocument(
        "GET", "/v1/apps/123456/appInfos",
        JSON{{"data", {resource("appInfos", "info-1", {{"appStoreState", "PREPARE_FOR_SUBMISSION"}})}}});
    asc.serveDocument(
        "GET", "/v1/appInfos/info-1/appInfoLocalizations",
        JSON{{"data", {resource("appInfoLocalizations", "il-en", {{"locale", "en-US"}, {"name", name}})}}});
    asc.serveDocument("PATCH", "/v1/appInfoLocalizations/il-en",
                      JSON{{"data", resource("appInfoLocalizations", "il-en", {{"locale", "en-US"}})}});
    store.pull(client, "123456", context);

    // Writes raw bytes past the folder's own write, as an outside program would. Binary mode keeps
    // "\r\n" and "\n" exactly as given, and the temporary stream closes at the end of the
    // statement, so the bytes are on disk before the next read.
    const auto saveAsAnEditorDoes = [&](FieldType field, const std::string& bytes) {
        std::ofstream(folder.fileURL("en-US", field), std::ios::binary | std::ios::trunc) << bytes;
    };
    saveAsAnEditorDoes(FieldType::name, name + "\n");
    // The pull delivered no subtitle, so a file holding nothing but a line break must read as
    // empty and not show up as a change.
    saveAsAnEditorDoes(FieldType::subtitle, "\r\n");
    const auto cell = MetadataSnapshot::read(folder).cell("en-US", FieldType::name);
    EXPECT_EQ(cell.charCount, 30u);
    EXPECT_EQ(cell.status, MetadataSnapshot::CellStatus::ok);
    EXPECT_EQ(MetadataSnapshot::read(folder).cell("en-US", FieldType::subtitle).status,
              MetadataSnapshot::CellStatus::empty);
    // The description's own final line break came from App Store Connect and reads back as it was.
    EXPECT_EQ(folder.read("en-US", FieldType::description), "Take notes.\nShare them.\n");
    EXPECT_TRUE(MetadataDiff::pendingChanges(folder, std::nullopt, kAllFields).empty());
    store.pull(client, "123456", context);  // a pull leaves the editor's file alone and sees nothing new
    EXPECT_TRUE(MetadataDiff::pendingChanges(folder, std::nullopt, kAllFields).empty());

    // The middle dot takes two bytes in UTF-8, so this name is 14 + 16 = 30 characters but 31
    // bytes. It stays within the limit only if characters are counted, not bytes.
    const std::string renamed = "Notes \u00B7 Lists " + std::string(16, 'x');  // 30 characters
    saveAsAnEditorDoes(FieldType::name, renamed + "\r\n");
    saveAsAnEditorDoes(FieldType::keywords, "notes\n\n");
    const auto changes = MetadataDiff::pendingChanges(folder, std::nullopt, kAllFields);
    ASSERT_EQ(changes.size(), 2u);
    // The name is looked up by field, so the test does not depend on the order of the changes. The
    // assertion after it must come before any use of the iterator.
    const auto nameChange = std::find_if(changes.begin(), changes.end(),
                                         [](const PendingChange& c) { return c.field() == FieldType::name; });
    ASSERT_NE(nameChange, changes.end());
    EXPECT_EQ(nameChange->local(), renamed);
    EXPECT_FALSE(nameChange->isOverLimit());
    const auto before = asc.requests().size();
    // Only the name is pushed; the keywords change is held back on purpose and must still be
    // pending afterwards.
    const auto outcomes = store.push(client, "123456", {*nameChange}, context, "en-US");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].success) << outcomes[0].errorMessage.value_or("");
    const auto requests = asc.requests();
    // Makes sure the last recorded request belongs to the push and is not left over from the
    // earlier pulls.
    ASSERT_GT(requests.size(), before);
    EXPECT_EQ(requests.back().method, "PATCH");
    EXPECT_EQ(parseJSON(requests.back().body)["data"]["attributes"], (JSON{{"name", renamed}}));
    const auto left = MetadataDiff::pendingChanges(folder, std::nullopt, kAllFields);
    // The pushed name has settled although its file still ends in "\r\n", which leaves the
    // keywords: "notes\n\n" on disk reads as "notes\n".
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].local(), "notes\n");  // only one final line break is dropped
    EXPECT_TRUE(asc.tokenFaults().empty());
}

}  // namespace
}  // namespace vantrel
