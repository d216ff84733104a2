/*
 * Runs MetadataStore::push against a scripted fake client and a temporary metadata folder, then
 * checks the requests sent, the outcomes returned, the progress reported and the shadow copies
 * left on disk. The fixture shares one folder, store and client between the push helper and the
 * test bodies; the parameterized suites derive from it. Answers and failures are queued per
 * operation before the push and are taken in that order, so a second answer for a listing serves
 * the second time it is asked for. A shadow copy holds the text last pulled or pushed, so it shows
 * afterwards whether a change counted as delivered.
 */
#include "Core/Metadata/MetadataStore.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "Core/Client/ASCError.hpp"
#include "tests/Metadata/MetadataTestSupport.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using testing::appInfo;
using testing::appInfoLocalization;
using testing::editableContext;
using testing::FakeASCClient;
using testing::versionLocalization;

using VersionList = std::vector<ASCResource<AppStoreVersionLocalizationAttributes>>;
using AppInfoList = std::vector<ASCResource<AppInfoLocalizationAttributes>>;
using OptionalAppInfo = std::optional<ASCResource<AppInfoAttributes>>;

// Wraps one API entry. The status is 409 whatever the code, so what a test varies is the code,
// which decides about duplicate recovery, and the detail, which tells one refusal from another in
// the message.
ASCError apiError(const std::string& code, const std::string& detail) {
    ASCError::APIError error;
    error.status = "409";
    error.code = code;
    error.detail = detail;
    return ASCError::apiErrors({error});
}

// The last pull's value defaults to what the fake's listings hold: nothing.
PendingChange change(const std::string& locale, FieldType field, const std::string& local,
                     const std::string& remote = "") {
    // The constructor takes the remote text before the local one, the reverse of this helper's
    // parameters. Both are strings, so swapping them would still compile and turn each change
    // around.
    return PendingChange(locale, field, remote, local, false);
}

// One call of the progress callback, with the outcome reduced to its id so that a whole run can be
// compared as a list.
struct Progress {
    std::size_t done;
    std::size_t total;
    std::string id;
    bool operator==(const Progress&) const = default;
};

class MetadataPushTest : public ::testing::Test {
protected:
    // The declaration order matters: folder is built from temp.path() and store from folder, and
    // members are initialized from top to bottom. Destruction runs the other way, so the temporary
    // folder goes after the objects that use it.
    testing::TemporaryFolder temp;
    MetadataFolder folder{temp.path()};
    MetadataStore store{folder};
    FakeASCClient client;
    std::vector<Progress> progress;

    // The defaults describe a push that may write: an editable version, en-US as source locale and
    // no field marked for overwriting. The app id is fixed and not empty, because an empty one
    // throws; a test of that calls the store directly. Progress is appended, not reset, on each
    // call.
    std::vector<PushOutcome> push(const std::vector<PendingChange>& changes,
                                  const PlatformContext& context = editableContext(),
                                  const std::string& sourceLocale = "en-US",
                                  const std::set<std::string>& overwrite = {}) {
        return store.push(client, "123456", changes, context, sourceLocale, overwrite,
                          [this](std::size_t done, std::size_t total, const PushOutcome& outcome) {
                              progress.push_back({done, total, outcome.id()});
                          });
    }

    // Gives the recorded calls by name in call order. Comparing the whole list catches an extra or
    // a swapped request as well as a missing one.
    std::vector<std::string> operations() const {
        std::vector<std::string> names;
        for (const auto& call : client.calls())
            names.push_back(call.operation);
        return names;
    }
};

// A directory stands where the working file belongs, so the path exists but yields no text. Taken
// for an empty file, it would differ from the shadow copy "Live promotion" and become a change to
// "", and the push would clear the live text.
TEST_F(MetadataPushTest, UnreadableWorkingFileIsNeverPushed) {
    folder.writeShadow("Live promotion", "en-US", FieldType::promotionalText);
    std::filesystem::create_directories(folder.fileURL("en-US", FieldType::promotionalText));
    const std::vector<FieldType> fields(kAllFieldTypes.begin(), kAllFieldTypes.end());
    const auto outcomes = push(MetadataDiff::pendingChanges(folder, std::nullopt, fields));
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(client.calls().empty());
    EXPECT_EQ(folder.readShadow("en-US", FieldType::promotionalText), "Live promotion");
}

