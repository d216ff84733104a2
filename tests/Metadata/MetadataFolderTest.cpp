#include "Metadata/MetadataFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "Foundation/Files.hpp"
#include "support/TemporaryHome.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

class MetadataFolderTest : public ::testing::Test {
protected:
    testing::TemporaryFolder temp;
    MetadataFolder folder{temp.path() / "app"};
};

TEST_F(MetadataFolderTest, TextsRoundTripByteForByte) {
    // A family emoji of several code points, surrounding spaces and a trailing newline stay as typed.
    const std::string value = "  Caf\u00e9 \U0001F468\u200D\U0001F469\u200D\U0001F467 \n";
    folder.write(value, "en-US", FieldType::description);
    folder.writeShadow(value, "en-US", FieldType::description);
    EXPECT_EQ(folder.read("en-US", FieldType::description), value);
    EXPECT_EQ(folder.readShadow("en-US", FieldType::description), value);
    EXPECT_TRUE(fs::is_directory(temp.path() / "app" / ".pondrel" / "asc" / "en-US"));
}

TEST_F(MetadataFolderTest, MissingAndEmptyFilesBothReadEmpty) {
    EXPECT_EQ(folder.read("ja", FieldType::name), "");
    EXPECT_FALSE(folder.readShadow("ja", FieldType::name));
    EXPECT_FALSE(folder.hasShadow("ja", FieldType::name));
    folder.write("", "ja", FieldType::name);
    EXPECT_TRUE(fs::exists(folder.fileURL("ja", FieldType::name)));
    EXPECT_EQ(folder.read("ja", FieldType::name), "");
}

TEST_F(MetadataFolderTest, ReadOfInvalidUTF8Throws) {
    folder.write("\xff\xfe", "ja", FieldType::name);
    EXPECT_THROW(folder.read("ja", FieldType::name), files::FileError);
    folder.writeShadow("\xff", "ja", FieldType::name);
    EXPECT_FALSE(folder.readShadow("ja", FieldType::name));
}

TEST_F(MetadataFolderTest, ExistingLocaleCodesSkipsHiddenEntriesAndFiles) {
    for (const auto* name : {"fr-FR", "en-US", ".pondrel", "de-DE", "macos"})
        fs::create_directories(folder.rootURL() / name);
    std::ofstream(folder.rootURL() / "notes.txt") << "x";
    EXPECT_EQ(folder.existingLocaleCodes(), (std::vector<std::string>{"de-DE", "en-US", "fr-FR", "macos"}));
    EXPECT_TRUE(MetadataFolder(temp.path() / "missing").existingLocaleCodes().empty());
}

TEST_F(MetadataFolderTest, EnsureLocaleCreatesSixEmptyFilesAndKeepsEdits) {
    folder.ensureLocale("ja");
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
    EXPECT_TRUE(MetadataFolder::isSafeLocaleCode("zh-Hans"));
}

TEST_F(MetadataFolderTest, PlatformScopesKeepIOSAtTheRoot) {
    EXPECT_EQ(folder.scoped(ASCPlatform::iOS).rootURL(), folder.rootURL());
    EXPECT_EQ(folder.scoped(ASCPlatform::macOS).rootURL(), folder.rootURL() / "macos");
    EXPECT_EQ(folder.scoped(ASCPlatform::visionOS).rootURL(), folder.rootURL() / "visionos");
}

TEST_F(MetadataFolderTest, ScopedFolderHasItsOwnTree) {
    const auto scoped = folder.scoped("tvos/next");
    EXPECT_EQ(scoped.rootURL(), folder.rootURL() / "tvos" / "next");
    scoped.writeShadow("x", "en-US", FieldType::name);
    EXPECT_TRUE(fs::exists(folder.rootURL() / "tvos" / "next" / ".pondrel" / "asc" / "en-US" / "name.txt"));
}

}  // namespace
}  // namespace vantrel
