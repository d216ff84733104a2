/*
 * Tests two stores that each keep one JSON file below a root folder: ContextsStore for a list of
 * platform contexts and MCPHandoffStore for a single workspace hand-off. Tests save and load
 * through the store, and use slurp and spit to inspect or plant the raw text. In both stores load
 * turns a missing or malformed file into no value. The hand-off store also has read, which gives
 * no value for a missing file but throws for a bad one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "Core/Foundation/Files.hpp"
#include "Core/Stores/ContextsStore.hpp"
#include "Core/Stores/MCPHandoff.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using namespace std::chrono_literals;

// The time lies a quarter second past a whole one, which shows whether saving drops the fraction.
class FixedClock final : public Clock {
public:
    TimePoint now() const override { return time; }
    TimePoint time = TimePoint(std::chrono::seconds(1'772'356'500)) + 250ms;  // 2026-03-01T09:15:00.250Z
};

// A path that stat can't reach gives 0, which equals none of the expected modes, so a missing file
// fails the check.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

std::string slurp(const std::filesystem::path& path) {
    std::stringstream out;
    out << std::ifstream(path).rdbuf();
    return out.str();
}

// Makes the parent folders, so a file can be planted before the store has saved anything.
void spit(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// root_ and clock_ are declared before store_, which is built from them. contexts_ puts "m-1"
// before "i-2", so a store that sorted by id would fail the order check.
class ContextsStoreTest : public ::testing::Test {
protected:
    testing::TemporaryFolder root_;
    FixedClock clock_;
    ContextsStore store_{root_.path(), clock_};
    std::vector<PlatformContext> contexts_{
        {ASCPlatform::macOS, AppStoreVersionStateClass::live, "1.4", "READY_FOR_SALE", "m-1"},
        {ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.1", "WAITING_FOR_REVIEW", "i-2"}};

public:
    // lastUpdated goes in as raw JSON, so callers bring their own quotes and can pass a bare
    // number instead. The method is public and static because the parameter list calls it from
    // outside the class.
    static std::string validFile(const std::string& lastUpdated, const std::string& platform = "IOS") {
        return R"({"contexts":[{"appStoreState":"IN_REVIEW","platform":")" + platform +
               R"(","stateClass":"editable","versionId":"x","versionString":"1"}],"lastUpdated":)" +
               lastUpdated + "}";
    }
};

// The selected id is kept as given even though no stored context matches it. lastUpdated comes
// back without the clock's 250 ms.
TEST_F(ContextsStoreTest, SaveThenLoadKeepsOrderSelectionAndWholeSecond) {
    EXPECT_FALSE(store_.load());  // no ".pondrel" yet
    store_.save(contexts_, std::string("NOT-A-STORED-ID"));
    EXPECT_EQ(store_.fileURL(), root_.path() / ".pondrel" / "contexts.json");

    const auto loaded = store_.load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->contexts, contexts_);
    EXPECT_EQ(loaded->selectedContextId, "NOT-A-STORED-ID");
    EXPECT_EQ(loaded->lastUpdated, TimePoint(std::chrono::seconds(1'772'356'500)));

    const auto text = slurp(store_.fileURL());
    EXPECT_NE(text.find("\"lastUpdated\" : \"2026-03-01T09:15:00Z\""), std::string::npos) << text;
    // Keys are written in alphabetical order, checked here with one pair at the top level and one
    // inside a context.
    EXPECT_LT(text.find("\"contexts\""), text.find("\"lastUpdated\""));
    EXPECT_LT(text.find("\"appStoreState\""), text.find("\"platform\""));

    // Without a selection the key is left out of the file instead of being written as null.
    store_.save({}, std::nullopt);
    EXPECT_EQ(slurp(store_.fileURL()).find("selectedContextId"), std::string::npos);
    EXPECT_TRUE(store_.load()->contexts.empty());
    EXPECT_FALSE(store_.load()->selectedContextId);
}

class ContextsBadFile : public ContextsStoreTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ContextsBadFile, LoadsAsNothing) {
    spit(store_.fileURL(), GetParam());
    EXPECT_FALSE(store_.load());
    EXPECT_EQ(slurp(store_.fileURL()), GetParam());  // untouched
}

// Each text breaks one rule: no bytes, an array at the top, a time with a fraction, a time as a
// number, a time without T and Z, an unknown platform, and no contexts.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContextsBadFile,
    ::testing::Values(std::string(), "[]", ContextsStoreTest::validFile("\"2026-03-01T09:15:00.250Z\""),
                      ContextsStoreTest::validFile("1772356500"),
                      ContextsStoreTest::validFile("\"2026-03-01 09:15:00\""),
                      ContextsStoreTest::validFile("\"2026-03-01T09:15:00Z\"", "WATCH_OS"),
                      R"({"lastUpdated":"2026-03-01T09:15:00Z"})"));

TEST_F(ContextsStoreTest, NullSelectionAndExtraKeysLoad) {
    spit(store_.fileURL(),
         R"({"contexts":[],"lastUpdated":"2026-03-01T09:15:00Z","selectedContextId":null,"x":1})");
    const auto loaded = store_.load();
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->selectedContextId);
}

// A plain file in the folder's place stops the save for root as well, so this test needs no skip.
TEST_F(ContextsStoreTest, SaveThrowsWhenTheFolderCannotBeMade) {
    spit(root_.path() / ".pondrel", "a file in the folder's place");
    EXPECT_ANY_THROW(store_.save(contexts_, std::nullopt));
    EXPECT_EQ(slurp(root_.path() / ".pondrel"), "a file in the folder's place");
}

TEST_F(ContextsStoreTest, FailedSaveThrowsAndKeepsThePreviousFile) {
    store_.save(contexts_, std::string("IOS-editable"));
    const auto before = slurp(store_.fileURL());
    ::chmod((root_.path() / ".pondrel").c_str(), 0500);
    // Root may write into a 0500 folder, so the save wouldn't fail there. The mode is set back
    // before the skip so that the temporary folder can be removed.
    if (::access((root_.path() / ".pondrel").c_str(), W_OK) == 0) {
        ::chmod((root_.path() / ".pondrel").c_str(), 0700);
        GTEST_SKIP() << "running with privileges that ignore folder permissions";
    }
    // A 0500 folder still lets its owner overwrite an existing writable file, so the throw also
    // shows that save has to create something new in the folder rather than write in place.
    EXPECT_ANY_THROW(store_.save({}, std::nullopt));
    ::chmod((root_.path() / ".pondrel").c_str(), 0700);
    EXPECT_EQ(slurp(store_.fileURL()), before);
}

class HandoffTest : public ::testing::Test {
protected:
    testing::TemporaryFolder base_;
    MCPHandoffStore store_{MCPHandoffStore::defaultService, base_.path()};
};

TEST_F(HandoffTest, SaveCreatesPrivateFoldersAndLoadsBackEqual) {
    EXPECT_FALSE(store_.load());
    store_.clear();  // nothing to remove is fine
    const MCPHandoff handoff{1, "ws-c3a1f2b4-5d6e-4f70-8a9b-0c1d2e3f4a5b", "Studio / Team"};
    store_.save(handoff);
    EXPECT_EQ(store_.fileURL(), base_.path() / "Pondrel" / "com.quenlow.pondrel" / "mcp-handoff.json");
    EXPECT_EQ(modeOf(base_.path() / "Pondrel"), 0700u);
    EXPECT_EQ(modeOf(store_.directory()), 0700u);
    EXPECT_EQ(modeOf(store_.fileURL()), 0600u);
    EXPECT_EQ(store_.load(), handoff);

    const auto text = slurp(store_.fileURL());
    // The closing quote in the search keeps workspaceName from matching the start of
    // workspaceNamespace, so the order of the two keys is really compared.
    EXPECT_LT(text.find("\"version\""), text.find("\"workspaceName\""));
    EXPECT_LT(text.find("\"workspaceName\""), text.find("\"workspaceNamespace\""));

    const MCPHandoff other{1, "ws-other", "Other"};
    store_.save(other);
    EXPECT_EQ(store_.load(), other);
    store_.clear();
    EXPECT_FALSE(std::filesystem::exists(store_.fileURL()));
}

TEST_F(HandoffTest, DefaultsToTheSharedSupportFolder) {
    // Has to exist before the default store is built, since the expected path lies in this home's
    // data folder.
    testing::TemporaryHome home;
    EXPECT_EQ(MCPHandoffStore().fileURL(),
              home.dataHome() / "Pondrel" / "com.quenlow.pondrel" / "mcp-handoff.json");
}

// load reads a foreign file as no hand-off; read, the server's, refuses it with the file and the cause.
TEST_F(HandoffTest, ForeignFilesReadAsNoHandoffButReadNamesTheirProblem) {
    // A missing file is no error for read either; only a file that is there and can't be used
    // makes it throw.
    EXPECT_FALSE(store_.read());
    for (std::string_view text : {R"({"version":2,"workspaceNamespace":"ws-a","workspaceName":"A"})",
                                  R"({"version":"1","workspaceNamespace":"ws-a","workspaceName":"A"})",
                                  R"({"version":1,"workspaceNamespace":"ws-a"})", R"([1])", "", "{"}) {
        spit(store_.fileURL(), std::string(text));
        EXPECT_FALSE(store_.load()) << text;
        try {
            store_.read();
            ADD_FAILURE() << "read accepted " << text;
        } catch (const files::FileError& error) {
            EXPECT_EQ(error.path(), store_.fileURL());
            EXPECT_FALSE(error.reason().empty());
        }
    }
    spit(store_.fileURL(), R"({"version":2,"workspaceNamespace":"ws-a","workspaceName":"A"})");
    // The catch looks at the reason and rethrows. Without the rethrow EXPECT_THROW would see no
    // error, and without EXPECT_THROW a read that returned normally would pass unnoticed.
    EXPECT_THROW(
        {
            try {
                store_.read();
            } catch (const files::FileError& error) {
                EXPECT_NE(error.reason().find("version 2"), std::string::npos) << error.reason();
                throw;
            }
        },
        files::FileError);
    // An unknown key is passed over by both calls, while another version is refused by both.
    spit(store_.fileURL(), R"({"version":1,"workspaceNamespace":"ws-a","workspaceName":"A","extra":true})");
    EXPECT_EQ(store_.load(), (MCPHandoff{1, "ws-a", "A"}));
    EXPECT_EQ(store_.read(), (MCPHandoff{1, "ws-a", "A"}));

    std::filesystem::remove(store_.fileURL());
    std::filesystem::create_directory(store_.fileURL());  // exists, cannot be read as a file
    EXPECT_FALSE(store_.load());
    EXPECT_THROW(store_.read(), files::FileError);
}

}  // namespace
}  // namespace vantrel
