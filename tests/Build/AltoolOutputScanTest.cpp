/*
 * Checks which error, if there is one, AltoolOutputScan reads out of altool's two output streams.
 * The table cases go through scanned, which splits both texts into lines, has them judged and then
 * asks for the first error with the cut tails. Builder functions make the outputs and the expected
 * text that are too long for the table. The last test calls judge itself, because it is about
 * pieces of a line at the runner's size limit, which scanned doesn't make.
 */
#include "Core/Build/AltoolOutputScan.hpp"

#include <gtest/gtest.h>

#include "Core/Foundation/Text.hpp"

namespace vantrel {
namespace {

// One run of altool and what must be read from it. The two texts are whole outputs, which tailOf
// shortens later. expected is nullopt where the run reported no error. The name becomes part of
// the test's name, so it has to be unique and made of letters, digits and underscores. PrintTo
// keeps long outputs and control bytes out of a failure message.
struct AltoolCase {
    std::string name;
    // std::string keeps the length, which the case beginning with a NUL byte needs: built from a
    // plain char pointer it would be empty.
    std::string stdoutTail;
    std::string stderrTail;
    std::optional<std::string> expected;
    friend void PrintTo(const AltoolCase& c, std::ostream* out) { *out << c.name; }
};

class AltoolErrorTest : public ::testing::TestWithParam<AltoolCase> {};

// The last 32000 bytes, as the runner keeps them.
std::string tailOf(const std::string& text) {
    return text.size() > ProcessRunner::kTailBytes ? text.substr(text.size() - ProcessRunner::kTailBytes)
                                                   : text;
}

// What a run that wrote this output says: every line judged, then the tails read.
std::optional<std::string> scanned(const std::string& stdoutText, const std::string& stderrText) {
    // Each case gets a fresh scan, since judging leaves state behind that firstError uses.
    // Standard output is judged in full before standard error, while a real run may mix the two,
    // so the cases settle which stream wins but not how mixed lines behave.
    AltoolOutputScan scan;
    for (const auto line : text::lines(stdoutText))
        scan.judge(line, ProcessRunner::Stream::standardOutput);
    for (const auto line : text::lines(stderrText))
        scan.judge(line, ProcessRunner::Stream::standardError);
    // Asked last, after the final line. With long output the beginning is missing from the tails
    // and can be known from the judged lines alone.
    return scan.firstError(tailOf(stdoutText), tailOf(stderrText));
}

TEST_P(AltoolErrorTest, FindsTheFirstError) {
    EXPECT_EQ(scanned(GetParam().stdoutTail, GetParam().stderrTail), GetParam().expected);
}

std::string numberedLines(int count) {
    std::string out;
    for (int k = 1; k <= count; ++k)
        out += "line " + std::to_string(k) + "\n";
    return out;
}

// altool's JSON answer listing `count` product errors, the first with the message "entry 1 of N";
// not pretty, it is written on one line.
std::string productErrors(int count, bool pretty = true) {
    // An entry takes about 260 bytes, so 150 of them make some 39 KB, more than the 32000 bytes of
    // a tail. The tail then starts after the first entry, and "entry 1 of 150" has to come from
    // the judged lines. With pretty false there is no line feed at all, not even at the end, and
    // the whole answer is one line.
    const std::string feed = pretty ? "\n" : "";
    std::string out = "{" + feed + "  \"tool-version\" : \"8.0.1\"," + feed + "  \"product-errors\" : [";
    for (int k = 1; k <= count; ++k) {
        out += std::string(k > 1 ? "," : "") + feed + "    {\"code\" : -19232, \"message\" : \"entry " +
               std::to_string(k) + " of " + std::to_string(count) +
               "\", \"user-info\" : {\"NSLocalizedFailureReason\" : \"" + std::string(160, 'r') + "\"}}";
    }
    return out + feed + "  ]" + feed + "}" + feed;
}

// The same answer as an XML property list, the first entry's detail in its user-info.
std::string plistProductErrors() {
    // Three traps in one answer: the commented-out product-errors with its empty array must not be
    // taken for the list, detail goes before both message and NSLocalizedDescription, and the
    // character references are decoded, hexadecimal 2192 to an arrow for example.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "\t<key>os-version</key>\n\t<string>14.4</string>\n"
           "\t<!-- <key>product-errors</key><array/> -->\n"
           "\t<key>product-errors</key>\n\t<array>\n\t\t<dict>\n"
           "\t\t\t<key>code</key>\n\t\t\t<integer>-19232</integer>\n"
           "\t\t\t<key>message</key>\n\t\t\t<string>Redundant Binary Upload</string>\n"
           "\t\t\t<key>user-info</key>\n\t\t\t<dict>\n"
           "\t\t\t\t<key>NSLocalizedDescription</key>\n\t\t\t\t<string>x</string>\n"
           "\t\t\t\t<key>detail</key>\n\t\t\t\t<string>Build 7 &amp; &#x2192; already there "
           "&lt;1.0&gt;</string>\n"
           "\t\t\t</dict>\n\t\t</dict>\n\t</array>\n</dict>\n</plist>\n";
}

std::string lastLines() {
    std::string out = "altool reported UPLOAD FAILED.\n";
    // The last 40 pieces of both tails joined by a line feed: lines 13 to 50, the empty piece after
    // standard output's final line feed, and standard error's line.
    for (int k = 13; k <= 50; ++k)
        out += "line " + std::to_string(k) + "\n";
    return out + "\n*** upload failed";
}

// The cases fix an order of preference. Within an entry detail goes before title, title before
// message, and message before the code, which reads -1 when it is missing or no number. A listed
// product error beats a refusal line, even one on the other stream, and a refusal line counts
// beside a success answer. Loose words such as "upload failed" come last and don't count once a
// complete success answer was read; a cut one, as in retryLineBesideACutAnswer, doesn't settle it.
// Within the same kind, standard output goes before standard error.
INSTANTIATE_TEST_SUITE_P(
    Cases, AltoolErrorTest,
    ::testing::Values(
        AltoolCase{
            "detailFirst",
            R"(x {"product-errors":[{"message":"m","user-info":{"detail":"d","title":"t"}},{"message":"2"}]})",
            "", "d"},
        AltoolCase{"titleBeforeMessage", R"({"product-errors":[{"message":"m","user-info":{"title":"t"}}]})",
                   "", "t"},
        AltoolCase{"codeOnly", R"({"product-errors":[{"code":409}]})", "",
                   "altool reported an error (code 409)"},
        AltoolCase{"emptyEntry", R"({"product-errors":[{}]})", "", "altool reported an error (code -1)"},
        AltoolCase{"emptyList", R"({"product-errors":[]})", "", std::nullopt},
        AltoolCase{"notJSON", "{ broken", "", std::nullopt},
        AltoolCase{"onStandardError", "", R"({"product-errors":[{"message":"e"}]})", "e"},
        AltoolCase{"standardOutputFirst", R"({"product-errors":[{"message":"o"}]})",
                   R"({"product-errors":[{"message":"e"}]})", "o"},
        AltoolCase{"braceBeforeTheAnswer",
                   "Uploading {App.ipa}\n"
                   R"({"product-errors":[{"message":"m"}]})",
                   "", "m"},
        AltoolCase{"unclosedBraceBeforeTheAnswer",
                   "Uploading {App.ipa\n"
                   R"({"product-errors":[{"code":7}]})",
                   "", "altool reported an error (code 7)"},
        AltoolCase{"textAfterTheAnswer",
                   R"({"product-errors":[{"message":"m"}]})"
                   "\nDone.",
                   "", "m"},
        AltoolCase{"bracesInsideAString", R"({"success-message":"No {errors} \"uploading\""})", "",
                   std::nullopt},
        AltoolCase{"uploadFailedInBothTails", numberedLines(50), "*** upload failed", lastLines()},
        AltoolCase{"refusalLinesOnStandardError", "",
                   "Uploading\n*** Error: Error uploading 'App.ipa'.\n*** Error: Redundant Binary Upload. "
                   "(-19232)\n",
                   "*** Error: Error uploading 'App.ipa'."},
        AltoolCase{"itmsRefusalOnStandardOutput", "ERROR ITMS-90189: \"Redundant Binary Upload.\"\n", "",
                   "ERROR ITMS-90189: \"Redundant Binary Upload.\""},
        AltoolCase{"refusalBesideAJSONSuccess",
                   R"({"success-message":"No errors uploading","product-errors":[]})",
                   "Error: Unable to authenticate. (-19209)\n", "Error: Unable to authenticate. (-19209)"},
        AltoolCase{"productErrorBeforeARefusalLine", "*** Error: plain\n",
                   R"({"product-errors":[{"message":"m"}]})", "m"},
        AltoolCase{"standardOutputRefusalFirst", "Error: out\n", "*** Error: err\n", "Error: out"},
        AltoolCase{"indentedRefusalWithCarriageReturn", "\t *** Error: x \r\n", "", "*** Error: x"},
        // altool's log writes a time stamp and its process tag in front.
        AltoolCase{"loggedRefusalOnStandardError", "",
                   "2024-03-01 10:11:12.345 altool[4242:99123] *** Error: Error uploading 'App.ipa'.\n",
                   "*** Error: Error uploading 'App.ipa'."},
        AltoolCase{"loggedITMSRefusalOnStandardOutput",
                   "2024-03-01 10:11:12.345 altool[4242:99123] ERROR ITMS-90062: \"Bad version.\"\r\n", "",
                   "ERROR ITMS-90062: \"Bad version.\""},
        AltoolCase{"undecodableBytesBeforeTheMarker", "",
                   "\xEF\xBF\xBD\xEF\xBF\xBD Error: Unable to upload.\n", "Error: Unable to upload."},
        AltoolCase{"loggedLineWithoutAMarker",
                   "2024-03-01 10:11:12.345 altool[4242:99123] Uploading App.ipa\n", "", std::nullopt},
        AltoolCase{"errorInsideALineIsNoRefusal", "No Error: here\nwarning: Error: x\nerror: lower\n", "",
                   std::nullopt},
        AltoolCase{"nothing", "ok\n", "", std::nullopt},
        // The shapes a line scan that looks only at a line's start, or an answer read from the tail, misses.
        AltoolCase{"refusalAfterAnUnfinishedWrite", "", "Uploading App.ipa 100%*** Error: Error uploading.\n",
                   "*** Error: Error uploading."},
        AltoolCase{"refusalAfterCarriageReturnProgress", "",
                   "Progress 10%\rProgress 100%\r*** Error: Error uploading. \rProgress 0%\n",
                   "*** Error: Error uploading."},
        AltoolCase{"colouredRefusal", "", "\x1b[31m*** Error: Error uploading.\x1b[0m\n",
                   "*** Error: Error uploading."},
        AltoolCase{
            "colouredITMSRefusalAfterTheLogPrefix",
            "2024-03-01 10:11:12.345 altool[4242:99123] \x1b[1;31mERROR ITMS-90189: \"Redundant Binary "
            "Upload.\"\x1b[0m\n",
            "", "ERROR ITMS-90189: \"Redundant Binary Upload.\""},
        AltoolCase{"titleAndCursorSequencesBeforeALeadingMarker", "",
                   "\x1b]0;altool\x07\x1b[2K\x1b(BError: Unable to upload.\n", "Error: Unable to upload."},
        AltoolCase{"nulBeforeTheMarker", "", std::string("\0Error: Unable to upload.\n", 26),
                   "Error: Unable to upload."},
        AltoolCase{"answerLongerThanTheTail", productErrors(150), "", "entry 1 of 150"},
        AltoolCase{"answerLongerThanTheTailThenMoreOutput", productErrors(150) + numberedLines(4000), "",
                   "entry 1 of 150"},
        AltoolCase{"answerOnOneLineOnStandardError", "", productErrors(150, false), "entry 1 of 150"},
        AltoolCase{"plistAnswer", plistProductErrors(), "", "Build 7 & \u2192 already there <1.0>"},
        AltoolCase{
            "plistSuccess",
            "<plist version=\"1.0\"><dict><key>success-message</key><string>No errors uploading</string>"
            "<key>product-errors</key><array/></dict></plist>\n",
            "", std::nullopt},
        AltoolCase{"entryThatIsAString", R"({"product-errors":["Bad bundle"]})", "", "Bad bundle"},
        AltoolCase{"messageOfTheWrongTypeStillRefuses", R"({"product-errors":[{"message":7,"code":"x"}]})",
                   "", "altool reported an error (code -1)"},
        AltoolCase{"cutAnswer", R"({"product-errors":[{"message":"m")", "", "m"},
        AltoolCase{"escapedMessage",
                   R"({"product-errors":[{"message":"caf\u00e9 \ud83d\ude00 \"q\" \ud800!"}]})", "",
                   "caf\u00e9 \U0001F600 \"q\" \uFFFD!"},
        AltoolCase{"answerInsideAnUnclosedObject", "Result: {\"status\":\n" + productErrors(2), "",
                   "entry 1 of 2"},
        // altool's own answer decides: the words of a retried chunk do not fail a successful upload.
        AltoolCase{"retryLineBesideASuccessAnswer",
                   R"({"success-message": "No errors uploading App.ipa", "product-errors": []})",
                   "Package upload failed for chunk 3, retrying (attempt 2 of 3)\n", std::nullopt},
        AltoolCase{
            "retryLineBesideAPlistSuccess",
            "<plist version=\"1.0\"><dict><key>success-message</key><string>ok</string></dict></plist>",
            "*** upload failed", std::nullopt},
        AltoolCase{"retryLineBesideACutAnswer", R"({"success-message": "No errors)", "*** upload failed",
                   "altool reported UPLOAD FAILED.\n{\"success-message\": \"No errors\n*** upload failed"}),
    [](const auto& info) { return info.param.name; });

