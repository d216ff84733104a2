/*
 * Checks how signed ES256 tokens are built from a private key and how a provider caches them. The
 * signing tests share one key, decode the token again and compare header and claims as exact text.
 * The cache tests replace minter and clock with lambdas over fixture fields: a test moves time by
 * assigning now_ and reads in mints_ when a token was really made. The last two tests leave that
 * fixture, one to call the provider from eight threads and one to run it with a real key.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Core/Client/ASCAuth.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Client/ASCTokenProvider.hpp"
#include "tests/support/TestKeys.hpp"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using testing::TestSigningKey;

// Keeps the fraction of a second as far as the clock's tick allows; the truncation tests depend on
// it reaching makeToken.
TimePoint at(double secondsSince1970) {
    return TimePoint(
        std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(secondsSince1970)));
}

// Made on first use and then shared, so tokens signed in one test can be verified with the same
// key without generating a new one each time.
const TestSigningKey& sharedKey() {
    static TestSigningKey key;
    return key;
}

// The key is parsed in the constructor, so a refusal is thrown before a token is asked for. If the
// key is accepted, the failure is recorded and the returned error only fills the return value.
ASCError invalidKeyError(const std::string& pem) {
    try {
        ASCAuth("KEY", "ISSUER", pem);
    } catch (const ASCError& error) {
        return error;
    }
    ADD_FAILURE() << "key was accepted";
    return ASCError::missingCredentials();
}

TEST(ASCAuthTest, TokenHasSortedCompactSegmentsAndAVerifiableRawSignature) {
    ASCAuth auth("AB/12", "issuer-1", sharedKey().pkcs8PEM());
    const auto minted = auth.makeToken(at(1700000000.9));
    const auto jwt = testing::decodeJWT(minted.token);
    ASSERT_TRUE(jwt);
    EXPECT_EQ(jwt->headerJSON, R"({"alg":"ES256","kid":"AB/12","typ":"JWT"})");
    EXPECT_EQ(jwt->claimsJSON,
              R"({"aud":"appstoreconnect-v1","exp":1700001200,"iat":1700000000,"iss":"issuer-1"})");
    // ES256 in a JWT uses the raw form, r and s at 32 bytes each. A DER signature would vary in
    // length and fail here.
    EXPECT_EQ(jwt->signature.size(), 64u);
    EXPECT_TRUE(sharedKey().verifyES256(jwt->signingInput, jwt->signature));
    // expiresAt keeps the 0.9 s that the exp claim drops.
    EXPECT_EQ(minted.expiresAt, at(1700000000.9) + 1200s);
    // The base64url alphabet and the two dots, without "=" padding. The cast is needed because
    // isalnum is undefined for negative char values.
    for (char c : minted.token) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') << c;
    }
}

TEST(ASCAuthTest, ClaimsTruncateTowardZeroAndExpiryComesFromExpiresAt) {
    ASCAuth auth("K", "I", sharedKey().pkcs8PEM());
    // 0.5 s before 1970: iat truncates to 0, expiresAt is 1199.5 s, so exp is 1199 rather than iat + 1200.
    const auto jwt = testing::decodeJWT(auth.makeToken(at(-0.5)).token);
    ASSERT_TRUE(jwt);
    EXPECT_EQ(jwt->claimsJSON, R"({"aud":"appstoreconnect-v1","exp":1199,"iat":0,"iss":"I"})");
}

// Compares the decoded JSON and not the whole tokens: ECDSA commonly uses a random value per
// signature, so equal claims need not give equal tokens.
TEST(ASCAuthTest, HeaderDependsOnKeyIDAloneAndClaimsOnIssuerAndInstant) {
    ASCAuth a("K1", "I1", sharedKey().pkcs8PEM());
    ASCAuth b("K1", "I2", sharedKey().pkcs8PEM());
    const auto first = testing::decodeJWT(a.makeToken(at(100)).token);
    const auto second = testing::decodeJWT(b.makeToken(at(200)).token);
    const auto third = testing::decodeJWT(a.makeToken(at(100)).token);
    EXPECT_EQ(first->headerJSON, second->headerJSON);
    EXPECT_NE(first->claimsJSON, second->claimsJSON);
    EXPECT_EQ(first->claimsJSON, third->claimsJSON);
}

TEST(ASCAuthTest, EmptyIdentifiersAreAcceptedUnchanged) {
    ASCAuth auth("", "", sharedKey().pkcs8PEM());
    const auto jwt = testing::decodeJWT(auth.makeToken(at(10)).token);
    EXPECT_EQ(jwt->headerJSON, R"({"alg":"ES256","kid":"","typ":"JWT"})");
    EXPECT_EQ(jwt->claimsJSON, R"({"aud":"appstoreconnect-v1","exp":1210,"iat":10,"iss":""})");
}

// The bytes 0xff and 0xfe never occur in UTF-8. The constructor takes them, and the error appears
// only when the header is written as JSON.
TEST(ASCAuthTest, IdentifiersThatAreNotUTF8CannotBeEncoded) {
    ASCAuth auth("\xff\xfe", "I", sharedKey().pkcs8PEM());
    try {
        auth.makeToken(at(10));
        FAIL() << "encoded";
    } catch (const ASCError& error) {
        EXPECT_EQ(error, ASCError::jwtEncodingFailed());
    }
}

TEST(ASCAuthTest, PEMWrappedInWhiteSpaceAndSEC1FormAreAccepted) {
    // The last character is an em space, so trimming ASCII white space alone would leave something
    // behind the PEM.
    const std::string wrapped = " \t\r\n\n" + sharedKey().pkcs8PEM() + "\n\t  \u2003";
    ASCAuth auth("K", "I", wrapped);
    const auto jwt = testing::decodeJWT(auth.makeToken(at(5)).token);
    EXPECT_TRUE(sharedKey().verifyES256(jwt->signingInput, jwt->signature));
    EXPECT_NO_THROW(ASCAuth("K", "I", sharedKey().sec1PEM()));
}

TEST(ASCAuthTest, EmptyPEMIsRefusedWithItsReason) {
    for (const std::string pem : {"", " \n\t\r\n "}) {
        EXPECT_EQ(invalidKeyError(pem), ASCError::invalidPrivateKey("PEM is empty")) << '"' << pem << '"';
    }
}

TEST(ASCAuthTest, TextsThatAreNoP256KeyAreRefusedWithAReason) {
    // The BEGIN line and its line break take 28 characters, so 52 characters of base64 remain and
    // the END line is missing.
    const std::string truncated = sharedKey().pkcs8PEM().substr(0, 80);
    for (const std::string& pem :
         {std::string("not a key"), truncated, testing::p384PrivateKeyPEM(), testing::rsaPrivateKeyPEM()}) {
        const ASCError error = invalidKeyError(pem);
        EXPECT_EQ(error.kind(), ASCError::Kind::invalidPrivateKey);
        EXPECT_FALSE(error.text().empty());
        EXPECT_EQ(error.text().find("MII"), std::string::npos) << "the reason must not quote the key";
    }
}

// The cache, with a minter that records the instants it was asked for.
class TokenCacheTest : public ::testing::Test {
protected:
    TimePoint now_ = at(1000);
    int clockCalls_ = 0;
    // Holds successful mints only; its size also numbers the tokens, so "token-2" means a second
    // mint.
    std::vector<TimePoint> mints_;
    bool failNext_ = false;

    // Declared last because its lambdas use the fields above. failNext_ is cleared before the
    // throw, so just one mint fails and the next call works again.
    ASCTokenProvider provider_{[this](TimePoint instant) {
                                   if (failNext_) {
                                       failNext_ = false;
                                       throw ASCError::jwtEncodingFailed();
                                   }
                                   mints_.push_back(instant);
                                   return ASCToken{"token-" + std::to_string(mints_.size()), instant + 1200s};
                               },
                               [this] {
                                   ++clockCalls_;
                                   return now_;
                               }};
};

// The token made at 1000 expires at 2200 and is reused while more than 60 s are left, that is
// before 2140. The five clock readings are one for each call of token().
TEST_F(TokenCacheTest, ReusesTheTokenUntil1140SecondsAfterItsIssue) {
    EXPECT_EQ(provider_.token(), "token-1");
    ASSERT_EQ(mints_.size(), 1u);
    EXPECT_EQ(mints_[0], at(1000));
    for (double later : {1001.0, 2139.0, 2139.999}) {
        now_ = at(later);
        EXPECT_EQ(provider_.token(), "token-1") << later;
    }
    now_ = at(2140);  // expiresAt equals now + 60 s: not reused
    EXPECT_EQ(provider_.token(), "token-2");
    EXPECT_EQ(mints_.back(), at(2140));
    EXPECT_EQ(clockCalls_, 5);
}

TEST_F(TokenCacheTest, ResetForgetsAFreshTokenWithoutReadingTheClock) {
    provider_.token();
    provider_.reset();
    EXPECT_EQ(clockCalls_, 1);
    EXPECT_EQ(provider_.token(), "token-2");
}

TEST_F(TokenCacheTest, FailedMintThrowsAndKeepsTheOldEntry) {
    failNext_ = true;
    EXPECT_THROW(provider_.token(), ASCError);
    EXPECT_EQ(provider_.token(), "token-1");  // nothing was stored by the failure

    now_ = at(2200);  // token-1 is stale now
    failNext_ = true;
    EXPECT_THROW(provider_.token(), ASCError);
    EXPECT_EQ(provider_.token(), "token-2");  // the stale entry was never handed out

    // A clock stepping back makes the held token fresh again.
    now_ = at(2100);
    // token-2 was made at 2200 and expires at 3400, so at 2100 it has 1300 s left and is kept,
    // although the clock now reads earlier than its issue.
    EXPECT_EQ(provider_.token(), "token-2");
    EXPECT_EQ(mints_.size(), 2u);
}

// The count stays at one only if the other callers wait for the running mint and then take its
// token.
TEST(TokenCacheConcurrencyTest, ConcurrentCallersShareOneMint) {
    std::atomic<int> mints = 0;
    ASCTokenProvider provider(
        [&](TimePoint instant) {
            ++mints;
            std::this_thread::sleep_for(5ms);  // widen the window in which a second mint could start
            return ASCToken{"shared", instant + 1200s};
        },
        ASCTokenProvider::systemNow);
    std::vector<std::thread> callers;
    std::atomic<int> matches = 0;
    for (int i = 0; i < 8; ++i) {
        callers.emplace_back([&] { matches += provider.token() == "shared"; });
    }
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ(mints, 1);
    EXPECT_EQ(matches, 8);
}

TEST(TokenCacheWithKeyTest, MintsRealTokensWithTheClockReading) {
    ASCTokenProvider provider(ASCAuth("K", "I", sharedKey().pkcs8PEM()), [] { return at(1234.5); });
    const auto jwt = testing::decodeJWT(provider.token());
    ASSERT_TRUE(jwt);
    // 1234.5 is cut to 1234 for iat, and the expiry at 2434.5 to 2434 for exp.
    EXPECT_EQ(jwt->claimsJSON, R"({"aud":"appstoreconnect-v1","exp":2434,"iat":1234,"iss":"I"})");
}

}  // namespace
}  // namespace vantrel
