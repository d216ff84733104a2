#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Time.hpp"
#include "Server/Registry/ToolRegistry.hpp"
#include "Server/Snapshots/MetadataSnapshotStore.hpp"
#include "Server/ToolSupport/MetadataPayload.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"
#include "Server/Tools/DiffMetadataTool.hpp"
#include "Server/Tools/SnapshotTools.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::mcp {
namespace {

namespace fs = std::filesystem;
using vantrel::testing::FakeASCClient;
using Apps = std::vector<ASCResource<ASCAppAttributes>>;
using Version = ASCResource<AppStoreVersionAttributes>;
using VersionLocs = std::vector<ASCResource<AppStoreVersionLocalizationAttributes>>;
using InfoLocs = std::vector<ASCResource<AppInfoLocalizationAttributes>>;

using testing::errorText;
using testing::resourceList;

// Sets a file's modification time to whole seconds since 1970.
void setModified(const fs::path& file, std::int64_t seconds) {
    // The first entry is the access time and the second the modification time. Both get the same
    // second with zero nanoseconds, so the order of a listing depends on nothing but the numbers a
    // test passes in.
    const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    // A fatal assertion needs a function returning void. It leaves this helper but not the calling
    // test, which goes on with the old date.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

// Returns the permission bits alone. The mask drops the file type bits, so a folder can be
// compared with 0700 and a file with 0600 directly.
mode_t modeOf(const fs::path& path) {
    struct stat status {};
    // A fatal assertion cannot be used in a function that returns a value. If stat fails, the
    // zeroed struct makes the result 0, which matches none of the expected modes.
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

// Keeps the order of the entries, because the tests use the result to check sorting as well as
// content.
std::vector<std::string> names(const std::vector<MetadataSnapshotEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries)
        out.push_back(entry.name);
    return out;
}

TEST(MetadataSnapshotStoreTest, SavesOwnerOnlyAndReplacesASnapshotOfTheSameName) {
    vantrel::testing::TemporaryFolder folder;
    const MetadataSnapshotStore store(folder.path() / "snapshots");
    const fs::path first = store.save("com.x.notes", "v1", "{\"a\":1}");
    EXPECT_EQ(first, folder.path() / "snapshots" / "com.x.notes" / "v1.json");
    // Saving under a used name overwrites it: the path stays the same, the new text is read back,
    // and the listing still holds one entry.
    const fs::path second = store.save("com.x.notes", "v1", "{\"a\":2}");
    EXPECT_EQ(second, first);
    EXPECT_EQ(files::readFileIfExists(first), "{\"a\":2}");
    EXPECT_EQ(names(store.list("com.x.notes")), std::vector<std::string>{"v1"});
    // The modes are read after the second save, so they also show that replacing a snapshot does
    // not widen access to the file or its two folders.
    EXPECT_EQ(modeOf(folder.path() / "snapshots"), 0700u);
    EXPECT_EQ(modeOf(first.parent_path()), 0700u);
    EXPECT_EQ(modeOf(first), 0600u);

    // A name with dots keeps them; one ending in .json gets a second extension.
    EXPECT_EQ(store.save("com.x.notes", "v1.json", "{}").filename(), "v1.json.json");
    // Both parts of the path are checked as names: the snapshot name when saving and the app's
    // folder name when listing. Otherwise ".." would lead out of the store's folder.
    EXPECT_THROW(store.save("com.x.notes", "../v2", "{}"), std::invalid_argument);
    EXPECT_THROW(store.list(".."), std::invalid_argument);
}

TEST(MetadataSnapshotStoreTest, ListsJsonFilesNewestFirstWithoutCreatingTheFolder) {
    vantrel::testing::TemporaryFolder folder;
    const MetadataSnapshotStore store(folder.path() / "snapshots");
    // Listing is a pure read. A store folder that does not exist gives an empty list, and the next
    // line makes sure that asking did not create it.
    EXPECT_TRUE(store.list("com.x.notes").empty());
    EXPECT_FALSE(fs::exists(folder.path() / "snapshots"));

    const fs::path app = folder.path() / "snapshots" / "com.x.notes";
    // "a.b" is here because its name holds a dot: just the last extension may be cut off, so
    // a.b.json must be listed as "a.b" and not as "a".
    for (const char* name : {"old", "new", "a.b", "same-1", "same-2"})
        store.save("com.x.notes", name, "{}");
    // Neither this file nor the next may be listed, since the extension has to be exactly ".json"
    // in lower case. Eight files and links in the folder therefore give six entries.
    std::ofstream(app / "notes.txt") << "x";
    std::ofstream(app / "upper.JSON") << "{}";
    fs::create_symlink(app / "nowhere", app / "dangling.json");  // its date cannot be read
    // The files were saved moments apart, so their own dates would not give a dependable order.
    // Explicit dates do: "new" is 86401 seconds after "old", and "a.b" one second after it.
    setModified(app / "old.json", 1767225600);                   // 2026-01-01T00:00:00Z
    setModified(app / "new.json", 1767312001);
    setModified(app / "a.b.json", 1767225601);
    setModified(app / "same-1.json", 1767225700);
    setModified(app / "same-2.json", 1767225700);

    const auto entries = store.list("com.x.notes");
    std::vector<std::string> listed = names(entries);
    // Fatal, because the lines below index up to entry 5 and would read past the end of a shorter
    // list.
    ASSERT_EQ(listed.size(), 6u);
    EXPECT_EQ(listed[0], "new");
    // Equal dates keep the folder's order, whatever it is.
    EXPECT_EQ((std::set<std::string>{listed[1], listed[2]}), (std::set<std::string>{"same-1", "same-2"}));
    // "a.b" comes before "old" by its one extra second, so whole seconds are told apart. The entry
    // without a readable date goes last instead of being dropped or failing the listing.
    EXPECT_EQ((std::vector<std::string>(listed.begin() + 3, listed.end())),
              (std::vector<std::string>{"a.b", "old", "dangling"}));
    EXPECT_EQ(snapshotTimeText(entries[0].modifiedAt), "2026-01-02T00:00:01Z");
    // An unreadable date is shown as the first moment of year 1, which is also why it sorts behind
    // the real dates.
    EXPECT_EQ(snapshotTimeText(entries[5].modifiedAt), "0001-01-01T00:00:00Z");
}

// Adds keywords to the shared builder's result and derives the id from the locale, so "ja" becomes
// "vl-ja". The locale is not moved: the same call also reads it for the id, and the order in which
// arguments are evaluated is unspecified.
ASCResource<AppStoreVersionLocalizationAttributes> versionLoc(std::string locale, std::string description,
                                                              std::string keywords) {
    auto l = testing::versionLoc("vl-" + locale, locale, std::move(description));
    l.attributes.keywords = std::move(keywords);
    return l;
}

// The counterpart for name and subtitle. Its "il-" prefix keeps these ids apart from the "vl-" ids
// of the same locale.
ASCResource<AppInfoLocalizationAttributes> infoLoc(std::string locale, std::string name,
                                                   std::string subtitle) {
    return testing::infoLoc("il-" + locale, locale, std::move(name), std::move(subtitle));
}

// A fake App Store Connect whose live metadata the test changes between calls.
class MetadataSnapshotToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler captures the fixture and copies app_ when it is called, not when it is set.
        // A test can therefore change the name or bundle id after SetUp and the next tool run sees
        // it.
        client_.setHandler<Apps>("getApps", [this](const JSON&) { return Apps{app_}; });
        // The editable version and the app info below are the same on each call. What varies in
        // these tests is the app and the two lists of localizations.
        client_.setHandler<std::optional<Version>>("getEditableAppStoreVersion", [](const JSON&) {
            return std::optional(testing::version("v1", "IOS", "2.1", "PREPARE_FOR_SUBMISSION"));
        });
        client_.setHandler<std::optional<ASCResource<AppInfoAttributes>>>(
            "getEditableAppInfo", [](const JSON&) { return std::optional(testing::appInfo("info-1")); });
        client_.setHandler<VersionLocs>("getAppStoreVersionLocalizations",
                                        [this](const JSON&) { return live_; });
        client_.setHandler<InfoLocs>("getAppInfoLocalizations", [this](const JSON&) { return liveInfo_; });
        // de-DE has version texts but no app info entry below, so a payload has to be put together
        // from two lists that do not name the same locales.
        live_ = {versionLoc("de-DE", "Notizen", "notiz"), versionLoc("en-US", "Notes", "notes,pad"),
                 versionLoc("ja", "メモ", "メモ")};
        liveInfo_ = {infoLoc("en-US", "Notes", "Write it down"), infoLoc("ja", "メモ", "")};
    }

