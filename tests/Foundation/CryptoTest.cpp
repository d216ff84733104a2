/*
 * Checks the hashing, keyed hashing, base64, random and hex functions of the crypto namespace,
 * with results compared as text or raw bytes. Digests, HMACs and base64 run from tables: a struct
 * holds one row, a fixture carries it, and a parameterized test body runs once per row. The
 * digests pass through hexLower before they are compared, so a fault in hexLower would show up in
 * the digest and HMAC tests too. The streaming hash is checked against the one-shot md5 instead of
 * a fixed vector, and random output is checked by its shape, length and lack of repeats.
 */
#include "Core/Foundation/Crypto.hpp"

#include <regex>
#include <set>

#include <gtest/gtest.h>

namespace vantrel::crypto {
namespace {

std::string repeated(char c, std::size_t count) {
    return std::string(count, c);
}

// One message with both of its digests in lower-case hex, so a single row covers SHA-256 and MD5.
struct DigestCase {
    std::string data;
    std::string sha256;
    std::string md5;
};

class DigestTest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(DigestTest, MatchesKnownVectors) {
    EXPECT_EQ(hexLower(sha256(GetParam().data)), GetParam().sha256);
    EXPECT_EQ(hexLower(md5(GetParam().data)), GetParam().md5);
}

// FIPS 180-2 and RFC 1321 vectors.
INSTANTIATE_TEST_SUITE_P(
    Cases, DigestTest,
    ::testing::Values(DigestCase{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
                                 "d41d8cd98f00b204e9800998ecf8427e"},
                      DigestCase{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                                 "900150983cd24fb0d6963f7d28e17f72"},
                      DigestCase{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                                 "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
                                 "8215ef0796a20bcaaae116d3876c664a"},
                      DigestCase{
                          "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                          "f371bc4a311f2b009eef952dd83ca80e2b60026c8e935592d0f9c308453c813e",
                          "57edf4a22be3c955ac49da2e2107b67a"}));

struct HMACCase {
    std::string key;
    std::string data;
    std::string expected;
};

class HMACTest : public ::testing::TestWithParam<HMACCase> {};

TEST_P(HMACTest, MatchesRFC4231) {
    EXPECT_EQ(hexLower(hmacSHA256(GetParam().key, GetParam().data)), GetParam().expected);
}

// SHA-256 works on 64-byte blocks. The 20-byte and 4-byte keys are shorter than a block and the
// 131-byte key is longer, so both ways of preparing an HMAC key are run. The last row has neither
// key nor message and must still give a digest.
INSTANTIATE_TEST_SUITE_P(
    Cases, HMACTest,
    ::testing::Values(HMACCase{repeated('\x0b', 20), "Hi There",
                               "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
                      HMACCase{"Jefe", "what do ya want for nothing?",
                               "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
                      HMACCase{repeated('\xaa', 20), repeated('\xdd', 50),
                               "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
                      // a key longer than the block is hashed first
                      HMACCase{repeated('\xaa', 131),
                               "Test Using Larger Than Block-Size Key - Hash Key First",
                               "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
                      HMACCase{"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"}));

// 4093 is not a multiple of MD5's 64-byte block (63 * 64 + 61), so the pieces end in the middle of
// blocks and the stream has to carry the rest over. The 100000 bytes make 24 full pieces and a
// last one of 1768 bytes, which substr cuts to what remains.
TEST(MD5StreamTest, PiecesGiveTheDigestOfTheWhole) {
    const std::string data(100000, 'q');
    MD5Stream stream;
    // An empty piece before any data must leave the digest unchanged.
    stream.update("");
    for (std::size_t at = 0; at < data.size(); at += 4093)
        stream.update(std::string_view(data).substr(at, 4093));
    EXPECT_EQ(stream.finish(), md5(data));
    // finish() ends the stream: a later update or a second finish throws instead of giving a
    // digest of something else.
    EXPECT_THROW(stream.update("x"), CryptoError);
    EXPECT_THROW(stream.finish(), CryptoError);
}

// The same bytes in both alphabets: the standard text carries its padding, the URL text has none.
struct Base64Case {
    std::string bytes;
    std::string standard;
    std::string url;
};

class Base64Test : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64Test, EncodesAndDecodes) {
    EXPECT_EQ(base64(GetParam().bytes), GetParam().standard);
    EXPECT_EQ(base64URL(GetParam().bytes), GetParam().url);
    EXPECT_EQ(decodeBase64(GetParam().standard), std::optional<std::string>(GetParam().bytes));
    EXPECT_EQ(decodeBase64URL(GetParam().url), std::optional<std::string>(GetParam().bytes));
}

// RFC 4648 vectors, and bytes that use the two alphabet-specific digits.
INSTANTIATE_TEST_SUITE_P(Cases, Base64Test,
                         ::testing::Values(Base64Case{"", "", ""}, Base64Case{"f", "Zg==", "Zg"},
                                           Base64Case{"fo", "Zm8=", "Zm8"}, Base64Case{"foo", "Zm9v", "Zm9v"},
                                           Base64Case{"foob", "Zm9vYg==", "Zm9vYg"},
                                           Base64Case{"fooba", "Zm9vYmE=", "Zm9vYmE"},
                                           Base64Case{"foobar", "Zm9vYmFy", "Zm9vYmFy"},
                                           Base64Case{"\xfb\xff\xbf", "+/+/", "-_-_"},
                                           Base64Case{std::string("\0\0", 2), "AAA=", "AAA"}));

// The table-driven tests are registered as Cases/Base64Test, so this plain test can use the same
// suite name without a clash.
TEST(Base64Test, RefusesWhatIsNotBase64) {
    EXPECT_EQ(decodeBase64("Zm8"), std::optional<std::string>("fo"));  // padding is optional
    EXPECT_EQ(decodeBase64URL("Zm8="), std::optional<std::string>("fo"));
    // One digit holds 6 bits and cannot make a byte, which rules out "Z" and the fifth digit of
    // "Zm9vY". The others have padding in the middle, too little or too much of it, padding alone,
    // white space, digits of the URL alphabet, or a character of neither alphabet.
    for (const std::string bad :
         {"Z", "Zm9vY", "Zm=8", "Zg=", "Zg===", "====", "Zm 9v", "Zm9v\n", "-_-_", "Zm9v!"}) {
        EXPECT_EQ(decodeBase64(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(decodeBase64URL("+/+/"), std::nullopt);
}

TEST(RandomTest, UUIDsAreVersion4InLowerCase) {
    // The fixed 4 is the version digit. The digit that opens the fourth group is 8, 9, a or b
    // because its top two bits are the variant, binary 10.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const auto uuid = uuidV4();
        EXPECT_TRUE(std::regex_match(uuid, form)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 200u);
    EXPECT_EQ(randomBytes(0), "");
    EXPECT_EQ(randomBytes(33).size(), 33u);
    // Two uniform draws of 16 bytes match by chance once in 2^128, so equal results mean a broken
    // source.
    EXPECT_NE(randomBytes(16), randomBytes(16));
}

TEST(HexTest, WritesLowerCasePairs) {
    // The explicit length is needed because the bytes start with NUL, where a plain literal would
    // end as an empty string. 0x00 and 0x0f also show that leading zeros are written.
    EXPECT_EQ(hexLower(std::string("\x00\x0f\xa0\xff", 4)), "000fa0ff");
    EXPECT_EQ(hexLower(""), "");
}

}  // namespace
}  // namespace vantrel::crypto