// The app id is checked before the list of changes: with an empty list, a push that returned early
// would run into the FAIL below.
TEST_F(MetadataPushTest, EmptyAppIdThrowsEvenWithoutChanges) {
    try {
        store.push(client, "", {}, editableContext(), "en-US");
        // FAIL records the failure and returns from the test body, so the handler sees nothing but
        // what push throws.
        FAIL() << "expected missingCredentials";
    } catch (const ASCError& error) {
        EXPECT_EQ(error.kind(), ASCError::Kind::missingCredentials);
    }
}

// An empty list returns before the version state is looked at. The same READY_FOR_SALE context
// with one change in the list is refused by an exception.
TEST_F(MetadataPushTest, NoChangesOnAReadOnlyContextReturnsNothingWithoutRequests) {
    EXPECT_TRUE(push({}, editableContext(ASCPlatform::iOS, "READY_FOR_SALE")).empty());
    EXPECT_TRUE(client.calls().empty());
    EXPECT_TRUE(progress.empty());
}

// The refusal comes before the listings, so neither a request nor a progress step may be recorded.
// It has the shape of an API error, and a caller can show it like one from the server.
TEST_F(MetadataPushTest, RefusesAContextWhoseVersionIsNotEditable) {
    try {
        push({change("en-US", FieldType::description, "New")},
             editableContext(ASCPlatform::iOS, "READY_FOR_SALE"));
        FAIL() << "expected the read-only refusal";
    } catch (const ASCError& error) {
        ASSERT_EQ(error.kind(), ASCError::Kind::apiErrors);
        // An ASSERT and not an EXPECT, since the next line indexes the list and must not run on an
        // empty one.
        ASSERT_EQ(error.errors().size(), 1u);
        const auto& refusal = error.errors()[0];
        // No status, because no request was made that could have returned one.
        EXPECT_FALSE(refusal.status.has_value());
        EXPECT_EQ(refusal.code, "READ_ONLY_CONTEXT");
        EXPECT_EQ(refusal.title, "iOS v2.4 is read-only");
        EXPECT_EQ(
            refusal.detail,
            "Current state is READY_FOR_SALE. Create a new editable version on App Store Connect to push "
            "changes.");
    }
    EXPECT_TRUE(client.calls().empty());
    EXPECT_TRUE(progress.empty());
}

// Changes are grouped by localization for sending but reported one by one: two fields of en-US
// give one update, two outcomes and two progress steps.
TEST_F(MetadataPushTest, ChangedFieldsOfOneLocalizationTravelInOneUpdateAndReachTheShadowCopy) {
    client.enqueueAnswer("getAppStoreVersionLocalizations",
                         VersionList{versionLocalization("v-en", "en-US")});

    const auto outcomes = push({change("en-US", FieldType::description, "New description\n"),
                                change("en-US", FieldType::keywords, "a,b,c")});

    EXPECT_EQ(operations(), (std::vector<std::string>{"getAppStoreVersionLocalizations",
                                                      "updateAppStoreVersionLocalization"}));
    const auto update = client.calls("updateAppStoreVersionLocalization")[0].arguments;
    // The arguments are compared whole. Null marks an attribute the push leaves alone, so a field
    // sent by mistake would show up here. The trailing newline of the description goes out as
    // written.
    EXPECT_EQ(update, (JSON{{"id", "v-en"},
                            {"description", "New description\n"},
                            {"keywords", "a,b,c"},
                            {"promotionalText", nullptr},
                            {"whatsNew", nullptr},
                            {"supportUrl", nullptr},
                            {"marketingUrl", nullptr}}));
    ASSERT_EQ(outcomes.size(), 2u);
    for (const auto& outcome : outcomes) {
        EXPECT_TRUE(outcome.success);
        EXPECT_FALSE(outcome.errorMessage.has_value());
    }
    // The shadow copy takes the text exactly as sent, newline included.
    EXPECT_EQ(folder.readShadow("en-US", FieldType::description), "New description\n");
    EXPECT_EQ(folder.readShadow("en-US", FieldType::keywords), "a,b,c");
    EXPECT_FALSE(
        std::filesystem::exists(folder.fileURL("en-US", FieldType::description)));  // working untouched
    // Progress counts changes, not requests: the single update reports 1 of 2 and then 2 of 2.
    EXPECT_EQ(progress, (std::vector<Progress>{{1, 2, "en-US/description"}, {2, 2, "en-US/keywords"}}));
}

