/*
 * Checks a folder of locale texts against a real temporary directory, where a field has a working
 * file under its locale and may have a shadow copy under .pondrel/asc. Tests plant content either
 * through the folder's own writes or around them, with raw streams, directories and symbolic
 * links, and then ask the folder what it sees. The two sides react differently to bad content:
 * read throws for a working file and inspect explains it, while readShadow gives no value. The
 * link tests extend the base fixture with a file and a directory outside the tree.
 */
#include "Core/Metadata/MetadataFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "Core/Foundation/Files.hpp"
#include "Core/Stores/PlatformContext.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

class MetadataFolderTest : public ::testing::Test {
protected:
    // Declared before folder because members are initialised in this order and folder's root is
    // built from temp.path().
    testing::TemporaryFolder temp;
    // Rooting at a subdirectory leaves room beside it for things outside the tree, such as
    // private.txt and elsewhere in the link tests.
    MetadataFolder folder{temp.path() / "app"};
};

TEST_F(MetadataFolderTest, TextsRoundTripByteForByte) {
    // A family emoji of several code points, surrounding spaces and a trailing newline stay as typed.
    const std::string value = "  Caf\u00e9 \U0001F468\u200D\U0001F469\u200D\U0001F467 \n";
    folder.write(value, "en-US", FieldType::description);
    folder.writeShadow(value, "en-US", FieldType::description);
    // The value ends in a line feed and read drops one from a file's end, so equality holds only
    // because write makes up for it.
    EXPECT_EQ(folder.read("en-US", FieldType::description), value);
    EXPECT_EQ(folder.readShadow("en-US", FieldType::description), value);
    EXPECT_TRUE(fs::is_directory(temp.path() / "app" / ".pondrel" / "asc" / "en-US"));
}

// What an editor saves against the text read: one final line break is the editor's, not the user's.
struct FinalLineBreakCase {
    const char* label;
    std::string bytes;
    // What reading the raw bytes must give: "Notes\n\n" gives "Notes\n", while "Notes\r" stays
    // whole because a lone carriage return is no line break.
    std::string text;
};

class FinalLineBreakTest : public MetadataFolderTest,
                           public ::testing::WithParamInterface<FinalLineBreakCase> {};

