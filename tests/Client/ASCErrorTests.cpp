/*
 * Pins down the exact wording, equality, JSON form and duplicate detection of ASCError. Two tables
 * of TextCase rows feed one parameterised test: the first builds errors straight from the
 * factories, the second passes them through ofAppsOwnKey() and expects the Settings pane to give
 * way to the app's key block. Sentences used by several rows are constants, so a wording change in
 * ASCError has to be repeated there or in the rows that spell their text out. The plain tests
 * after the tables check what the text can't show: the stored payload, the clock offset, which
 * members take part in equality, and how APIError and its envelope are read and written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/Client/ASCError.hpp"
#include "Core/Client/HTTPClient.hpp"

namespace vantrel {
namespace {

using APIError = ASCError::APIError;

// Base text for a plain HTTP 404. A body is added after it in parentheses, so "gone" gives this
// text plus " (gone)"; an empty or absent body adds nothing, not even empty parentheses.
const std::string kNotFound404 =
    "App Store Connect couldn't find that (404). The app or version may have been removed, or the key "
    "belongs "
    "to a different team.";
// Takes a body note in the same way as the 404 text. The long-body row checks that the note is cut
// here too.
const std::string kConflict409 =
    "App Store Connect refused the change (409) — the version is in a state that doesn't allow it. Pull to "
    "see "
    "the current state.";
// Stands without the response body: the row passes "secret detail" and expects none of it. It
// names the Settings pane, so the second table spells out a separate wording for an app's own key.
const std::string kRejected401 =
    "App Store Connect rejected the API key (401). Check the Key ID, Issuer ID and .p8 in Settings → App "
    "Store "
    "Connect — a revoked key fails the same way.";
// The body is dropped here as for 401. The row passes "detail" and expects exactly this text.
const std::string kForbidden403 =
    "The API key isn't allowed to do this (403). Metadata and builds need the App Manager or Admin role; "
    "sales "
    "reports need Admin, Finance or Sales.";
// Lead sentence for the codes STATE_ERROR and ENTITY_STATE_INVALID. The code alone selects it: one
// of the rows has no status at all.
const std::string kState =
    "The version is in a state that doesn't allow this change — pull to see where it is on App Store "
    "Connect.";
// Lead sentence for FORBIDDEN_ERROR and for NOT_AUTHORIZED under status 403. The same
// NOT_AUTHORIZED under status 401 gets kKey401 instead.
const std::string kNotAllowed =
    "The API key isn't allowed to do this. Metadata and builds need App Manager or Admin; sales reports need "
    "Admin, Finance or Sales.";
// Lead sentence for NOT_FOUND and ENTITY_NOT_FOUND inside an error list; a bare HTTP 404 uses
// kNotFound404.
const std::string kMissing =
    "App Store Connect couldn't find that — it may have been removed, or the key belongs to another team.";
// Lead sentence for PARAMETER_ERROR.INVALID and ENTITY_ERROR.ATTRIBUTE.INVALID. A longer code that
// merely starts with one of these doesn't get it.
const std::string kBadValue = "App Store Connect rejected a value.";
// Lead sentence for UNAUTHORIZED and NOT_AUTHENTICATED when the status isn't 401. It names the
// Settings pane, so ofAppsOwnKey() changes its ending.
const std::string kBadKey =
    "App Store Connect rejected the API key. Check it in Settings → App Store Connect.";
// Status 401 picks this sentence before the code is looked at, and also when there is no code.
// Title and detail are then left out, but a code still follows in brackets: "NOT_AUTHORIZED" with
// the detail "Key revoked" ends in " [NOT_AUTHORIZED]" only.
const std::string kKey401 =
    "Apple didn't accept this key. Check that the Key ID, the Issuer ID and the .p8 file all come from the "
    "same "
    "key — and that the key wasn't revoked.";
// Fallback for a wait that can't be shown as whole seconds: absent, NaN, infinite or too big for a
// signed 64-bit integer. HTTP 429 has its own text with the status in it.
const std::string kRateLimitedMinute =
    "App Store Connect is rate-limiting requests. Wait a minute and try again.";

// Joins the unit to itself the given number of times; zero or a negative count gives an empty
// string.
std::string repeated(std::string_view unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

// 250 characters of mixed widths: the cut counts characters, never bytes.
const std::string kLongBody =
    repeated("a\xC3\xA9\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7z", 62) + "xy";  // 4 * 62 + 2
// The expected cut is 200 characters: 50 units of 4. A unit is 12 bytes and 5 code points, but its
// two four-byte code points join into one visible character. Counting bytes or code points would
// therefore stop at another place, for instance after 40 units if 200 code points were kept.
const std::string kLongBodyCut = repeated("a\xC3\xA9\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7z", 50);

// One row of a table: an error ready to be described and the whole text it must give.
struct TextCase {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits and underscores, as GoogleTest demands. The same name may appear in
    // both tables because their prefixes differ.
    std::string name;
    ASCError error;
    // Compared in full, so punctuation, spaces and the order of the parts all count.
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase. Without it a failing row would be printed as raw bytes instead of by its name.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

// Holds no state of its own; it only ties the test body below to the rows of both tables.
class ASCErrorTextTest : public ::testing::TestWithParam<TextCase> {};

// Each row is checked through both accessors, so code that catches the error and prints what()
// shows the same words as code that calls description().
TEST_P(ASCErrorTextTest, WordsTheCaseForTheUser) {
    EXPECT_EQ(GetParam().error.description(), GetParam().expected);
    EXPECT_EQ(std::string(GetParam().error.what()), GetParam().expected);
}

// An error list is worded item by item and joined with spaces. An item is its lead sentence if the
// status or code has one, then "title: detail" or whichever of the two isn't empty, then the code
// in brackets. A code with nothing before it stands without brackets, as in "ODD_CODE", and an
// item with nothing at all reads "App Store Connect error". For bare statuses, 500 to 599 share
// one text, while 400, 422 and 600 get the general "answered HTTP" wording. The wait 37.9 reads
// 37, and 0.4, 0 and -12 read 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ASCErrorTextTest,
    ::testing::Values(
        TextCase{
            "invalidPrivateKey", ASCError::invalidPrivateKey("PEM is empty"),
            "The .p8 private key can't be read (PEM is empty). Download it again from App Store Connect → "
            "Users and Access → Integrations and pick the new file in Settings → App Store Connect."},
        TextCase{
            "decodingFailed", ASCError::decodingFailed("$.data: missing"),
            "App Store Connect sent a response Vantrel couldn't read ($.data: missing). Try again; if it "
            "keeps happening, update Vantrel."},
        TextCase{
            "networkFailure", ASCError::networkFailure("Timeout was reached"),
            "Couldn't reach App Store Connect (Timeout was reached). Check your connection and try again."},
        TextCase{
            "jwtEncodingFailed", ASCError::jwtEncodingFailed(),
            "Couldn't sign the request to App Store Connect. Re-enter the API key in Settings → App Store "
            "Connect."},
        TextCase{
            "missingCredentials", ASCError::missingCredentials(),
            "No App Store Connect API key yet. Add the Key ID, Issuer ID and .p8 in Settings → App Store "
            "Connect."},
        TextCase{"invalidResponse", ASCError::invalidResponse(),
                 "App Store Connect returned something that isn't an HTTP response. Check your connection or "
                 "proxy and try again."},
        TextCase{"cancelled", ASCError::cancelled(), "Cancelled."},
        // An answer past the bound is no connection trouble: no advice to check it or to try again.
        TextCase{"answerTooLarge", ASCError::answerTooLarge(HTTPRequest::kDefaultMaxResponseBytes),
                 "App Store Connect sent an answer too large to read (over 64 MB)."},
        TextCase{"answerTooLargeInBytes", ASCError::answerTooLarge(299999),
                 "App Store Connect sent an answer too large to read (over 299999 bytes)."},

        // rateLimited: whole seconds toward zero, at least 1; no usable wait reads as "a minute".
        TextCase{"rateLimitedAbsent", ASCError::rateLimited(std::nullopt), kRateLimitedMinute},
        TextCase{"rateLimitedFraction", ASCError::rateLimited(0.4),
                 "App Store Connect is rate-limiting requests. Wait about 1 seconds and try again."},
        TextCase{"rateLimitedTruncated", ASCError::rateLimited(37.9),
                 "App Store Connect is rate-limiting requests. Wait about 37 seconds and try again."},
        TextCase{"rateLimitedZero", ASCError::rateLimited(0.0),
                 "App Store Connect is rate-limiting requests. Wait about 1 seconds and try again."},
        TextCase{"rateLimitedNegative", ASCError::rateLimited(-12.0),
                 "App Store Connect is rate-limiting requests. Wait about 1 seconds and try again."},
        TextCase{
            "rateLimitedLarge", ASCError::rateLimited(9.0e18),
            "App Store Connect is rate-limiting requests. Wait about 9000000000000000000 seconds and try "
            "again."},
        TextCase{"rateLimitedNaN", ASCError::rateLimited(std::nan("")), kRateLimitedMinute},
        TextCase{"rateLimitedInfinite", ASCError::rateLimited(std::numeric_limits<double>::infinity()),
                 kRateLimitedMinute},
        TextCase{"rateLimitedPastInt64", ASCError::rateLimited(9.3e18), kRateLimitedMinute},

        // httpStatus: the body note only where the status text takes it.
        TextCase{"http401HidesBody", ASCError::httpStatus(401, "secret detail"), kRejected401},
        TextCase{"http403HidesBody", ASCError::httpStatus(403, "detail"), kForbidden403},
        TextCase{"http404WithBody", ASCError::httpStatus(404, "gone"), kNotFound404 + " (gone)"},
        TextCase{"http404EmptyBody", ASCError::httpStatus(404, ""), kNotFound404},
        TextCase{"http404AbsentBody", ASCError::httpStatus(404, std::nullopt), kNotFound404},
        TextCase{"http409WithBody", ASCError::httpStatus(409, "{\"errors\":[]}"),
                 kConflict409 + " ({\"errors\":[]})"},
        TextCase{"http409AbsentBody", ASCError::httpStatus(409, std::nullopt), kConflict409},
        TextCase{"http429HidesBody", ASCError::httpStatus(429, "slow down"),
                 "App Store Connect is rate-limiting requests (429). Wait a minute and try again."},
        TextCase{"http500", ASCError::httpStatus(500, "oops"),
                 "App Store Connect is having trouble on Apple's side (500). Try again in a few minutes."},
        TextCase{"http503", ASCError::httpStatus(503, std::nullopt),
                 "App Store Connect is having trouble on Apple's side (503). Try again in a few minutes."},
        TextCase{"http599", ASCError::httpStatus(599, "x"),
                 "App Store Connect is having trouble on Apple's side (599). Try again in a few minutes."},
        TextCase{"http600", ASCError::httpStatus(600, "odd"), "App Store Connect answered HTTP 600. (odd)"},
        TextCase{"http400AbsentBody", ASCError::httpStatus(400, std::nullopt),
                 "App Store Connect answered HTTP 400."},
        TextCase{"http404LongBody", ASCError::httpStatus(404, kLongBody),
                 kNotFound404 + " (" + kLongBodyCut + ")"},
        TextCase{"http409LongBody", ASCError::httpStatus(409, kLongBody),
                 kConflict409 + " (" + kLongBodyCut + ")"},
        TextCase{"http422LongBody", ASCError::httpStatus(422, kLongBody),
                 "App Store Connect answered HTTP 422. (" + kLongBodyCut + ")"},

        // apiErrors
        TextCase{"apiErrorsEmpty", ASCError::apiErrors({}),
                 "App Store Connect refused the request without details."},
        TextCase{"apiErrorsTwo",
                 ASCError::apiErrors({APIError{"404", "NOT_FOUND", "No such app", std::nullopt}, APIError{}}),
                 kMissing + " No such app [NOT_FOUND] App Store Connect error"},
        TextCase{"status401WinsOverCode",
                 ASCError::apiErrors({APIError{"401", "NOT_AUTHORIZED", std::nullopt, "Key revoked"}}),
                 kKey401 + " [NOT_AUTHORIZED]"},
        TextCase{"status401WithoutCode", ASCError::apiErrors({APIError{"401", std::nullopt, "T", "D"}}),
                 kKey401},
        TextCase{"stateErrorBare",
                 ASCError::apiErrors({APIError{std::nullopt, "STATE_ERROR", std::nullopt, std::nullopt}}),
                 kState + " [STATE_ERROR]"},
        TextCase{"entityStateInvalid",
                 ASCError::apiErrors({APIError{"409", "ENTITY_STATE_INVALID", "Locked", "In review"}}),
                 kState + " Locked: In review [ENTITY_STATE_INVALID]"},
        TextCase{"forbiddenError", ASCError::apiErrors({APIError{"403", "FORBIDDEN_ERROR", "", "No role"}}),
                 kNotAllowed + " No role [FORBIDDEN_ERROR]"},
        TextCase{"notAuthorized", ASCError::apiErrors({APIError{"403", "NOT_AUTHORIZED", "Nope", ""}}),
                 kNotAllowed + " Nope [NOT_AUTHORIZED]"},
        TextCase{"entityNotFound",
                 ASCError::apiErrors({APIError{std::nullopt, "ENTITY_NOT_FOUND", std::nullopt, "x"}}),
                 kMissing + " x [ENTITY_NOT_FOUND]"},
        TextCase{"parameterInvalid",
                 ASCError::apiErrors({APIError{"400", "PARAMETER_ERROR.INVALID", "Bad", "limit"}}),
                 kBadValue + " Bad: limit [PARAMETER_ERROR.INVALID]"},
        TextCase{"attributeInvalid",
                 ASCError::apiErrors({APIError{"409", "ENTITY_ERROR.ATTRIBUTE.INVALID", std::nullopt,
                                               std::nullopt}}),
                 kBadValue + " [ENTITY_ERROR.ATTRIBUTE.INVALID]"},
        TextCase{"unauthorized",
                 ASCError::apiErrors({APIError{"403", "UNAUTHORIZED", std::nullopt, std::nullopt}}),
                 kBadKey + " [UNAUTHORIZED]"},
        TextCase{"notAuthenticated",
                 ASCError::apiErrors({APIError{std::nullopt, "NOT_AUTHENTICATED", "T", std::nullopt}}),
                 kBadKey + " T [NOT_AUTHENTICATED]"},
        TextCase{"titleAndDetail",
                 ASCError::apiErrors({APIError{"409", std::nullopt, "Invalid", "Too long"}}),
                 "Invalid: Too long"},
        TextCase{"emptyTitleDetailOnly", ASCError::apiErrors({APIError{"409", std::nullopt, "", "Too long"}}),
                 "Too long"},
        // Codes match whole and by case; anything else shows Apple's own words and the code.
        TextCase{"longerCode",
                 ASCError::apiErrors({APIError{"409", "ENTITY_ERROR.ATTRIBUTE.INVALID.TOO_LONG", "Invalid",
                                               "Name too long"}}),
                 "Invalid: Name too long [ENTITY_ERROR.ATTRIBUTE.INVALID.TOO_LONG]"},
        TextCase{"lowerCaseCode", ASCError::apiErrors({APIError{"404", "not_found", "Gone", std::nullopt}}),
                 "Gone [not_found]"},
        TextCase{"unknownCodeAlone", ASCError::apiErrors({APIError{"409", "ODD_CODE", "", ""}}), "ODD_CODE"},
        TextCase{"nothingAtAll", ASCError::apiErrors({APIError{}}), "App Store Connect error"}),
    [](const auto& info) { return info.param.name; });

// An app's own key is mended in its key block, not in the global key's pane; every text that names the
// pane names the block instead, and the rest read as before.
INSTANTIATE_TEST_SUITE_P(
    AppsOwnKey, ASCErrorTextTest,
    ::testing::Values(
        TextCase{
            "invalidPrivateKey", ASCError::invalidPrivateKey("PEM is empty").ofAppsOwnKey(),
            "The .p8 private key can't be read (PEM is empty). Download it again from App Store Connect → "
            "Users and Access → Integrations and pick the new file in the app's own key block in its "
            "Settings tab (“Pick .p8 file…” reads the key file)."},
        TextCase{"jwtEncodingFailed", ASCError::jwtEncodingFailed().ofAppsOwnKey(),
                 "Couldn't sign the request to App Store Connect. Re-enter the API key in the app's own key "
                 "block in its Settings tab (“Pick .p8 file…” reads the key file)."},
        TextCase{"missingCredentials", ASCError::missingCredentials().ofAppsOwnKey(),
                 "No App Store Connect API key yet. Add the Key ID, Issuer ID and .p8 in the app's own key "
                 "block in its Settings tab (“Pick .p8 file…” reads the key file)."},
        TextCase{"http401", ASCError::httpStatus(401, "x").ofAppsOwnKey(),
                 "App Store Connect rejected the API key (401). Check the Key ID, Issuer ID and .p8 in the "
                 "app's own key block in its Settings tab (“Pick .p8 file…” reads the key file) — a revoked "
                 "key fails the same way."},
        TextCase{
            "unauthorized",
            ASCError::apiErrors({APIError{"403", "UNAUTHORIZED", std::nullopt, std::nullopt},
                                 APIError{"404", "NOT_FOUND", "No such app", std::nullopt}})
                .ofAppsOwnKey(),
            "App Store Connect rejected the API key. Check it in the app's own key block in its Settings "
            "tab (“Pick .p8 file…” reads the key file). [UNAUTHORIZED] " +
                kMissing + " No such app [NOT_FOUND]"},
        TextCase{"http404", ASCError::httpStatus(404, "gone").ofAppsOwnKey(), kNotFound404 + " (gone)"},
        TextCase{
            "networkFailure", ASCError::networkFailure("Timeout was reached").ofAppsOwnKey(),
            "Couldn't reach App Store Connect (Timeout was reached). Check your connection and try again."},
        TextCase{"partialCredentials", ASCError::partialCredentials().ofAppsOwnKey(),
                 ASCError::partialCredentials().description()}),
    [](const auto& info) { return info.param.name; });

// A token refused while this computer's clock is off says so, in whole minutes, and keeps its case and
// errors; a case other than a refusal takes no offset.
TEST(ASCErrorTest, ARefusalWithAClockOffsetSaysTheClockIsOff) {
    // Status 401 makes this a refused token. The offset is added to copies below, so this value
    // stays as the one to compare with.
    const ASCError refused = ASCError::apiErrors({{"401", "NOT_AUTHORIZED", "Unauthorized", "bad"}});
    // Positive seconds mean this computer's clock runs ahead, negative ones that it runs behind.
    const auto text = [&](double secondsAhead) {
        return refused.withClockOffset(secondsAhead).description();
    };
    // 300 / 60 = 5 minutes. The clock text replaces the usual 401 wording completely, including
    // the bracketed code, because the key itself may be fine.
    EXPECT_EQ(
        text(300),
        "App Store Connect refused the sign-in token because this computer's clock is off by about 5 "
        "minutes (ahead). Set the date and time automatically in the system settings, or correct them, and "
        "try again; the key itself may be fine.");
    // The size is rounded without its sign and a half goes up: 1830 / 60 = 30.5 becomes 31.
    // Cutting off the fraction, or rounding halves to even, would give 30.
    EXPECT_NE(text(-1830).find("off by about 31 minutes (behind)."), std::string::npos);
    // 61 / 60 is about 1.02 and rounds to 1, which also needs the singular "minute".
    EXPECT_NE(text(61).find("off by about 1 minute (ahead)."), std::string::npos);
    // 89 / 60 is about 1.48, still below the half, so it rounds down to 1.
    EXPECT_NE(text(-89).find("off by about 1 minute (behind)."), std::string::npos);
    // The offset changes only the wording. Code that branches on the kind or looks through the
    // errors sees the same refusal as before.
    EXPECT_EQ(refused.withClockOffset(300).kind(), ASCError::Kind::apiErrors);
    EXPECT_EQ(refused.withClockOffset(300).errors(), refused.errors());
    EXPECT_EQ(refused.withClockOffset(300).clockOffset(), 300.0);
    // The clock text doesn't mention where the key is entered, so marking the error as the app's
    // own key leaves the words alone.
    EXPECT_EQ(refused.withClockOffset(300).ofAppsOwnKey().description(), text(300));
    // The offset takes part in equality. This also shows that withClockOffset() returns a changed
    // copy and leaves the original as it was.
    EXPECT_NE(refused.withClockOffset(300), refused);
    // A bare 401 status isn't an error list, so the offset is dropped and the result equals an
    // error that never had one.
    EXPECT_EQ(ASCError::httpStatus(401, std::nullopt).withClockOffset(300),
              ASCError::httpStatus(401, std::nullopt));
}

// Shortening belongs to description() alone; the value keeps all 250 characters for callers that
// need the full answer.
TEST(ASCErrorTest, TheCutBodyStaysWholeInTheValue) {
    const auto error = ASCError::httpStatus(404, kLongBody);
    EXPECT_EQ(error.body(), kLongBody);
    EXPECT_EQ(error.statusCode(), 404);
}

TEST(ASCErrorTest, EqualityComparesTheCaseAndItsPayload) {
    EXPECT_EQ(ASCError::httpStatus(404, "a"), ASCError::httpStatus(404, "a"));
    EXPECT_NE(ASCError::httpStatus(404, "a"), ASCError::httpStatus(404, "b"));
    // An absent body and an empty one are different values, even though both give the same text
    // for a 404.
    EXPECT_NE(ASCError::httpStatus(404, std::nullopt), ASCError::httpStatus(404, ""));
    EXPECT_NE(ASCError::httpStatus(404, "a"), ASCError::httpStatus(409, "a"));
    // The same payload under another case must differ, so comparing the payload alone isn't
    // enough.
    EXPECT_NE(ASCError::decodingFailed("x"), ASCError::networkFailure("x"));
    EXPECT_NE(ASCError::invalidPrivateKey("x"), ASCError::decodingFailed("x"));
    EXPECT_EQ(ASCError::cancelled(), ASCError::cancelled());
    EXPECT_NE(ASCError::cancelled(), ASCError::invalidResponse());
    EXPECT_EQ(ASCError::rateLimited(2.5), ASCError::rateLimited(2.5));
    EXPECT_NE(ASCError::rateLimited(2.5), ASCError::rateLimited(std::nullopt));
    // NaN is unequal to itself, so two such errors differ even though their texts are the same.
    // Code that looks for an error by equality won't find this one.
    EXPECT_NE(ASCError::rateLimited(std::nan("")),
              ASCError::rateLimited(std::nan("")));  // floating-point equality
    const APIError first{"409", "A", std::nullopt, std::nullopt};
    const APIError second{std::nullopt, "B", "t", "d"};
    EXPECT_EQ(ASCError::apiErrors({first, second}), ASCError::apiErrors({first, second}));
    // The list is compared in order, in line with the text, which also words the errors in order.
    EXPECT_NE(ASCError::apiErrors({first, second}), ASCError::apiErrors({second, first}));
    EXPECT_NE(ASCError::apiErrors({first}), ASCError::apiErrors({}));
    // The app's own key mark counts in equality, as it changes the text the user reads.
    EXPECT_NE(ASCError::missingCredentials().ofAppsOwnKey(), ASCError::missingCredentials());
}

// ---- JSON ----------------------------------------------------------------------------------------

APIError decodeError(const std::string& text) {
    // Keeps the parsed tree in a named variable so that it lives until the reader has built the
    // result.
    const JSON value = parseJSON(text);
    return JSONReader(value).as<APIError>();
}

ASCErrorEnvelope decodeEnvelope(const std::string& text) {
    // Same steps as decodeError, but for the whole answer with its "errors" list.
    const JSON value = parseJSON(text);
    return JSONReader(value).as<ASCErrorEnvelope>();
}

TEST(ASCErrorJSONTest, APIErrorReadsItsFourTextsAndIgnoresTheRest) {
    // The two raw strings are joined into one object. Its "id", "source" and "meta" are passed
    // over, even though "source" and "meta" aren't texts.
    EXPECT_EQ(decodeError(R"({"id":"x","status":"409","code":"STATE_ERROR","title":"T","detail":"D",)"
                          R"("source":{"pointer":"/data"},"meta":{}})"),
              (APIError{"409", "STATE_ERROR", "T", "D"}));
    // A null member reads as absent, while an empty text stays present and empty. Writing keeps
    // the same difference.
    EXPECT_EQ(decodeError(R"({"status":null,"title":""})"),
              (APIError{std::nullopt, std::nullopt, "", std::nullopt}));
    EXPECT_EQ(decodeError("{}"), APIError{});
}

TEST(ASCErrorJSONTest, APIErrorWithANonTextMemberFails) {
    // A number isn't turned into text: 409 fails where "409" would be read.
    EXPECT_THROW(decodeError(R"({"status":409})"), JSONDecodeError);
    EXPECT_THROW(decodeError(R"({"detail":["a"]})"), JSONDecodeError);
    EXPECT_THROW(decodeError(R"("not an object")"), JSONDecodeError);
}

TEST(ASCErrorJSONTest, EnvelopeNeedsItsErrorList) {
    const auto envelope = decodeEnvelope(R"({"errors":[{"code":"A"},{"title":"B"}],"meta":1})");
    // ASSERT rather than EXPECT, because the next lines index the list and must not run if it is
    // shorter.
    ASSERT_EQ(envelope.errors.size(), 2u);
    // Comparing an optional with a text is false when the optional is empty, so a missing code
    // fails the check without being dereferenced.
    EXPECT_EQ(envelope.errors[0].code, "A");
    EXPECT_EQ(envelope.errors[1].title, "B");
    // An empty list is a valid envelope; only a missing list or one of the wrong type is refused.
    EXPECT_TRUE(decodeEnvelope(R"({"errors":[]})").errors.empty());

    // Covers a missing list, a null one, an object in its place, a bad member inside an item, an
    // item that isn't an object, and an array at the top level. One bad item fails the whole
    // envelope; it isn't skipped.
    for (const char* bad : {R"({})", R"({"errors":null})", R"({"errors":{}})", R"({"errors":[{"status":1}]})",
                            R"({"errors":["x"]})", R"([])"}) {
        EXPECT_THROW(decodeEnvelope(bad), JSONDecodeError) << bad;
    }
}

TEST(ASCErrorDuplicateTest, RecognisesOnlyApiErrorsWithADuplicateCode) {
    const APIError noCode;
    const APIError duplicate{"409", "ENTITY_ERROR.ATTRIBUTE.INVALID.DUPLICATE", "", std::nullopt};
    // One matching error is enough, wherever it stands: here the first has no code and the second
    // matches.
    EXPECT_TRUE(ASCError::apiErrors({noCode, duplicate}).isDuplicate());
    EXPECT_FALSE(ASCError::apiErrors({noCode}).isDuplicate());
    // Case matters here, as it does when a code picks its sentence.
    EXPECT_FALSE(
        ASCError::apiErrors({{"409", "entity_error.invalid.duplicate", "", std::nullopt}}).isDuplicate());
    // Only the codes of an error list count. The same words in the body of a bare 409 don't make
    // it a duplicate.
    EXPECT_FALSE(ASCError::httpStatus(409, "INVALID.DUPLICATE").isDuplicate());

    // The static form takes a caught exception of any type, so a catch-all handler can ask without
    // knowing what was thrown.
    EXPECT_TRUE(ASCError::isDuplicate(std::make_exception_ptr(ASCError::apiErrors({duplicate}))));
    // The type decides first: another exception gives false even if its message holds the words.
    EXPECT_FALSE(ASCError::isDuplicate(std::make_exception_ptr(std::runtime_error("INVALID.DUPLICATE"))));
    // A null pointer has to answer false by itself, since std::rethrow_exception on one is
    // undefined behaviour.
    EXPECT_FALSE(ASCError::isDuplicate(std::exception_ptr()));
}

TEST(ASCErrorJSONTest, APIErrorWritesOnlyPresentMembers) {
    // Absent code and detail leave no key behind, not even a null one, while the empty title is
    // written.
    EXPECT_EQ(toJSON(APIError{"409", std::nullopt, "", std::nullopt}),
              JSON::parse(R"({"status":"409","title":""})"));
    // With nothing present the result is an empty object, not null, so it can still be read back
    // as an APIError.
    EXPECT_EQ(toJSON(APIError{}), JSON::object());
    const APIError full{"401", "NOT_AUTHORIZED", "T", "D"};
    // Writing and then reading must give back an equal value, which ties the member names used in
    // both directions together.
    EXPECT_EQ(JSONReader(toJSON(full)).as<APIError>(), full);
}

}  // namespace
}  // namespace vantrel