// Clearing a field has to differ from not touching it: the cleared promotional text goes out as ""
// while the untouched description is null. The listing holds the same "Was here" as the change's
// last pulled value, otherwise the field would be held back as changed on App Store Connect.
TEST_F(MetadataPushTest, ClearedTextIsSentAsAnEmptyValue) {
    client.enqueueAnswer("getAppStoreVersionLocalizations",
                         VersionList{versionLocalization("v-en", "en-US", {}, {}, "Was here")});
    push({change("en-US", FieldType::promotionalText, "", "Was here")});
    const auto update = client.calls("updateAppStoreVersionLocalization")[0].arguments;
    EXPECT_EQ(update["promotionalText"], "");
    EXPECT_TRUE(update["description"].is_null());
}

// The kinds of localization are listed on demand. Name and subtitle belong to the app info, so the
// version listing is neither queued here nor asked for.
TEST_F(MetadataPushTest, NameAndSubtitleOnlyNeverListTheVersionLocalizations) {
    client.enqueueAnswer("getEditableAppInfo", appInfo("info-1"));
    client.enqueueAnswer("getAppInfoLocalizations", AppInfoList{appInfoLocalization("i-en", "en-US")});

    const auto outcomes =
        push({change("en-US", FieldType::subtitle, "Sub"), change("en-US", FieldType::name, "Name")});

    EXPECT_EQ(operations(), (std::vector<std::string>{"getEditableAppInfo", "getAppInfoLocalizations",
                                                      "updateAppInfoLocalization"}));
    EXPECT_EQ(client.calls("updateAppInfoLocalization")[0].arguments,
              (JSON{{"id", "i-en"}, {"name", "Name"}, {"subtitle", "Sub"}}));
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].id(), "en-US/subtitle");  // input order inside the group
    EXPECT_EQ(folder.readShadow("en-US", FieldType::name), "Name");
}

// One listing with the source locale of the push and the addresses a new localization should get
// from them.
struct SourceAddressCase {
    const char* label;
    VersionList listed;
    std::string sourceLocale;
    // JSON and not a string, so that a case can expect null where no listed localization has an
    // address.
    JSON expectedSupport;
    JSON expectedMarketing;
};

class MetadataPushSourceAddressTest : public MetadataPushTest,
                                      public ::testing::WithParamInterface<SourceAddressCase> {};

// fr-FR is in none of the listings and has no shadow copy, so the change becomes a create. The
// support and marketing addresses are filled in from other localizations; the fields without a
// change stay null.
TEST_P(MetadataPushSourceAddressTest, NewLocalizationTakesTheSourceAddresses) {
    client.enqueueAnswer("getAppStoreVersionLocalizations", GetParam().listed);
    const auto outcomes = push({change("fr-FR", FieldType::description, "Bonjour", "")}, editableContext(),
                               GetParam().sourceLocale);

    // Stops the test before the index below when no create was sent.
    ASSERT_EQ(client.callCount("createAppStoreVersionLocalization"), 1u);
    const auto create = client.calls("createAppStoreVersionLocalization")[0].arguments;
    EXPECT_EQ(create["versionId"], "ver-1");
    EXPECT_EQ(create["locale"], "fr-FR");
    EXPECT_EQ(create["description"], "Bonjour");
    EXPECT_TRUE(create["keywords"].is_null());
    EXPECT_EQ(create["supportUrl"], GetParam().expectedSupport);
    EXPECT_EQ(create["marketingUrl"], GetParam().expectedMarketing);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].success);
    EXPECT_EQ(folder.readShadow("fr-FR", FieldType::description), "Bonjour");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MetadataPushSourceAddressTest,
    ::testing::Values(
        SourceAddressCase{"fallsBackToEnglish",
                          {versionLocalization("v-de", "de-DE", {}, {}, {}, {}, "", "https://m.de"),
                           versionLocalization("v-en", "en-US", {}, {}, {}, {}, "https://s.en", {})},
                          "de-DE",
                          "https://s.en",
                          "https://m.de"},
        // Neither the source locale nor en-US has one: the lowest locale code gives it, every time.
        SourceAddressCase{"lowestLocaleWhenNoneOfTheFirstTwo",
                          {versionLocalization("v-ja", "ja", {}, {}, {}, {}, "https://s.ja", "https://m.ja"),
                           versionLocalization("v-it", "it", {}, {}, {}, {}, "https://s.it", {}),
                           versionLocalization("v-en", "en-US")},
                          "de-DE",
                          "https://s.it",
                          "https://m.ja"},
        SourceAddressCase{"noneAnywhere", {versionLocalization("v-en", "en-US")}, "en-US", nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

// Without an app info the name and subtitle changes fail at once and are reported ahead of the
// description, which stands first in the input. They don't stop the version part of the push.
TEST_F(MetadataPushTest, WithoutAppInfoNameChangesFailFirstAndVersionChangesStillGo) {
    client.enqueueAnswer("getAppStoreVersionLocalizations",
                         VersionList{versionLocalization("v-en", "en-US")});
    // This is a successful answer that holds nothing. A failure of the same request is another
    // matter: it throws and ends the whole push.
    client.enqueueAnswer("getEditableAppInfo", OptionalAppInfo{});

    const auto outcomes =
        push({change("en-US", FieldType::description, "D"), change("en-US", FieldType::name, "N"),
              change("de-DE", FieldType::subtitle, "S")});

    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].id(), "en-US/name");
    EXPECT_EQ(outcomes[1].id(), "de-DE/subtitle");
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(outcomes[i].success);
        EXPECT_EQ(outcomes[i].errorMessage,
                  "ASC has no AppInfo for this app — name and subtitle cannot be created. Add a localization "
                  "in ASC "
                  "web UI first.");
    }
    EXPECT_EQ(outcomes[2].id(), "en-US/description");
    EXPECT_TRUE(outcomes[2].success);
    EXPECT_EQ(client.callCount("getAppInfoLocalizations"), 0u);
    // A failed change must leave no shadow copy, since that would record a text App Store Connect
    // never took.
    EXPECT_FALSE(folder.hasShadow("en-US", FieldType::name));
}

