/*
 * Runs pulls from a scripted client into a real temporary folder and checks the files, the shadow
 * copies, the summary and what is left pending. Answers are queued by operation name before the
 * pull, which asks for the version's localizations, then the editable app info and, if there is
 * one, its localizations. A version localization fills description, keywords, promotional text and
 * release notes, an app info localization name and subtitle, so the expected counts are four and
 * two per locale. The shadow copy holds the text last taken from App Store Connect, and
 * pendingChanges weighs the working file against it.
 */
#include "Core/Metadata/MetadataStore.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "Core/Client/ASCError.hpp"
#include "Core/Metadata/MetadataSnapshot.hpp"
#include "Core/Metadata/PendingChange.hpp"
#include "tests/Metadata/MetadataTestSupport.hpp"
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

const std::vector<FieldType> kAllFields(kAllFieldTypes.begin(), kAllFieldTypes.end());

class MetadataPullTest : public ::testing::Test {
protected:
    testing::TemporaryFolder temp;
    MetadataFolder folder{temp.path()};
    // Works on the same root as folder, so tests can prepare and read through folder what the
    // store works on. Both depend on temp being built first.
    MetadataStore store{folder};
    FakeASCClient client;

    // Names in call order, so one comparison shows the sequence and that no further request was
    // made.
    std::vector<std::string> operations() const {
        std::vector<std::string> names;
        for (const auto& call : client.calls())
            names.push_back(call.operation);
        return names;
    }
};

TEST_F(MetadataPullTest, WritesEveryFieldToTheWorkingFileAndTheShadowCopyInRequestOrder) {
    // After id and locale come description, keywords, promotional text and whatsNew. std::nullopt
    // stands for an attribute the answer lacks, an empty string for one present but empty; both
    // end as empty files.
    client.enqueueAnswer(
        "getAppStoreVersionLocalizations",
        VersionList{
            versionLocalization("v-de", "de-DE", "Beschreibung", "a,b", "Neu", "Fehler behoben"),
            versionLocalization("v-en", "en-US", "Description 🧑‍🚀\n", std::nullopt, "", "Fixes")});
    client.enqueueAnswer("getEditableAppInfo", appInfo("info-1", "PREPARE_FOR_SUBMISSION"));
    client.enqueueAnswer("getAppInfoLocalizations",
                         AppInfoList{appInfoLocalization("i-en", "en-US", "Notes", "Fast notes"),
                                     appInfoLocalization("i-fr", "fr-FR", "Notes FR", std::nullopt),
                                     appInfoLocalization("i-de", "de-DE", "Notizen", "Schnelle Notizen")});

    const auto summary = store.pull(client, "123456", editableContext());

    EXPECT_EQ(operations(), (std::vector<std::string>{"getAppStoreVersionLocalizations", "getEditableAppInfo",
                                                      "getAppInfoLocalizations"}));
    EXPECT_EQ(client.calls("getAppStoreVersionLocalizations")[0].arguments["versionId"], "ver-1");
    EXPECT_EQ(client.calls("getEditableAppInfo")[0].arguments["appId"], "123456");
    EXPECT_EQ(client.calls("getAppInfoLocalizations")[0].arguments["appInfoId"], "info-1");

    EXPECT_EQ(summary.versionString, "2.4");
    EXPECT_EQ(summary.appStoreState, "PREPARE_FOR_SUBMISSION");
    EXPECT_EQ(summary.appInfoState, "PREPARE_FOR_SUBMISSION");
    EXPECT_EQ(summary.locales, (std::vector<std::string>{"de-DE", "en-US", "fr-FR"}));
    // Two version locales with four fields and three app info locales with two: 8 + 6 = 14. Absent
    // attributes count too, since they are written as empty texts.
    EXPECT_EQ(summary.writtenFields, 14);
    EXPECT_TRUE(summary.warnings.empty());

    // Texts land byte for byte; an absent attribute becomes an empty file with an empty shadow.
    EXPECT_EQ(folder.read("en-US", FieldType::description), "Description 🧑‍🚀\n");
    EXPECT_EQ(folder.readShadow("en-US", FieldType::description), "Description 🧑‍🚀\n");
    EXPECT_EQ(folder.read("en-US", FieldType::keywords), "");
    EXPECT_TRUE(std::filesystem::exists(folder.fileURL("en-US", FieldType::keywords)));
    // Compares an optional with a text, so it passes only if the shadow exists and is empty;
    // having no shadow would fail.
    EXPECT_EQ(folder.readShadow("en-US", FieldType::keywords), "");
    EXPECT_EQ(folder.read("de-DE", FieldType::releaseNotes), "Fehler behoben");  // whatsNew
    EXPECT_TRUE(std::filesystem::exists(folder.localeURL("de-DE") / "release_notes.txt"));
    EXPECT_EQ(folder.readShadow("fr-FR", FieldType::subtitle), "");

    // fr-FR exists only as an AppInfo localization: its version files are created empty, without shadow.
    EXPECT_TRUE(std::filesystem::exists(folder.fileURL("fr-FR", FieldType::description)));
    EXPECT_FALSE(folder.hasShadow("fr-FR", FieldType::description));

    // The files of fr-FR without a shadow are empty, and an empty text that was not pulled is no
    // change to push.
    EXPECT_TRUE(MetadataDiff::pendingChanges(folder, std::nullopt, kAllFields).empty());
}