    template <class Tool>
    JSON run(const JSON& arguments) {
        // Refusals and file errors leave Tool::run as exceptions and pass straight through this
        // helper to errorText or EXPECT_THROW. What it returns is the parsed JSON of a successful
        // run.
        const auto outcome = Tool::run(client_, JSONValue(arguments));
        EXPECT_FALSE(outcome.isError());
        return JSON::parse(outcome.text);
    }
    fs::path appFolder() const {
        // Spells the path out instead of asking the code under test, so a change of the storage
        // place shows up as a failure. The last part is the bundle id of app_ as first set.
        return home_.dataHome() / "Pondrel" / "com.quenlow.pondrel" / "snapshots" / "com.x.notes";
    }
    // Writes past the store on purpose, so that a test can plant content the snapshot tool would
    // not produce, such as broken JSON or a bare array. The temporary stream closes at the end of
    // its statement, so the text is on disk before a diff reads it.
    void writeSnapshot(const std::string& name, const std::string& text) {
        fs::create_directories(appFolder());
        std::ofstream(appFolder() / (name + ".json")) << text;
    }
    // Without a second name the key is left out entirely, which selects the comparison with live
    // data. An empty string would not do the same: it is refused as a name.
    JSON diff(const std::string& before, const std::optional<std::string>& after = std::nullopt) {
        JSON arguments = {{"app", "Notes"}, {"snapshot", before}};
        if (after)
            arguments["against_snapshot"] = *after;
        return run<DiffMetadataTool>(arguments);
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    vantrel::testing::TemporaryHome home_;
    FakeASCClient client_;
    ASCResource<ASCAppAttributes> app_ = testing::app("100", "Notes", "com.x.notes");
    VersionLocs live_;
    InfoLocs liveInfo_;
};

TEST_F(MetadataSnapshotToolsTest, SnapshotStoresThePayloadAndListShowsIt) {
    const JSON saved = run<SnapshotMetadataTool>({{"app", "Notes"}, {"name", "before-launch"}});
    const fs::path file = appFolder() / "before-launch.json";
    const auto text = files::readFileIfExists(file);
    // Fatal, because the optional is dereferenced right below.
    ASSERT_TRUE(text);
    // The payload is fetched a second time and must match the file byte for byte. This works
    // because the handlers return the same data again, and it would break if the payload held
    // something that varies per call, such as the time of saving.
    EXPECT_EQ(*text, prettyJSON(fetchMetadataPayload(client_, app_)));
    // The empty Japanese subtitle is stored as an empty string and not left out.
    EXPECT_EQ(JSON::parse(*text)["locales"]["ja"]["subtitle"], "");
    const auto bytes = static_cast<std::int64_t>(fs::file_size(file));
    EXPECT_EQ(saved["snapshot"],
              (JSON{{"name", "before-launch"}, {"path", file.string()}, {"bytes", bytes}}));
    // The extra parentheses keep the preprocessor from splitting the braces at their commas into
    // several macro arguments.
    EXPECT_EQ(saved["app"], (JSON{{"bundleId", "com.x.notes"}, {"name", "Notes"}}));
    EXPECT_EQ(saved["summary"], "Saved snapshot 'before-launch' for Notes (" + std::to_string(bytes) +
                                    " bytes) at " + file.string() + ".");

    // Gives the file a known date, so that the listed time can be compared as exact text.
    setModified(file, 1767225600);
    const JSON listed = run<ListMetadataSnapshotsTool>({{"app", "Notes"}});
    // JSON::array makes the outer braces a list with one object in it, where plain nested braces
    // could be read as another shape.
    EXPECT_EQ(listed["snapshots"],
              (JSON::array({{{"name", "before-launch"}, {"modifiedAt", "2026-01-01T00:00:00Z"}}})));
    EXPECT_EQ(listed["count"], 1);
    EXPECT_EQ(listed["summary"], "1 snapshot(s) for Notes.");
}

TEST_F(MetadataSnapshotToolsTest, ANameAtTheBoundIsSavedWhole) {
    // 200 bytes is the longest name accepted; the refusal cases below try 201. The reported name
    // must be complete, not shortened as it is in a refusal message.
    const std::string name(200, 'n');
    EXPECT_EQ(run<SnapshotMetadataTool>({{"app", "Notes"}, {"name", name}})["snapshot"]["name"], name);
    EXPECT_TRUE(fs::exists(appFolder() / (name + ".json")));
}

TEST_F(MetadataSnapshotToolsTest, AbsentNullOrEmptyNameGivesATimeName) {
    // The generated name is a UTC time with ':' turned into '-' and 'T' into '_', for example
    // 2026-01-01_00-00-00Z.
    const std::regex timeName(R"(\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}Z)");
    for (const JSON& arguments : {JSON{{"app", "Notes"}}, JSON{{"app", "Notes"}, {"name", ""}},
                                  JSON{{"app", "Notes"}, {"name", nullptr}}}) {
        // The name is taken from the clock, so it is checked to lie between two readings around
        // the run. Comparing as text works because the fields have fixed widths and go from year
        // down to second. Equality is allowed, as the three often fall within one second.
        const std::string before = iso8601(std::chrono::system_clock::now());
        const std::string name = run<SnapshotMetadataTool>(arguments)["snapshot"]["name"];
        const std::string after = iso8601(std::chrono::system_clock::now());
        EXPECT_TRUE(std::regex_match(name, timeName)) << name;
        auto asName = [](std::string t) {
            std::replace(t.begin(), t.end(), ':', '-');
            std::replace(t.begin(), t.end(), 'T', '_');
            return t;
        };
        EXPECT_LE(asName(before), name);
        EXPECT_GE(asName(after), name);
        // Checks that the file exists and does not count files: runs within the same second get
        // the same name and replace each other.
        EXPECT_TRUE(fs::exists(appFolder() / (name + ".json")));
    }
}

TEST_F(MetadataSnapshotToolsTest, AppWithoutNameIsReportedByItsBundleIdAndListingNothingCreatesNoFolder) {
    app_.attributes.name.reset();
    // With no name left to match, the app is found by its bundle id.
    const JSON listed = run<ListMetadataSnapshotsTool>({{"app", "com.x.notes"}});
    EXPECT_EQ(listed["count"], 0);
    EXPECT_EQ(listed["snapshots"], JSON::array());
    EXPECT_EQ(listed["summary"], "0 snapshot(s) for com.x.notes.");
    // The missing name shows up in two ways: the structured field is an empty string, while the
    // summary falls back to the bundle id.
    EXPECT_EQ(listed["app"], (JSON{{"bundleId", "com.x.notes"}, {"name", ""}}));
    // Looks at the parent of the app's folder, so the listing may not have created the shared
    // snapshots folder either.
    EXPECT_FALSE(fs::exists(appFolder().parent_path()));

    const JSON saved = run<SnapshotMetadataTool>({{"app", "com.x.notes"}, {"name", "s"}});
    EXPECT_TRUE(saved["summary"].get<std::string>().starts_with("Saved snapshot 's' for com.x.notes ("));
    app_.attributes.name = "";  // a present but empty name is used as it stands
    EXPECT_EQ(run<ListMetadataSnapshotsTool>({{"app", "com.x.notes"}})["summary"], "1 snapshot(s) for .");
}

// One refused call: which tool to run, with what arguments, and the whole error text it must give.
struct RefusalCase {
    std::string tool;  // "snapshot", "list" or "diff"
    JSON arguments;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase. A failing case is then reported by its tool and arguments instead of raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.tool << " " << c.arguments.dump();
}

// Adds the parameter through WithParamInterface because the fixture already derives from
// ::testing::Test. Deriving from TestWithParam as well would bring in a second Test base.
class SnapshotRefusalTest : public MetadataSnapshotToolsTest,
                            public ::testing::WithParamInterface<RefusalCase> {
protected:
    // Runs the tool named by the case and returns its error text. A tool name other than
    // "snapshot" or "list" falls through to the diff.
    std::string refusal() {
        return errorText([&] {
            const JSON& arguments = GetParam().arguments;
            if (GetParam().tool == "snapshot")
                run<SnapshotMetadataTool>(arguments);
            else if (GetParam().tool == "list")
                run<ListMetadataSnapshotsTool>(arguments);
            else
                run<DiffMetadataTool>(arguments);
        });
    }
};

// A refused name is refused before any request; nothing is written.
TEST_P(SnapshotRefusalTest, RefusesNamesThatAreNoPlainFileNameBeforeAnyRequest) {
    // The refusal has to run first, since the two checks after it look at what the call left
    // behind. No recorded call means that not even the app lookup took place.
    EXPECT_EQ(refusal(), GetParam().expected);
    EXPECT_TRUE(client_.calls().empty());
    EXPECT_FALSE(fs::exists(appFolder().parent_path()));
}

// Builds the full message around the name as it is quoted, which for a long name is the shortened
// form and for an empty one just ''.
std::string refusedName(const std::string& name) {
    return "Invalid argument: Snapshot name '" + name +
           "' cannot be used as a file name — give one plain name of at most 200 bytes without '/' or a "
           "leading '.', other than '.' and '..'.";
}

// Its temporary sibling would be longer than a file name may be.
const std::string kTooLong(201, 'a');
// A refused name is quoted up to a limit: of the 201 letters the message shows 80 and an ellipsis.
const std::string kQuotedTooLong = std::string(80, 'a') + "…";

// The length is given because construction from a plain C string would stop at the NUL and yield
// "a", which is a valid name.
const std::string kNul("a\0b", 3);
const std::string kMissingApp = "Invalid argument: missing required string 'app'";

// Some cases pin an order or a difference. A blank app together with a bad name reports the app,
// so that is checked first. A number as name is a type error, not a bad file name. An empty
// against_snapshot is refused, whereas an empty name makes the snapshot tool choose one from the
// time.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotRefusalTest,
    ::testing::Values(
        RefusalCase{"snapshot", {{"app", "Notes"}, {"name", "a/b"}}, refusedName("a/b")},
        RefusalCase{"snapshot", {{"app", "Notes"}, {"name", ".."}}, refusedName("..")},
        RefusalCase{"snapshot", {{"app", "Notes"}, {"name", ".hidden"}}, refusedName(".hidden")},
        RefusalCase{"snapshot", {{"app", "Notes"}, {"name", kNul}}, refusedName(kNul)},
        RefusalCase{"snapshot", {{"app", "Notes"}, {"name", kTooLong}}, refusedName(kQuotedTooLong)},
        RefusalCase{"snapshot", {{"app", "Notes"}, {"name", 42}}, "Invalid argument: name must be a string"},
        RefusalCase{"diff", {{"app", "Notes"}, {"snapshot", kTooLong}}, refusedName(kQuotedTooLong)},
        RefusalCase{"snapshot", {{"app", " "}, {"name", "a/b"}}, kMissingApp},
        RefusalCase{"list", {{"app", ""}}, kMissingApp},
        RefusalCase{"diff", {{"app", "Notes"}}, "Invalid argument: missing required string 'snapshot'"},
        RefusalCase{"diff", {{"app", "Notes"}, {"snapshot", "."}}, refusedName(".")},
        RefusalCase{"diff",
                    {{"app", "Notes"}, {"snapshot", "ok"}, {"against_snapshot", "../other"}},
                    refusedName("../other")},
        RefusalCase{
            "diff", {{"app", "Notes"}, {"snapshot", "ok"}, {"against_snapshot", ""}}, refusedName("")},
        RefusalCase{
            "diff", {{"app", "Notes"}, {"snapshot", "ok"}, {"against_snapshot", kNul}}, refusedName(kNul)}));

