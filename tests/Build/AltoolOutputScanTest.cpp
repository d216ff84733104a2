#include "Core/Build/AltoolOutputScan.hpp"

#include <gtest/gtest.h>

#include "Core/Foundation/Text.hpp"

namespace vantrel {
namespace {

struct AltoolCase {
    std::string name;
    std::string stdoutTail;
    std::string stderrTail;
    std::optional<std::string> expected;
    friend void PrintTo(const AltoolCase& c, std::ostream* out) { *out << c.name; }
};

class AltoolErrorTest : public ::testing::TestWithParam<AltoolCase> {};

// What a run that wrote these tails says: every line judged, then the tails read.
std::optional<std::string> scanned(const std::string& stdoutText, const std::string& stderrText) {
    AltoolOutputScan scan;
    for (const auto line : text::lines(stdoutText))
        scan.judge(line, ProcessRunner::Stream::standardOutput);
    for (const auto line : text::lines(stderrText))
        scan.judge(line, ProcessRunner::Stream::standardError);
    return scan.firstError(stdoutText, stderrText);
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

std::string lastLines() {
    std::string out = "altool reported UPLOAD FAILED.\n";
    // The last 40 pieces of both tails joined by a line feed: lines 13 to 50, the empty piece after
    // standard output's final line feed, and standard error's line.
    for (int k = 13; k <= 50; ++k)
        out += "line " + std::to_string(k) + "\n";
    return out + "\n*** upload failed";
}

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
        AltoolCase{"nothing", "ok\n", "", std::nullopt}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vantrel