TEST_F(MetadataPullTest, EmptyAppIdThrowsBeforeAnyRequestOrFile) {
    try {
        store.pull(client, "", editableContext());
        FAIL() << "expected missingCredentials";
    } catch (const ASCError& error) {
        EXPECT_EQ(error.kind(), ASCError::Kind::missingCredentials);
    }
    EXPECT_TRUE(client.calls().empty());
    // The check on the app id comes before any directory is created, .pondrel included.
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST_F(MetadataPullTest, WithoutAppInfoWarnsAndKeepsEarlierNameAndSubtitle) {
    folder.ensureLocale("en-US");
    folder.write("Old name", "en-US", FieldType::name);
    folder.writeShadow("Old name", "en-US", FieldType::name);
    client.enqueueAnswer("getAppStoreVersionLocalizations",
                         VersionList{versionLocalization("v-en", "en-US", "D")});
    // An empty optional is an answer, not a failure: the pull goes on with the version fields and
    // reports the gap as a warning.
    client.enqueueAnswer("getEditableAppInfo", OptionalAppInfo{});

    const auto summary = store.pull(client, "1", editableContext());

    EXPECT_EQ(summary.warnings, std::vector<std::string>{MetadataStore::noAppInfoWarning});
    EXPECT_EQ(std::string(MetadataStore::noAppInfoWarning),
              "No editable AppInfo found — name and subtitle were not pulled.");
    EXPECT_FALSE(summary.appInfoState.has_value());
    // One version locale: the description D and three absent attributes written as empty texts.
    EXPECT_EQ(summary.writtenFields, 4);
    EXPECT_EQ(client.callCount("getAppInfoLocalizations"), 0u);
    EXPECT_EQ(folder.read("en-US", FieldType::name), "Old name");
}

// ar-SA was pulled once; App Store Connect lists it no more. Its texts stay and now read as a new
// locale's; a locale added here and never pushed is left as it was, without a warning.
TEST_F(MetadataPullTest, ALocaleNoLongerListedIsOnlyOnThisComputer) {
    folder.ensureExists({"ar-SA", "fr-CA"});
    folder.write("ملاحظات", "ar-SA", FieldType::name);
    // The shadow tells the two locales apart: ar-SA has one and so was pulled before, fr-CA has
    // none and so draws no warning.
    folder.writeShadow("ملاحظات", "ar-SA", FieldType::name);
    folder.write("Notes", "fr-CA", FieldType::name);
    client.enqueueAnswer("getAppStoreVersionLocalizations",
                         VersionList{versionLocalization("v-en", "en-US", "D")});
    client.enqueueAnswer("getEditableAppInfo", appInfo("info-1"));
    client.enqueueAnswer("getAppInfoLocalizations",
                         AppInfoList{appInfoLocalization("i-en", "en-US", "Notes")});

    const auto summary = store.pull(client, "1", editableContext());

    EXPECT_EQ(summary.locales, std::vector<std::string>{"en-US"});
    EXPECT_EQ(summary.warnings,
              std::vector<std::string>{"ar-SA is only on this computer: App Store Connect no "
                                       "longer lists it. Its texts are kept; a push creates "
                                       "it again."});
    EXPECT_EQ(folder.read("ar-SA", FieldType::name), "ملاحظات");
    const auto pending = MetadataDiff::pendingChanges(folder, std::vector<std::string>{"ar-SA"}, kAllFields);
    ASSERT_EQ(pending.size(), 1u);
    // Working text and shadow were equal before the pull, so a plain comparison would find
    // nothing. The change shows that the old shadow no longer counts, which makes the kept name
    // something to create again.
    EXPECT_TRUE(pending[0].isNewLocale());
    EXPECT_EQ(folder.read("fr-CA", FieldType::name), "Notes");
}

TEST_F(MetadataPullTest, ReplacesALocalEditSoNothingIsPending) {
    folder.ensureLocale("en-US");
    // Shadow and working text differ, so before the pull this field is a pending change; the pull
    // puts App Store Connect's text in place of the edit.
    folder.writeShadow("Old", "en-US", FieldType::promotionalText);
    folder.write("My unpushed edit", "en-US", FieldType::promotionalText);
    client.enqueueAnswer("getAppStoreVersionLocalizations",
                         VersionList{versionLocalization("v-en", "en-US", "", "", "From ASC", "")});

    store.pull(client, "1", editableContext());

    EXPECT_EQ(folder.read("en-US", FieldType::promotionalText), "From ASC");
    EXPECT_TRUE(MetadataDiff::pendingChanges(folder, std::vector<std::string>{"en-US"}, kAllFields).empty());
}

// A push created fr-FR with its description alone; the texts not sent yet were never on App Store
// Connect, so its empty fields do not replace them. A field it was seen to hold is replaced as ever.
TEST_F(MetadataPullTest, KeepsTextsNeverOnASCWhereItsFieldIsEmpty) {
    folder.ensureLocale("fr-FR");
    folder.write("Bonjour", "fr-FR", FieldType::description);
    folder.writeShadow("Bonjour", "fr-FR", FieldType::description);
    // Text without a shadow was not seen on App Store Connect, so the absent keywords in the
    // answer leave it in place.
    folder.write("notes,idées", "fr-FR", FieldType::keywords);
    folder.write("Nouveau", "fr-FR", FieldType::promotionalText);
    // With a shadow, the empty answer counts as a text cleared on App Store Connect and replaces
    // the local edit.
    folder.writeShadow("Ancien", "fr-FR", FieldType::promotionalText);
    // Blank text does not count as something to keep, so it gives way to the empty answer even
    // without a shadow.
    folder.write("  \n", "fr-FR", FieldType::releaseNotes);
    client.enqueueAnswer("getAppStoreVersionLocalizations",
                         VersionList{versionLocalization("v-fr", "fr-FR", "Bonjour", std::nullopt, "", "")});

    store.pull(client, "1", editableContext());

    EXPECT_EQ(folder.read("fr-FR", FieldType::keywords), "notes,idées");
    // The shadow is written empty although the working text stays. That difference keeps keywords
    // pending, as a change to an existing locale rather than as a new one.
    EXPECT_EQ(folder.readShadow("fr-FR", FieldType::keywords), "");
    EXPECT_EQ(folder.read("fr-FR", FieldType::promotionalText), "");
    EXPECT_EQ(folder.read("fr-FR", FieldType::releaseNotes), "");
    const auto pending = MetadataDiff::pendingChanges(folder, std::vector<std::string>{"fr-FR"}, kAllFields);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].id(), "fr-FR/keywords");
    EXPECT_FALSE(pending[0].isNewLocale());
}