TEST_F(MetadataSnapshotToolsTest, AppWithoutAUsableBundleIdIsRefusedByAllThreeTools) {
    const JSON snapshot = {{"app", "Notes"}, {"name", "s"}};
    const JSON list = {{"app", "Notes"}};
    const JSON diffArgs = {{"app", "Notes"}, {"snapshot", "s"}};
    // An absent and an empty bundle id give the same message. One that is present but no plain
    // folder name gives another, because it would become part of the path.
    for (const auto& [bundleId, expected] : std::vector<std::pair<std::optional<std::string>, std::string>>{
             {std::nullopt, "Invalid argument: App resolved but has no bundleId on ASC."},
             {"", "Invalid argument: App resolved but has no bundleId on ASC."},
             {"..", "Invalid argument: The bundleId '..' from ASC cannot name a snapshot folder."},
             {"com/x", "Invalid argument: The bundleId 'com/x' from ASC cannot name a snapshot folder."}}) {
        app_.attributes.bundleId = bundleId;
        EXPECT_EQ(errorText([&] { run<SnapshotMetadataTool>(snapshot); }), expected);
        EXPECT_EQ(errorText([&] { run<ListMetadataSnapshotsTool>(list); }), expected);
        // No snapshot "s" exists, yet the message is about the bundle id, so the diff settles the
        // folder before it looks for the file.
        EXPECT_EQ(errorText([&] { run<DiffMetadataTool>(diffArgs); }), expected);
    }
    EXPECT_EQ(client_.callCount("getEditableAppStoreVersion"), 0u);  // nothing was fetched
    EXPECT_FALSE(fs::exists(home_.dataHome() / "Pondrel"));
}

