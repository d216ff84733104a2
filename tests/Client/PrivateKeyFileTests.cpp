/*
 * Checks how a picked key file is read: what readPrivateKeyFile refuses, and in which words, and
 * that a good key comes back byte for byte. Each refusal case puts something at one path inside
 * its own temporary folder, reads that path and compares the problem with the expected text. Where
 * the key itself is at fault, that text is taken from ASCError or ASCAuth, so it follows their
 * wording. The last test covers the byte counts shown to people.
 */
#include "Core/Client/PrivateKeyFile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Core/Client/ASCAuth.hpp"
#include "Core/Client/ASCError.hpp"
#include "tests/support/TemporaryHome.hpp"
#include "tests/support/TestKeys.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Made at the first call and kept for the whole run, so the cases share one key.
const testing::TestSigningKey& sharedKey() {
    static testing::TestSigningKey key;
    return key;
}

void writeText(const fs::path& path, const std::string& text) {
    // Binary mode keeps the bytes as given, and the unnamed stream closes at the end of the
    // statement, so the file is complete before it is read.
    std::ofstream(path, std::ios::binary) << text;
}

std::string keyProblem(const std::string& reason) {
    return ASCError::invalidPrivateKey(reason).description();
}

// Gives the text ASCAuth itself refuses a key with. If it took the key, "accepted" comes back,
// which fails the comparison instead of hiding the change.
std::string keyRefusal(const std::string& pem) {
    try {
        ASCAuth("validate", "validate", pem);
    } catch (const ASCError& error) {
        return error.description();
    }
    return "accepted";
}

// Both members are functions because the cases are built before any test runs: the folder to write
// into does not exist yet, and the expected text is only worked out inside the test.
struct RefusalCase {
    const char* label;
    std::function<void(const fs::path&)> make;  // puts something at the picked path
    std::function<std::string()> problem;
};

class PrivateKeyFileRefusalTest : public ::testing::TestWithParam<RefusalCase> {
protected:
    testing::TemporaryFolder temp;
};

TEST_P(PrivateKeyFileRefusalTest, SaysWhyAFileIsNoUsableKey) {
    const fs::path picked = temp.path() / "AuthKey_2X9AB7C4DE.p8";
    GetParam().make(picked);
    const auto reading = readPrivateKeyFile(picked);
    EXPECT_FALSE(reading.usable());
    EXPECT_EQ(reading.problem, GetParam().problem());
    // A refusal must hand back no text, so a caller cannot go on with a partly read key.
    EXPECT_TRUE(reading.pem.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateKeyFileRefusalTest,
    ::testing::Values(
        RefusalCase{"missing", [](const fs::path&) {}, [] { return std::string("the file does not exist"); }},
        RefusalCase{"folder", [](const fs::path& path) { fs::create_directory(path); },
                    [] { return std::string("it is a folder"); }},
        // Neither would ever end a read: the pipe has no writer, the device no end.
        RefusalCase{"fifo", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
                    [] { return std::string("it is a pipe, not a file"); }},
        RefusalCase{"linkToAnEndlessDevice",
                    [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
                    [] { return std::string("it is a device, not a file"); }},
        RefusalCase{"fiftyMegabytes",
                    [](const fs::path& path) {
                        // A real key stands at the front and the file is then stretched to
                        // 50,000,000 bytes, so it is the size that gets reported, as 50 MB.
                        writeText(path, sharedKey().pkcs8PEM());
                        fs::resize_file(path, 50'000'000);
                    },
                    [] { return std::string("it is 50 MB; a key file is under 1 KB"); }},
        RefusalCase{"notUTF8", [](const fs::path& path) { writeText(path, "\xff\xfe-----BEGIN"); },
                    [] { return std::string("the file is not UTF-8 text"); }},
        RefusalCase{"empty", [](const fs::path& path) { writeText(path, " \n"); },
                    [] { return std::string("the file is empty"); }},
        RefusalCase{"textNamedLikeAKey", [](const fs::path& path) { writeText(path, "just some notes\n"); },
                    // The key's own refusal, as the Settings form has always shown it.
                    [] { return keyRefusal("just some notes\n"); }},
        RefusalCase{"rsaKey", [](const fs::path& path) { writeText(path, testing::rsaPrivateKeyPEM()); },
                    [] { return keyProblem("the key is not an elliptic-curve key"); }},
        RefusalCase{"encryptedKey",
                    [](const fs::path& path) { writeText(path, sharedKey().encryptedPKCS8PEM()); },
                    [] { return keyProblem("the key is encrypted; App Store Connect keys are not"); }}),
    [](const auto& info) { return std::string(info.param.label); });

// The extra newline shows that the text is not trimmed, and the picked name is a link, which must
// be followed to the regular file behind it.
TEST(PrivateKeyFileTest, AP256KeyIsReadUnchangedThroughALink) {
    testing::TemporaryFolder temp;
    const std::string pem = sharedKey().pkcs8PEM() + "\n";
    writeText(temp.path() / "key.p8", pem);
    fs::create_symlink(temp.path() / "key.p8", temp.path() / "AuthKey_2X9AB7C4DE.p8");
    const auto reading = readPrivateKeyFile(temp.path() / "AuthKey_2X9AB7C4DE.p8");
    EXPECT_TRUE(reading.usable()) << reading.problem;
    EXPECT_EQ(reading.pem, pem);
}

// Units step by 1000, not 1024, and round to the nearest whole: 65,536 gives 66 KB. 999,499 stays
// at 999 KB, while 999,500 would round to 1000 KB and so moves up to 1 MB.
TEST(PrivateKeyFileTest, ByteCountsReadInWholeUnits) {
    const std::vector<std::pair<std::uintmax_t, std::string>> cases{
        {0, "0 bytes"},        {1, "1 byte"},          {999, "999 bytes"}, {1000, "1 KB"},
        {65'536, "66 KB"},     {999'499, "999 KB"},    {999'500, "1 MB"},  {50'000'000, "50 MB"},
        {52'428'800, "52 MB"}, {3'000'000'000, "3 GB"}};
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(readableByteCount(bytes), expected) << bytes;
}

}  // namespace
}  // namespace vantrel