// The first listing lacks fr-FR, so push tries a create. Refused as a duplicate, it lists again,
// finds v-fr and sends both fields as an update to that id. The caller sees two plain successes.
TEST_F(MetadataPushTest, DuplicateOnVersionCreateUpdatesTheExistingLocalization) {
    // en-US has a support address on purpose: there is one to copy, so the null in the update
    // below shows that it was left out and not that none was found.
    client.enqueueAnswer("getAppStoreVersionLocalizations",
                         VersionList{versionLocalization("v-en", "en-US", {}, {}, {}, {}, "https://s.en")});
    client.enqueueFailure("createAppStoreVersionLocalization",
                          apiError("ENTITY_ERROR.ATTRIBUTE.INVALID.DUPLICATE", "exists"));
    // The locale is matched exactly: "fr-fr" is another code.
    client.enqueueAnswer(
        "getAppStoreVersionLocalizations",
        VersionList{versionLocalization("v-fr-lower", "fr-fr"), versionLocalization("v-fr", "fr-FR")});

    const auto outcomes =
        push({change("fr-FR", FieldType::releaseNotes, "Notes"), change("fr-FR", FieldType::keywords, "k")});

    EXPECT_EQ(operations(), (std::vector<std::string>{
                                "getAppStoreVersionLocalizations", "createAppStoreVersionLocalization",
                                "getAppStoreVersionLocalizations", "updateAppStoreVersionLocalization"}));
    const auto update = client.calls("updateAppStoreVersionLocalization")[0].arguments;
    // The lower-case entry is listed first, so a match that ignored case would pick v-fr-lower.
    EXPECT_EQ(update["id"], "v-fr");
    EXPECT_EQ(update["whatsNew"], "Notes");
    EXPECT_EQ(update["keywords"], "k");
    EXPECT_TRUE(update["supportUrl"].is_null());  // the source addresses go with creates only
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].success && outcomes[1].success);
    EXPECT_EQ(folder.readShadow("fr-FR", FieldType::releaseNotes), "Notes");
}

TEST_F(MetadataPushTest, DuplicateOnAppInfoCreateUpdatesTheExistingLocalization) {
    client.enqueueAnswer("getEditableAppInfo", appInfo("info-1"));
    client.enqueueAnswer("getAppInfoLocalizations", AppInfoList{});
    // This code lacks the ATTRIBUTE part of the one used for version localizations and still has
    // to count as a duplicate.
    client.enqueueFailure("createAppInfoLocalization", apiError("ENTITY_ERROR.INVALID.DUPLICATE", "exists"));
    client.enqueueAnswer("getAppInfoLocalizations", AppInfoList{appInfoLocalization("i-de", "de-DE")});

    const auto outcomes = push({change("de-DE", FieldType::name, "Notizen")});

    const auto create = client.calls("createAppInfoLocalization")[0].arguments;
    EXPECT_EQ(create["appInfoId"], "info-1");
    // No address is copied for an app info create; the privacy policy address is sent as null.
    EXPECT_TRUE(create["privacyPolicyUrl"].is_null());
    EXPECT_EQ(client.calls("updateAppInfoLocalization")[0].arguments,
              (JSON{{"id", "i-de"}, {"name", "Notizen"}, {"subtitle", nullptr}}));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].success);
}