TEST_F(MetadataSnapshotToolsTest, DiffAgainstLiveAndAgainstASecondSnapshot) {
    run<SnapshotMetadataTool>({{"app", "Notes"}, {"name", "s1"}});
    // Compared with s1, de-DE is gone, fr-FR is new, en-US has other keywords and ja is unchanged.
    // With the subtitle changed below, that makes two field changes over the two common locales,
    // en-US and ja.
    live_ = {versionLoc("en-US", "Notes", "notes,pad,todo"), versionLoc("fr-FR", "Notes", "notes"),
             versionLoc("ja", "メモ", "メモ")};
    liveInfo_ = {infoLoc("en-US", "Notes", "Write it all down"), infoLoc("ja", "メモ", "")};

    const JSON live = diff("s1");
    // Subtitle precedes keywords because fields follow a fixed order, not the alphabet. The texts
    // of de-DE and fr-FR do not appear here: a locale found on one side is reported in the added
    // or removed list instead.
    const JSON expectedChanges = JSON::array(
        {{{"locale", "en-US"}, {"field", "subtitle"}, {"from", "Write it down"}, {"to", "Write it all down"}},
         {{"locale", "en-US"}, {"field", "keywords"}, {"from", "notes,pad"}, {"to", "notes,pad,todo"}}});
    EXPECT_EQ(live["changes"], expectedChanges);
    // Braces around a single string build a one-element array, which is the shape of these lists.
    EXPECT_EQ(live["addedLocales"], JSON{"fr-FR"});
    EXPECT_EQ(live["removedLocales"], JSON{"de-DE"});
    EXPECT_EQ(live["before"], "snapshot:s1");
    EXPECT_EQ(live["after"], "live ASC");
    EXPECT_EQ(live["app"], (JSON{{"bundleId", "com.x.notes"}, {"name", "Notes"}}));
    EXPECT_EQ(live["summary"], "2 field change(s) across 2 common locale(s); 1 added, 1 removed.");

    // Saves the live data unchanged, so comparing s1 with s2 must give the same result as
    // comparing s1 with live. The calls are cleared next because this save did fetch the version.
    run<SnapshotMetadataTool>({{"app", "Notes"}, {"name", "s2"}});
    client_.clearCalls();
    const JSON between = diff("s1", "s2");
    EXPECT_EQ(between["changes"], expectedChanges);
    EXPECT_EQ(between["after"], "snapshot:s2");
    EXPECT_EQ(between["summary"], live["summary"]);
    EXPECT_EQ(client_.callCount("getEditableAppStoreVersion"), 0u);  // two snapshots need no fetch

    // Comparing a snapshot with itself is allowed. The three common locales are en-US, fr-FR and
    // ja.
    const JSON itself = diff("s2", "s2");
    EXPECT_EQ(itself["changes"], JSON::array());
    EXPECT_EQ(itself["summary"], "0 field change(s) across 3 common locale(s); 0 added, 0 removed.");
}