TEST_F(MetadataPullTest, LeavesFilesThatAlreadyHoldTheirTextAndReplacesTheOthers) {
    folder.ensureLocale("en-US");
    folder.write("Same", "en-US", FieldType::description);
    folder.writeShadow("Same", "en-US", FieldType::description);
    folder.write("Local edit", "en-US", FieldType::keywords);
    folder.writeShadow("Old", "en-US", FieldType::keywords);
    // A file replaced by a new one gets another inode, while one left alone keeps its own, so this
    // can tell a skipped write from a rewrite of the same text. The keywords check below confirms
    // that a real write does change it. lstat looks at the entry itself, not through a link.
    const auto inode = [&](const std::filesystem::path& path) {
        struct stat status {};
        EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
        return status.st_ino;
    };
    const auto sameWorking = inode(folder.fileURL("en-US", FieldType::description));
    const auto sameShadow = inode(folder.shadowURL("en-US", FieldType::description));
    const auto editedWorking = inode(folder.fileURL("en-US", FieldType::keywords));
    client.enqueueAnswer("getAppStoreVersionLocalizations",
                         VersionList{versionLocalization("v-en", "en-US", "Same", "New", "", "")});

    const auto summary = store.pull(client, "1", editableContext());

    // Counts the fields pulled, not the files touched: description is among the four though
    // neither of its copies was replaced.
    EXPECT_EQ(summary.writtenFields, 4);
    EXPECT_EQ(inode(folder.fileURL("en-US", FieldType::description)), sameWorking);
    EXPECT_EQ(inode(folder.shadowURL("en-US", FieldType::description)), sameShadow);
    EXPECT_NE(inode(folder.fileURL("en-US", FieldType::keywords)), editedWorking);
    EXPECT_EQ(folder.read("en-US", FieldType::keywords), "New");
    EXPECT_EQ(folder.readShadow("en-US", FieldType::keywords), "New");
    EXPECT_EQ(folder.readShadow("en-US", FieldType::promotionalText), "");
}