// Describes how the fr-FR group fails. The two relist flags matter when existing is false, since
// an update is not followed by a new listing.
struct FailedGroupCase {
    const char* label;
    bool existing;     // the locale is listed at first, so the push patches
    bool relistFinds;  // after a duplicate, the new listing has the locale
    bool relistFails;
    // For an ASCError this is its description(), for another standard exception the text of
    // what().
    std::string expectedMessage;
};

class MetadataPushFailureTest : public MetadataPushTest,
                                public ::testing::WithParamInterface<FailedGroupCase> {};

// The two fr-FR changes share one request and so one fate and one message. The group of "it" must
// still be delivered, whichever way fr-FR fails.
TEST_P(MetadataPushFailureTest, FailedRequestFailsEveryChangeOfItsGroupAndThePushGoesOn) {
    const auto& c = GetParam();
    // "it" is listed in both variants, so its change is an update in every case.
    client.enqueueAnswer(
        "getAppStoreVersionLocalizations",
        c.existing ? VersionList{versionLocalization("v-fr", "fr-FR"), versionLocalization("v-it", "it")}
                   : VersionList{versionLocalization("v-it", "it")});
    const auto duplicate = apiError("ENTITY_ERROR.ATTRIBUTE.INVALID.DUPLICATE", "Create refused.");
    if (c.existing) {
        // The queued failure is used up by the first update. That is the fr-FR one here, because
        // its group comes first in the input.
        client.enqueueFailure("updateAppStoreVersionLocalization",
                              apiError("ENTITY_ERROR.ATTRIBUTE.INVALID.DUPLICATE", "Update refused."));
    } else {
        client.enqueueFailure("createAppStoreVersionLocalization", duplicate);
        if (c.relistFails)
            client.enqueueFailure("getAppStoreVersionLocalizations", ASCError::networkFailure("offline"));
        else
            client.enqueueAnswer(
                "getAppStoreVersionLocalizations",
                c.relistFinds ? VersionList{versionLocalization("v-fr", "fr-FR")} : VersionList{});
        // A queued failure would hit the wrong group here: updates of listed localizations run
        // before creates, so the first update is that of "it", and the one for fr-FR follows only
        // after the refused create. The handler therefore picks its victim by id.
        if (c.relistFinds)
            client.setHandler<void>("updateAppStoreVersionLocalization", [](const JSON& arguments) {
                if (arguments["id"] == "v-fr")
                    throw std::runtime_error("Disk on fire.");
            });
    }

    // The fr-FR changes stand on both sides of "it", so grouping has to go by locale and not by
    // neighbouring entries.
    const auto outcomes =
        push({change("fr-FR", FieldType::description, "D"), change("it", FieldType::description, "I"),
              change("fr-FR", FieldType::keywords, "K")});

    ASSERT_EQ(outcomes.size(), 3u);
    for (const auto& outcome : outcomes) {
        if (outcome.change.locale() == "fr-FR") {
            EXPECT_FALSE(outcome.success);
            EXPECT_EQ(outcome.errorMessage, c.expectedMessage);
        } else {
            EXPECT_TRUE(outcome.success);
        }
    }
    EXPECT_FALSE(folder.hasShadow("fr-FR", FieldType::description));
    EXPECT_EQ(folder.readShadow("it", FieldType::description), "I");
    // Failed changes count as done too, so the progress reaches 3 of 3.
    EXPECT_EQ(progress.back().done, 3u);
    EXPECT_EQ(progress.back().total, 3u);
}

// The message is that of the step that ended the attempt. If the new listing lacks the locale, the
// refusal of the create is kept; if the listing itself fails, its "offline" error replaces the
// refusal; if the recovering update fails, the text of that exception is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, MetadataPushFailureTest,
    ::testing::Values(
        // A patch gets no duplicate recovery.
        FailedGroupCase{
            "updateWithDuplicateCode", true, false, false,
            apiError("ENTITY_ERROR.ATTRIBUTE.INVALID.DUPLICATE", "Update refused.").description()},
        FailedGroupCase{
            "duplicateButNotListed", false, false, false,
            apiError("ENTITY_ERROR.ATTRIBUTE.INVALID.DUPLICATE", "Create refused.").description()},
        FailedGroupCase{"duplicateRelistFails", false, false, true,
                        ASCError::networkFailure("offline").description()},
        FailedGroupCase{"duplicateUpdateFails", false, true, false, "Disk on fire."}),
    [](const auto& info) { return std::string(info.param.label); });