TEST_F(MetadataSnapshotToolsTest, DiffReadsMissingNullAndOtherKindsAsEmptyAndComparesCanonically) {
    writeSnapshot("a", R"({"locales":{
        "en-US":{"name":null,"subtitle":null,"description":"Caf\u00e9","keywords":"Notes","promotionalText":5,
                 "whatsNew":"a","supportUrl":{"x":1}},
        "de-DE":"not an object",
        "es-ES":{"marketingUrl":"https://a"},
        "fr-FR":{"name":"x"}}})");
    // Comparison ignores how an accent is composed, but not case or a trailing space, so "Notes"
    // against "notes" and "a" against "a " are changes. An unknown field is skipped, and null
    // against a missing field is no change. The common locales are de-DE, en-US and es-ES.
    writeSnapshot("b", R"({"locales":{
        "en-US":{"name":"","subtitle":"Now with sync","description":"Cafe\u0301","keywords":"notes",
                 "promotionalText":"","whatsNew":"a ","marketingUrl":null,"extra":"ignored"},
        "de-DE":{"name":"Notizen"},
        "es-ES":{"marketingUrl":"https://a","name":null},
        "it-IT":{"name":"y"}}})");
    const JSON result = diff("a", "b");
    // Flattens each change to "locale/field:from>to", so that order and content are checked in one
    // comparison. Reading "from" as a string also requires a missing value to be reported as empty
    // text, not null.
    std::vector<std::string> changed;
    for (const auto& change : result["changes"])
        changed.push_back(change["locale"].get<std::string>() + "/" + change["field"].get<std::string>() +
                          ":" + change["from"].get<std::string>() + ">" + change["to"].get<std::string>());
    // By locale, then in field order; a precomposed é equals e with a combining accent.
    EXPECT_EQ(changed, (std::vector<std::string>{"de-DE/name:>Notizen", "en-US/subtitle:>Now with sync",
                                                 "en-US/keywords:Notes>notes", "en-US/whatsNew:a>a "}));
    EXPECT_EQ(result["addedLocales"], JSON{"it-IT"});
    EXPECT_EQ(result["removedLocales"], JSON{"fr-FR"});
    EXPECT_EQ(result["summary"], "4 field change(s) across 3 common locale(s); 1 added, 1 removed.");
}