// The runner hands an over-long line over in pieces of its line limit; a marker the cut splits still
// counts, and a piece shorter than the limit ended its line.
TEST(AltoolOutputScanTest, AMarkerSplitByTheRunnersLineLimitStillRefuses) {
    // Pads the ending with dots in front to exactly kMaxLineBytes, the length that marks a piece
    // as cut by the runner instead of ended by a line feed.
    const auto piece = [](std::string ending) {
        return std::string(ProcessRunner::kMaxLineBytes - ending.size(), '.') + ending;
    };
    // The first piece ends in "*** Er" and the next begins with "ror:". Neither holds the marker
    // by itself, so the scan has to carry the end of a full-length piece over to the next one of
    // the stream.
    AltoolOutputScan split;
    split.judge(piece("Progress 100%\r*** Er"), ProcessRunner::Stream::standardError);
    split.judge("ror: Error uploading.", ProcessRunner::Stream::standardError);
    // Empty tails leave the judged pieces as the only source of the answer.
    EXPECT_EQ(split.firstError("", ""), "*** Error: Error uploading.");

    // The cut falls right after a carriage return, so "Error:" opens a new stretch of text at the
    // start of the second piece. The scan must not take that piece for the middle of a line, where
    // a bare "Error:" is no refusal.
    AltoolOutputScan leading;
    leading.judge(piece("Progress 100%\r"), ProcessRunner::Stream::standardError);
    leading.judge("Error: Unable to upload.", ProcessRunner::Stream::standardError);
    EXPECT_EQ(leading.firstError("", ""), "Error: Unable to upload.");

    // At 19 bytes the first piece is below the limit, so its line had ended. "*** Er" and "ror: x"
    // belong to two lines and must not be joined into a marker.
    AltoolOutputScan ended;
    ended.judge("Progress 100%*** Er", ProcessRunner::Stream::standardError);
    ended.judge("ror: x", ProcessRunner::Stream::standardError);
    EXPECT_EQ(ended.firstError("", ""), std::nullopt);
}

}  // namespace
}  // namespace vantrel