TEST_F(MetadataPullTest, FailingAppInfoListingThrowsAndKeepsTheVersionFieldsPulled) {
    client.enqueueAnswer("getAppStoreVersionLocalizations",
                         VersionList{versionLocalization("v-en", "en-US", "Desc", "k", "p", "w")});
    client.enqueueAnswer("getEditableAppInfo", appInfo("info-1"));
    // The failure hits the third request, when the version's texts and their shadows are already
    // on disk; they are not rolled back.
    client.enqueueFailure("getAppInfoLocalizations", ASCError::httpStatus(500, std::nullopt));

    EXPECT_THROW(store.pull(client, "1", editableContext()), ASCError);

    EXPECT_EQ(folder.read("en-US", FieldType::description), "Desc");
    EXPECT_EQ(folder.readShadow("en-US", FieldType::description), "Desc");
    EXPECT_EQ(folder.readShadow("en-US", FieldType::releaseNotes), "w");
}

// Codes that are not one plain component must never become paths; the user learns why they are missing.
TEST_F(MetadataPullTest, SkipsLocaleCodesThatAreNotPlainComponentsWithAWarning) {
    client.enqueueAnswer("getAppStoreVersionLocalizations",
                         VersionList{versionLocalization("v-x", "../escape", "Bad"),
                                     versionLocalization("v-en", "en-US", "Good")});
    client.enqueueAnswer("getEditableAppInfo", appInfo("info-1"));
    // Neither code can serve as a directory name: ../escape leads out of the root, and .pondrel is
    // the folder that holds the shadow copies.
    client.enqueueAnswer("getAppInfoLocalizations",
                         AppInfoList{appInfoLocalization("i-x", "../escape", "Bad"),
                                     appInfoLocalization("i-y", ".pondrel", "Hidden")});

    const auto summary = store.pull(client, "1", editableContext());

    EXPECT_EQ(summary.locales, std::vector<std::string>{"en-US"});
    // Only en-US counts, with its four version fields; both app info entries are skipped, so no
    // name or subtitle is written.
    EXPECT_EQ(summary.writtenFields, 4);
    // ../escape is in both listings but is reported once.
    EXPECT_EQ(summary.warnings,
              (std::vector<std::string>{
                  "Skipped locale \"../escape\" from App Store Connect: not a plain locale code.",
                  "Skipped locale \".pondrel\" from App Store Connect: not a plain locale code."}));
    EXPECT_FALSE(std::filesystem::exists(temp.path().parent_path() / "escape"));
    EXPECT_EQ(folder.existingLocaleCodes(), std::vector<std::string>{"en-US"});
}