TEST_F(MetadataSnapshotToolsTest, DiffCountsAPayloadWithoutALocalesObjectAsHavingNoLocales) {
    // Here "locales" is an array, and in the next file the root itself is one. Both are read as
    // having no locales instead of failing, so each locale of the other side counts as added or
    // removed.
    writeSnapshot("array", R"({"locales":["en-US"]})");
    writeSnapshot("bare", R"([1,2])");
    writeSnapshot("two", R"({"locales":{"en-US":{},"ja":{}}})");
    EXPECT_EQ(diff("array", "two")["addedLocales"], (JSON{"en-US", "ja"}));
    const JSON removed = diff("two", "bare");
    EXPECT_EQ(removed["removedLocales"], (JSON{"en-US", "ja"}));
    EXPECT_EQ(removed["summary"], "0 field change(s) across 0 common locale(s); 0 added, 2 removed.");
}

TEST_F(MetadataSnapshotToolsTest, DiffFailuresOfTheBeforeAndAfterFiles) {
    const std::string notFound =
        "Invalid argument: Snapshot 'gone' not found for com.x.notes. Use vantrel_list_metadata_snapshots to "
        "see what's saved.";
    EXPECT_EQ(errorText([&] { diff("gone"); }), notFound);
    // A folder in the file's place is treated like a missing file on the before side.
    fs::create_directories(appFolder() / "gone.json");  // there, but no readable file
    EXPECT_EQ(errorText([&] { diff("gone"); }), notFound);
    // The before snapshot is read first, so when that fails nothing is fetched from the live side.
    EXPECT_EQ(client_.callCount("getEditableAppStoreVersion"), 0u);

    writeSnapshot("good", R"({"locales":{}})");
    writeSnapshot("broken", "{not json");
    // On the after side a missing file surfaces as a FileError, not as the message with the hint.
    // "good" has to be valid so that the run gets as far as the second file.
    EXPECT_THROW(diff("good", "missing"), files::FileError);
    EXPECT_THROW(diff("good", "gone"), files::FileError);
    // Text that is no JSON raises the same decode error on either side.
    EXPECT_THROW(diff("good", "broken"), JSONDecodeError);
    EXPECT_THROW(diff("broken"), JSONDecodeError);
}