TEST_P(FinalLineBreakTest, OneFinalLineBreakOfAFileIsNotPartOfItsText) {
    const auto& c = GetParam();
    // Creates the locale's directory; a std::ofstream makes no directories and would fail
    // silently.
    folder.ensureLocale("en-US");
    // Goes around write, which would adjust the ending. The temporary stream closes at the end of
    // the statement, so the bytes are in the file before read opens it.
    std::ofstream(folder.fileURL("en-US", FieldType::name), std::ios::binary) << c.bytes;
    EXPECT_EQ(folder.read("en-US", FieldType::name), c.text);
    EXPECT_EQ(folder.inspect("en-US", FieldType::name).text, c.text);
    // Only here so that the shadow's directory exists before the raw stream replaces the content.
    folder.writeShadow("", "en-US", FieldType::name);
    std::ofstream(folder.shadowURL("en-US", FieldType::name), std::ios::binary) << c.bytes;
    EXPECT_EQ(folder.readShadow("en-US", FieldType::name), c.text);
    // Whatever a text ends with, it is written so that it reads back as it is.
    folder.write(c.bytes, "en-US", FieldType::description);
    folder.writeShadow(c.bytes, "en-US", FieldType::description);
    EXPECT_EQ(folder.read("en-US", FieldType::description), c.bytes);
    EXPECT_EQ(folder.readShadow("en-US", FieldType::description), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinalLineBreakTest,
    ::testing::Values(FinalLineBreakCase{"lineFeed", "Notes\n", "Notes"},
                      FinalLineBreakCase{"carriageReturnLineFeed", "Notes\r\n", "Notes"},
                      FinalLineBreakCase{"onlyOneOfTwo", "Notes\n\n", "Notes\n"},
                      FinalLineBreakCase{"linesInside", "One\r\nTwo\nThree\n", "One\r\nTwo\nThree"},
                      FinalLineBreakCase{"aLoneBreak", "\n", ""},
                      FinalLineBreakCase{"aCarriageReturnIsNoLineBreak", "Notes\r", "Notes\r"},
                      FinalLineBreakCase{"none", "Notes", "Notes"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(MetadataFolderTest, MissingAndEmptyFilesBothReadEmpty) {
    EXPECT_EQ(folder.read("ja", FieldType::name), "");
    // A missing shadow gives no value instead of an empty text, so "not pulled yet" stays distinct
    // from "pulled empty".
    EXPECT_FALSE(folder.readShadow("ja", FieldType::name));
    EXPECT_FALSE(folder.hasShadow("ja", FieldType::name));
    folder.write("", "ja", FieldType::name);
    EXPECT_TRUE(fs::exists(folder.fileURL("ja", FieldType::name)));
    EXPECT_EQ(folder.read("ja", FieldType::name), "");
}

TEST_F(MetadataFolderTest, ReadOfInvalidUTF8Throws) {
    // write takes the bytes without checking them; 0xff cannot occur in UTF-8, so the refusal
    // comes on reading.
    folder.write("\xff\xfe", "ja", FieldType::name);
    EXPECT_THROW(folder.read("ja", FieldType::name), files::FileError);
    folder.writeShadow("\xff", "ja", FieldType::name);
    EXPECT_FALSE(folder.readShadow("ja", FieldType::name));
}

TEST_F(MetadataFolderTest, ExistingLocaleCodesSkipsHiddenEntriesFilesAndStrayFolders) {
    // Needs a case-sensitive file system, since en-US and en-us must be two directories.
    for (const auto* name :
         {"fr-FR", "en-US", ".pondrel", "de-DE", "macos", "de-DE copy", "de-DE.old", "pt_BR", "en-us", "JA"})
        fs::create_directories(folder.rootURL() / name);
    std::ofstream(folder.rootURL() / "notes.txt") << "x";
    // Sorted by name, not by creation. The hidden .pondrel and the plain file notes.txt appear in
    // neither this list nor the next.
    EXPECT_EQ(folder.existingLocaleCodes(), (std::vector<std::string>{"de-DE", "en-US", "fr-FR", "macos"}));
    // Another spelling of a known code is a copy, not a locale beside it.
    EXPECT_EQ(folder.strayEntryNames(),
              (std::vector<std::string>{"JA", "de-DE copy", "de-DE.old", "en-us", "pt_BR"}));
    EXPECT_TRUE(MetadataFolder(temp.path() / "missing").existingLocaleCodes().empty());
    EXPECT_TRUE(MetadataFolder(temp.path() / "missing").strayEntryNames().empty());
}

TEST_F(MetadataFolderTest, EnsureLocaleCreatesSixEmptyFilesAndKeepsEdits) {
    folder.ensureLocale("ja");
    // file_size throws for a missing file, so this checks existence as well as emptiness.
    for (const auto field : kAllFieldTypes)
        EXPECT_EQ(fs::file_size(folder.fileURL("ja", field)), 0u);
    folder.write("edited", "ja", FieldType::keywords);
    folder.ensureExists({"ja", "ko"});
    EXPECT_EQ(folder.read("ja", FieldType::keywords), "edited");
    EXPECT_TRUE(fs::exists(folder.fileURL("ko", FieldType::releaseNotes)));
}

TEST_F(MetadataFolderTest, LocaleCodesThatAreNotPlainNamesNeverBecomePaths) {
    for (const auto* code : {"", "..", "../x", "en/US", "en US", ".hidden", "en\nUS"}) {
        EXPECT_FALSE(MetadataFolder::isSafeLocaleCode(code)) << code;
        EXPECT_THROW(folder.write("x", code, FieldType::name), files::FileError) << code;
    }
    // The refusal names the folder, not the path to it.
    try {
        // A bad code throws even from inspect, which reports trouble with the file itself through
        // the entry's kind and problem.
        folder.inspect("de-DE copy", FieldType::name);
        ADD_FAILURE() << "no refusal";
    } catch (const files::FileError& error) {
        EXPECT_STREQ(error.what(), "de-DE copy: not a locale code");
    }
    EXPECT_TRUE(MetadataFolder::isSafeLocaleCode("zh-Hans"));
}

TEST_F(MetadataFolderTest, PlatformScopesKeepIOSAtTheRoot) {
    EXPECT_EQ(folder.scoped(ASCPlatform::iOS).rootURL(), folder.rootURL());
    EXPECT_EQ(folder.scoped(ASCPlatform::macOS).rootURL(), folder.rootURL() / "macos");
    EXPECT_EQ(folder.scoped(ASCPlatform::visionOS).rootURL(), folder.rootURL() / "visionos");
}

// Only the platform and the context name a scoped folder; no path from elsewhere can.
template <class Folder>
constexpr bool scopesByPath = requires(const Folder& folder) {
    // With Folder a template parameter, a call that does not compile makes the constant false
    // instead of stopping the build.
    folder.scoped(std::filesystem::path("../.."));
};
static_assert(!scopesByPath<MetadataFolder>);

TEST_F(MetadataFolderTest, ScopedFolderHasItsOwnTree) {
    PlatformContext context;
    context.platform = ASCPlatform::tvOS;
    context.stateClass = AppStoreVersionStateClass::editable;
    const auto scoped = folder.scoped(context);
    // A context adds a level for the version's state, here next for an editable one, where a bare
    // platform stops at its own folder.
    EXPECT_EQ(scoped.rootURL(), folder.rootURL() / "tvos" / "next");
    scoped.writeShadow("x", "en-US", FieldType::name);
    EXPECT_TRUE(fs::exists(folder.rootURL() / "tvos" / "next" / ".pondrel" / "asc" / "en-US" / "name.txt"));
}

// A private file outside the tree, reached through links planted inside it.
class MetadataFolderLinkTest : public MetadataFolderTest {
protected:
    void SetUp() override {
        std::ofstream(outside) << "private text";
        // Holds no field files, because create_symlink fails where a name is taken already.
        fs::create_directories(folder.rootURL() / "en-US");
        fs::create_directories(temp.path() / "elsewhere");
    }
    fs::path outside = temp.path() / "private.txt";

    std::string outsideText() {
        std::ifstream in(outside);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(MetadataFolderLinkTest, LinksBelowTheRootAreReportedNeverRead) {
    fs::create_symlink(outside, folder.fileURL("en-US", FieldType::description));
    fs::create_directories(folder.rootURL() / ".pondrel" / "asc" / "en-US");
    fs::create_symlink(outside, folder.shadowURL("en-US", FieldType::description));
    fs::create_directory_symlink(temp.path() / "elsewhere", folder.rootURL() / "de-DE");
    // Gives the linked locale a readable name, so following the link would show up as text instead
    // of as unreadable.
    std::ofstream(temp.path() / "elsewhere" / "name.txt") << "elsewhere";

    const auto entry = folder.inspect("en-US", FieldType::description);
    EXPECT_EQ(entry.kind, MetadataFolder::Entry::unreadable);
    EXPECT_NE(entry.problem.find("symbolic link"), std::string::npos) << entry.problem;
    EXPECT_THROW(folder.read("en-US", FieldType::description), files::FileError);
    EXPECT_FALSE(folder.readShadow("en-US", FieldType::description));
    EXPECT_FALSE(folder.hasShadow("en-US", FieldType::description));
    EXPECT_EQ(folder.inspect("de-DE", FieldType::name).kind, MetadataFolder::Entry::unreadable);
    EXPECT_EQ(folder.existingLocaleCodes(), std::vector<std::string>{"en-US"});
}

TEST_F(MetadataFolderLinkTest, WritesAndEmptyFilesNeverGoThroughALink) {
    // exists follows links and is false for one whose target is missing, so creating files on that
    // test alone would make created.txt outside the tree.
    const auto dangling = temp.path() / "elsewhere" / "created.txt";
    fs::create_symlink(dangling, folder.fileURL("en-US", FieldType::keywords));
    fs::create_symlink(outside, folder.fileURL("en-US", FieldType::name));
    folder.ensureLocale("en-US");
    EXPECT_FALSE(fs::exists(dangling));
    EXPECT_EQ(outsideText(), "private text");
    EXPECT_TRUE(fs::is_symlink(folder.fileURL("en-US", FieldType::keywords)));
    EXPECT_EQ(fs::file_size(folder.fileURL("en-US", FieldType::subtitle)), 0u);

    // An explicit write to a linked file throws, where ensureLocale above left the link in place
    // and went on to the other fields.
    EXPECT_THROW(folder.write("new", "en-US", FieldType::name), files::FileError);
    EXPECT_EQ(outsideText(), "private text");
    fs::create_directory_symlink(temp.path() / "elsewhere", folder.rootURL() / "de-DE");
    EXPECT_THROW(folder.write("new", "de-DE", FieldType::name), files::FileError);
    EXPECT_THROW(folder.ensureLocale("de-DE"), files::FileError);
    EXPECT_FALSE(fs::exists(temp.path() / "elsewhere" / "name.txt"));
}

TEST_F(MetadataFolderTest, UnreadableWorkingFilesSayWhy) {
    folder.write("\xff\xfe", "ja", FieldType::name);
    fs::create_directories(folder.fileURL("ja", FieldType::subtitle));  // a folder in the file's place
    for (const auto field : {FieldType::name, FieldType::subtitle}) {
        const auto entry = folder.inspect("ja", field);
        EXPECT_EQ(entry.kind, MetadataFolder::Entry::unreadable) << rawValue(field);
        EXPECT_FALSE(entry.problem.empty());
    }
    // An absent file is a kind of its own, not unreadable, which fits read giving an empty text
    // for it.
    EXPECT_EQ(folder.inspect("ja", FieldType::keywords).kind, MetadataFolder::Entry::missing);
}

}  // namespace
}  // namespace vantrel