// The input begins with the two creates for ja, so outcomes in input order would look different.
// The keywords of en-US are changed twice: one update carries EK2, and both changes still get an
// outcome.
TEST_F(MetadataPushTest, PhasesRunInOrderWithOneOutcomePerChange) {
    client.enqueueAnswer("getAppStoreVersionLocalizations",
                         VersionList{versionLocalization("v-en", "en-US")});
    client.enqueueAnswer("getEditableAppInfo", appInfo("info-1"));
    client.enqueueAnswer("getAppInfoLocalizations", AppInfoList{appInfoLocalization("i-en", "en-US")});

    const auto outcomes =
        push({change("ja", FieldType::name, "J"), change("ja", FieldType::description, "JD"),
              change("en-US", FieldType::subtitle, "ES"), change("en-US", FieldType::keywords, "EK"),
              change("en-US", FieldType::keywords, "EK2")});

    std::vector<std::string> ids;
    for (const auto& outcome : outcomes)
        ids.push_back(outcome.id());
    // Version patches, version creates, AppInfo patches, AppInfo creates; the later text of a field wins.
    EXPECT_EQ(ids, (std::vector<std::string>{"en-US/keywords", "en-US/keywords", "ja/description",
                                             "en-US/subtitle", "ja/name"}));
    EXPECT_EQ(client.calls("updateAppStoreVersionLocalization")[0].arguments["keywords"], "EK2");
    EXPECT_EQ(folder.readShadow("en-US", FieldType::keywords), "EK2");
    // The count runs on through the phases, from 1 to 5, and the total covers them all from the
    // first call.
    ASSERT_EQ(progress.size(), 5u);
    for (std::size_t i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i].done, i + 1);
        EXPECT_EQ(progress[i].total, 5u);
    }
}

// The text is on App Store Connect; only the shadow copy is missing, and the log says which field.
TEST_F(MetadataPushTest, UnwritableShadowCopyKeepsTheSuccessAndIsLogged) {
    testing::CapturedLog log("MetadataStore");
    // The parent folders have to exist first, because a file stream does not create them.
    std::filesystem::create_directories(folder.rootURL() / ".pondrel" / "asc");
    // A plain file takes the place of the locale's shadow folder, so no shadow file can be written
    // below it and the write fails after the update has gone through.
    std::ofstream(folder.rootURL() / ".pondrel" / "asc" / "en-US") << "a file where a folder belongs";
    client.enqueueAnswer("getAppStoreVersionLocalizations",
                         VersionList{versionLocalization("v-en", "en-US")});

    const auto outcomes = push({change("en-US", FieldType::description, "D")});

    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].success);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("en-US/description"), std::string::npos);
}

// A failing listing ends the push by an exception, unlike a failing write, which becomes an
// outcome. The version listing succeeds and lacks en-US, so a create is due; that none is sent
// shows that both listings are read before the first write.
TEST_F(MetadataPushTest, FailingListingThrowsWithoutOutcomes) {
    client.enqueueAnswer("getAppStoreVersionLocalizations", VersionList{});
    client.enqueueFailure("getEditableAppInfo", ASCError::httpStatus(500, std::nullopt));
    EXPECT_THROW(push({change("en-US", FieldType::description, "D"), change("en-US", FieldType::name, "N")}),
                 ASCError);
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(client.callCount("createAppStoreVersionLocalization"), 0u);
}

// The listing a push makes tells what App Store Connect holds now; a field someone changed there since
// the last pull is written only with the user's word.
struct LiveValueCase {
    const char* label;
    std::optional<std::string> live;  // the listed description; absent: no localization of de-DE
    // Serves both as the remote text of the change and as the shadow copy on disk; empty for a
    // locale that was never pulled.
    std::string lastPulled;
    bool overwrite;
    bool written;
};

class MetadataPushLiveValueTest : public MetadataPushTest,
                                  public ::testing::WithParamInterface<LiveValueCase> {};