// A listing that spells a known code otherwise ("en-us") beside en-US, and the copy an earlier pull left
// on disk under that name: one en-US column, nothing pending, the copy left as it is.
TEST_F(MetadataPullTest, AnotherSpellingOfAKnownCodeIsNoLocaleOfItsOwn) {
    // The folder accepts this spelling as a plain name, so the test can plant the old copy; only
    // the listings sort it out as a stray entry. Needs a file system that tells en-us from en-US.
    folder.ensureLocale("en-us");
    folder.write("Old copy", "en-us", FieldType::description);
    folder.writeShadow("Old copy", "en-us", FieldType::description);
    client.enqueueAnswer("getAppStoreVersionLocalizations",
                         VersionList{versionLocalization("v-en", "en-US", "Notes"),
                                     versionLocalization("v-x", "en-us", "Copy")});
    client.enqueueAnswer("getEditableAppInfo", appInfo("info-1"));
    // The app info knows the locale only by the other spelling, and the warning still comes once
    // for both listings.
    client.enqueueAnswer("getAppInfoLocalizations", AppInfoList{appInfoLocalization("i-x", "en-us", "Copy")});

    const auto summary = store.pull(client, "1", editableContext());

    EXPECT_EQ(summary.locales, std::vector<std::string>{"en-US"});
    EXPECT_EQ(summary.warnings, std::vector<std::string>{"Skipped locale \"en-us\" from App Store Connect: "
                                                         "another spelling of en-US."});
    EXPECT_EQ(folder.existingLocaleCodes(), std::vector<std::string>{"en-US"});
    EXPECT_EQ(folder.strayEntryNames(), std::vector<std::string>{"en-us"});
    EXPECT_EQ(MetadataSnapshot::read(folder).locales(), std::vector<std::string>{"en-US"});
    // The stray copy is left out here too, so it is not offered for a push as a second locale.
    EXPECT_TRUE(MetadataDiff::pendingChanges(folder, std::nullopt, kAllFields).empty());
    EXPECT_EQ(folder.read("en-us", FieldType::description), "Old copy");
    EXPECT_EQ(folder.readShadow("en-us", FieldType::description), "Old copy");
}