// The whole road: registry, real client, stand-in App Store Connect, files under a temporary home.
TEST(MetadataSnapshotRegistryTest, SnapshotListAndDiffThroughTheRegistryAgainstTheStandIn) {
    vantrel::testing::TemporaryHome home;
    vantrel::testing::StandInASC standIn;
    // The registry talks to standIn, which is declared before it and so is destroyed after it.
    ToolRegistry registry = testing::standInRegistry(standIn);
    standIn.serveDocument("GET", "/v1/apps",
                          resourceList("apps", {{"100", {{"name", "Notes"}, {"bundleId", "com.x.notes"}}}}));
    standIn.serveDocument(
        "GET", "/v1/apps/100/appStoreVersions",
        resourceList("appStoreVersions", {{"v1",
                                           {{"platform", "IOS"},
                                            {"versionString", "2.1"},
                                            {"appStoreState", "PREPARE_FOR_SUBMISSION"}}}}));
    standIn.serveDocument("GET", "/v1/apps/100/appInfos", resourceList("appInfos", {{"info-1"}}));
    // Replaces both localization documents at once. Calling it again between tool calls is how the
    // live data changes here.
    const auto serveLocales = [&](const JSON& versionLocales, const JSON& infoLocales) {
        std::vector<testing::ListedResource> versions;
        for (const auto& [locale, description] : versionLocales.items())
            versions.push_back({"vl-" + locale, {{"locale", locale}, {"description", description}}});
        std::vector<testing::ListedResource> infos;
        for (const auto& [locale, name] : infoLocales.items())
            infos.push_back({"il-" + locale, {{"locale", locale}, {"name", name}}});
        standIn.serveDocument("GET", "/v1/appStoreVersions/v1/appStoreVersionLocalizations",
                              resourceList("appStoreVersionLocalizations", versions));
        standIn.serveDocument("GET", "/v1/appInfos/info-1/appInfoLocalizations",
                              resourceList("appInfoLocalizations", infos));
    };
    // The registry turns failures into an outcome with an error flag, so the flag is checked here
    // and its text is printed if a call fails.
    const auto call = [&](const std::string& tool, const JSON& arguments) {
        const auto outcome = registry.invoke(tool, JSONValue(arguments));
        EXPECT_FALSE(outcome.isError()) << outcome.text;
        return JSON::parse(outcome.text);
    };

    serveLocales({{"en-US", "Take notes"}, {"de-DE", "Notizen"}}, {{"en-US", "Notes"}});
    // "notes" finds the app called "Notes", so the lookup does not depend on case.
    const JSON saved = call("vantrel_snapshot_metadata", {{"app", "notes"}, {"name", "s1"}});
    const fs::path file =
        home.dataHome() / "Pondrel" / "com.quenlow.pondrel" / "snapshots" / "com.x.notes" / "s1.json";
    EXPECT_EQ(saved["snapshot"]["path"], file.string());
    EXPECT_EQ(JSON::parse(*files::readFileIfExists(file))["version"]["wasEditable"], true);

    // The second state drops de-DE, adds ja and changes the en-US description. This leaves en-US
    // as the one common locale, with one change.
    serveLocales({{"en-US", "Take notes fast"}, {"ja", "メモ"}}, {{"en-US", "Notes"}});
    const JSON live = call("vantrel_diff_metadata", {{"app", "notes"}, {"snapshot", "s1"}});
    EXPECT_EQ(live["changes"], JSON::array({{{"locale", "en-US"},
                                             {"field", "description"},
                                             {"from", "Take notes"},
                                             {"to", "Take notes fast"}}}));
    EXPECT_EQ(live["summary"], "1 field change(s) across 1 common locale(s); 1 added, 1 removed.");

    call("vantrel_snapshot_metadata", {{"app", "notes"}, {"name", "s2"}});
    const JSON between =
        call("vantrel_diff_metadata", {{"app", "notes"}, {"snapshot", "s1"}, {"against_snapshot", "s2"}});
    EXPECT_EQ(between["changes"], live["changes"]);
    EXPECT_EQ(between["addedLocales"], JSON{"ja"});
    EXPECT_EQ(between["removedLocales"], JSON{"de-DE"});

    EXPECT_EQ(call("vantrel_list_metadata_snapshots", {{"app", "notes"}})["count"], 2);
    // The same missing after file that raises FileError when the tool is run directly arrives here
    // as text with the prefix for unexpected errors. The rest of the message is left open.
    const auto refused =
        registry.invoke("vantrel_diff_metadata",
                        JSONValue(JSON{{"app", "notes"}, {"snapshot", "s1"}, {"against_snapshot", "none"}}));
    EXPECT_TRUE(refused.isError());
    EXPECT_TRUE(refused.text.starts_with("Unexpected error: ")) << refused.text;
    // Comes last so that it covers the requests of the whole test.
    EXPECT_TRUE(standIn.tokenFaults().empty());
}

}  // namespace
}  // namespace vantrel::mcp