// Push compares the listed text with the last pulled one before it writes. A keywords change for
// en-US goes along in each case, to show that a held back field doesn't stop the rest.
TEST_P(MetadataPushLiveValueTest, AFieldChangedOnASCSinceThePullIsWrittenOnlyWhenOverwriting) {
    const auto& c = GetParam();
    VersionList listing{versionLocalization("v-en", "en-US", "English")};
    if (c.live)
        listing.push_back(versionLocalization("v-de", "de-DE", c.live));
    client.enqueueAnswer("getAppStoreVersionLocalizations", listing);
    // A shadow copy written for the new locale would make it look like a localization deleted on
    // App Store Connect, and the change would be held back instead of created.
    if (c.live || !c.lastPulled.empty())  // a new locale was never pulled: it has no shadow copy
        folder.writeShadow(c.lastPulled, "de-DE", FieldType::description);
    // An entry names one field of one locale, in the form of an outcome's id.
    const std::set<std::string> overwrite =
        c.overwrite ? std::set<std::string>{"de-DE/description"} : std::set<std::string>{};

    const auto outcomes = push({change("de-DE", FieldType::description, "Lokal.", c.lastPulled),
                                change("en-US", FieldType::keywords, "a,b")},
                               editableContext(), "en-US", overwrite);

    ASSERT_EQ(outcomes.size(), 2u);
    // Found by locale, because the place in the list depends on whether the change was held back,
    // updated or created.
    const auto german = std::find_if(outcomes.begin(), outcomes.end(),
                                     [](const auto& outcome) { return outcome.change.locale() == "de-DE"; });
    ASSERT_NE(german, outcomes.end());
    // The text found by the listing before the write, not the one just sent; empty when there was
    // no localization.
    EXPECT_EQ(german->liveValue, c.live.value_or(""));
    EXPECT_EQ(german->success, c.written);
    EXPECT_EQ(german->changedOnASC, !c.written);
    const auto writes = client.callCount("updateAppStoreVersionLocalization") +
                        client.callCount("createAppStoreVersionLocalization");
    EXPECT_EQ(writes, c.written ? 2u : 1u);  // the other field goes either way
    // A held back change keeps the old shadow copy. Storing the live text there would make the
    // next push take the foreign edit for one the user had already pulled.
    EXPECT_EQ(folder.readShadow("de-DE", FieldType::description), c.written ? "Lokal." : c.lastPulled);
    EXPECT_EQ(german->errorMessage,
              c.written ? std::nullopt
                        : std::optional<std::string>("Changed on App Store Connect since the last pull."));
}

// A change is held back when the live text differs from both the last pulled and the local one and
// no overwrite is given. "Von MCP geändert." differs from "Gezogen." and "Lokal.", so it waits for
// the overwrite; in alreadyThere the live text equals the local one and the write goes ahead.
INSTANTIATE_TEST_SUITE_P(
    Cases, MetadataPushLiveValueTest,
    ::testing::Values(LiveValueCase{"unchangedSincePull", "Gezogen.", "Gezogen.", false, true},
                      LiveValueCase{"changedElsewhere", "Von MCP geändert.", "Gezogen.", false, false},
                      LiveValueCase{"changedElsewhereOverwritten", "Von MCP geändert.", "Gezogen.", true,
                                    true},
                      // Nothing is lost when App Store Connect already holds the text.
                      LiveValueCase{"alreadyThere", "Lokal.", "Gezogen.", false, true},
                      LiveValueCase{"newLocale", std::nullopt, "", false, true}),
    [](const auto& info) { return std::string(info.param.label); });

// A localization the last pull had and App Store Connect no longer lists was deleted there: creating it
// again would bring back the locale with this one field, and the next pull would empty the others.
struct DeletedLocalizationCase {
    const char* label;
    FieldType field;
    std::string local;
    // Makes no difference to the expected result: permission to overwrite a field doesn't extend
    // to creating its localization again.
    bool overwrite;
};

class MetadataPushDeletedTest : public MetadataPushTest,
                                public ::testing::WithParamInterface<DeletedLocalizationCase> {};