// A file named like a locale where its folder belongs, and a link to a folder elsewhere, cost those two
// locales alone: the locales after them and every name and subtitle are pulled, nothing goes through the
// link, and the warnings and the list of skipped entries name them by their place below the metadata
// folder, never by a full path.
TEST_F(MetadataPullTest, AFileOrALinkWhereALocaleBelongsSkipsThatLocaleAlone) {
    const auto context = editableContext();
    // Scoped by a context, the root is ios/next below Notes; the warnings name entries from that
    // point on.
    const MetadataFolder tree = MetadataFolder(temp.path() / "Notes").scoped(context);
    std::filesystem::create_directories(tree.rootURL());
    std::ofstream(tree.rootURL() / "it") << "not a folder";
    // A file whose name is no locale code costs no warning and is not among the stray entries.
    std::ofstream(tree.rootURL() / "README") << "my notes";
    const auto elsewhere = temp.path() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directory_symlink(elsewhere, tree.rootURL() / "ja");
    // de-DE comes before the blocked it and ja, and ko after them, so a pull that stopped at the
    // first obstacle would lose ko.
    client.enqueueAnswer(
        "getAppStoreVersionLocalizations",
        VersionList{versionLocalization("v-de", "de-DE", "Beschreibung"),
                    versionLocalization("v-it", "it", "Descrizione"),
                    versionLocalization("v-ja", "ja", "説明"), versionLocalization("v-ko", "ko", "설명")});
    client.enqueueAnswer("getEditableAppInfo", appInfo("info-1"));
    // Lists it and ja again, this time first, to show that the names of de-DE and ko still arrive;
    // each blocked locale is warned about once.
    client.enqueueAnswer("getAppInfoLocalizations",
                         AppInfoList{appInfoLocalization("i-it", "it", "Note", "Veloce"),
                                     appInfoLocalization("i-ja", "ja", "ノート", ""),
                                     appInfoLocalization("i-de", "de-DE", "Notizen", "Schnell"),
                                     appInfoLocalization("i-ko", "ko", "노트", "")});

    // The fixture's store writes at the temporary root, so this test needs one for the scoped
    // tree.
    const auto summary = MetadataStore(tree).pull(client, "1", context);

    EXPECT_EQ(summary.locales, (std::vector<std::string>{"de-DE", "ko"}));
    // de-DE and ko, each with four version fields and two app info fields: 2 * 6 = 12.
    EXPECT_EQ(summary.writtenFields, 12);
    EXPECT_EQ(summary.warnings,
              (std::vector<std::string>{
                  "Skipped locale \"it\": ios/next/it is a file, not a folder, so its texts were not pulled.",
                  "Skipped locale \"ja\": ios/next/ja is a symbolic link, which is never followed, so its "
                  "texts were not pulled."}));
    EXPECT_EQ(tree.read("de-DE", FieldType::name), "Notizen");
    EXPECT_EQ(tree.read("ko", FieldType::description), "설명");
    EXPECT_EQ(tree.readShadow("ko", FieldType::name), "노트");
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    EXPECT_TRUE(std::filesystem::is_regular_file(tree.rootURL() / "it"));
    EXPECT_TRUE(std::filesystem::is_symlink(tree.rootURL() / "ja"));
    EXPECT_EQ(tree.existingLocaleCodes(), (std::vector<std::string>{"de-DE", "ko"}));
    EXPECT_EQ(tree.strayEntryNames(), (std::vector<std::string>{"it", "ja"}));
    EXPECT_TRUE(MetadataDiff::pendingChanges(tree, std::nullopt, kAllFields).empty());
}

TEST_F(MetadataPullTest, VersionWithoutLocalizationsStillPullsTheAppInfo) {
    // Nothing is queued for the version listing; the test relies on the fake then giving no
    // localizations.
    client.enqueueAnswer("getEditableAppInfo", appInfo("info-1", "READY_FOR_SALE"));
    client.enqueueAnswer("getAppInfoLocalizations",
                         AppInfoList{appInfoLocalization("i-ja", "ja", "名前", "")});

    const auto summary = store.pull(client, "1", editableContext());

    // Name and subtitle of ja: the empty subtitle counts, but the version fields, which had no
    // localization, do not.
    EXPECT_EQ(summary.writtenFields, 2);
    // Comes from the app info, not from the context, whose version is in PREPARE_FOR_SUBMISSION.
    EXPECT_EQ(summary.appInfoState, "READY_FOR_SALE");
    EXPECT_EQ(folder.read("ja", FieldType::name), "名前");
}

}  // namespace
}  // namespace vantrel