// Neither listing has de-DE, yet shadow copies show that it was pulled before. That pair tells a
// deleted localization from a new one, which has no shadow copy and is created.
TEST_P(MetadataPushDeletedTest, AChangeOfALocalizationDeletedOnASCIsHeldBackAndNothingIsCreated) {
    const auto& c = GetParam();
    client.enqueueAnswer("getAppStoreVersionLocalizations",
                         VersionList{versionLocalization("v-en", "en-US", "English")});
    // Needed in every case, also when the de-DE change is a version field, because the en-US
    // subtitle goes along.
    client.enqueueAnswer("getEditableAppInfo", appInfo("info-1"));
    client.enqueueAnswer("getAppInfoLocalizations",
                         AppInfoList{appInfoLocalization("i-en", "en-US", "Notes")});
    // Written for all fields, so that both the version and the app info localization count as
    // pulled, whichever kind the case changes.
    for (const auto field : kAllFieldTypes)
        folder.writeShadow("Gezogen.", "de-DE", field);
    const std::string id = "de-DE/" + std::string(rawValue(c.field));
    const auto overwrite = c.overwrite ? std::set<std::string>{id} : std::set<std::string>{};

    const auto outcomes =
        push({change("de-DE", c.field, c.local, "Gezogen."), change("en-US", FieldType::keywords, "a,b"),
              change("en-US", FieldType::subtitle, "S")},
             editableContext(), "en-US", overwrite);

    EXPECT_EQ(client.callCount("createAppStoreVersionLocalization"), 0u);
    EXPECT_EQ(client.callCount("createAppInfoLocalization"), 0u);
    ASSERT_EQ(outcomes.size(), 3u);
    const auto german = std::find_if(outcomes.begin(), outcomes.end(),
                                     [](const auto& outcome) { return outcome.change.locale() == "de-DE"; });
    ASSERT_NE(german, outcomes.end());
    EXPECT_FALSE(german->success);
    EXPECT_TRUE(german->deletedOnASC);
    // Deleted and changed are separate answers: with no localization listed there is no live text
    // to compare, so just one flag is set.
    EXPECT_FALSE(german->changedOnASC);
    EXPECT_EQ(german->errorMessage, std::string(MetadataStore::deletedOnASCMessage));
    EXPECT_EQ(german->liveValue, "");
    EXPECT_EQ(folder.readShadow("de-DE", c.field), "Gezogen.");
    // Exactly one update of each kind, both for en-US: the held back change leads to no update of
    // de-DE either.
    EXPECT_EQ(client.callCount("updateAppStoreVersionLocalization"), 1u);  // the others go
    EXPECT_EQ(client.callCount("updateAppInfoLocalization"), 1u);
}

// The cases cover both kinds of localization, cleared as well as edited text. The last one repeats
// the edited description with the overwrite set and must end the same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, MetadataPushDeletedTest,
    ::testing::Values(DeletedLocalizationCase{"clearedPromotion", FieldType::promotionalText, "", false},
                      DeletedLocalizationCase{"editedDescription", FieldType::description, "Lokal.", false},
                      DeletedLocalizationCase{"clearedSubtitle", FieldType::subtitle, "", false},
                      DeletedLocalizationCase{"overwriteAfterAHoldBack", FieldType::description, "Lokal.",
                                              true}),
    [](const auto& info) { return std::string(info.param.label); });

// Each kind keeps its own record: a version localization pulled for de-DE says nothing of an app-info one.
TEST_F(MetadataPushTest, AnAppInfoLocalizationNeverSeenIsCreatedBesideAPulledVersionOne) {
    client.enqueueAnswer("getEditableAppInfo", appInfo("info-1"));
    client.enqueueAnswer("getAppInfoLocalizations",
                         AppInfoList{appInfoLocalization("i-en", "en-US", "Notes")});
    // The description belongs to the version localization. If a shadow copy of any field counted
    // for both kinds, the name below would be held back as deleted instead of created.
    folder.writeShadow("Gezogen.", "de-DE", FieldType::description);

    const auto outcomes = push({change("de-DE", FieldType::name, "Notizen")});

    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].success);
    EXPECT_EQ(client.callCount("createAppInfoLocalization"), 1u);
}

// Fields are judged one by one within a localization. The name was pulled as "Notes", is "Renamed
// elsewhere" now and should become "Mine", so it is held back; the subtitle is still "Sub" as
// pulled and is sent.
TEST_F(MetadataPushTest, AHeldBackNameLeavesItsAppInfoLocalizationUntouched) {
    client.enqueueAnswer("getEditableAppInfo", appInfo("info-1"));
    client.enqueueAnswer("getAppInfoLocalizations",
                         AppInfoList{appInfoLocalization("i-en", "en-US", "Renamed elsewhere", "Sub")});

    const auto outcomes = push({change("en-US", FieldType::name, "Mine", "Notes"),
                                change("en-US", FieldType::subtitle, "S", "Sub")});

    ASSERT_EQ(outcomes.size(), 2u);
    // The held back name is null, as if it had no change, so the update for the subtitle can't
    // overwrite the name found on App Store Connect.
    EXPECT_EQ(client.calls("updateAppInfoLocalization")[0].arguments,
              (JSON{{"id", "i-en"}, {"name", nullptr}, {"subtitle", "S"}}));
    EXPECT_TRUE(outcomes[0].changedOnASC);  // held back ones come first
    EXPECT_EQ(outcomes[0].liveValue, "Renamed elsewhere");
    EXPECT_TRUE(outcomes[1].success);
    // A delivered change reports the text it replaced as well.
    EXPECT_EQ(outcomes[1].liveValue, "Sub");
}

}  // namespace
}  // namespace vantrel
