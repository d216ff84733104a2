/*
 * Checks which texts readKeywordTracking accepts and what it makes of escapes. The helpers nest:
 * entry wraps snapshots into one entry and document wraps entries into a whole text, so a case
 * spells out little more than the part it varies. The parameterized cases ask whether a value
 * comes back at all; the last test compares the whole blob.
 */
#include "Server/Tracking/KeywordTrackingReader.hpp"

#include <gtest/gtest.h>

namespace vantrel::mcp {
namespace {

TimePoint at(std::int64_t seconds) {
    return TimePoint(std::chrono::seconds(seconds));
}

// version is a whole member rather than a number, so a case can repeat the key or give it a wrong
// type.
std::string document(const std::string& entries, const std::string& version = R"("version": 1)") {
    return "{" + version + R"(, "entries": [)" + entries + "]}";
}

// extra goes straight before the snapshots member, so a text passed for it has to end with its own
// comma.
std::string entry(const std::string& snapshots, const std::string& extra = "") {
    return R"({"bundleId": "a", "keyword": "k", "country": "us", "addedAt": "2025-01-01T00:00:00Z", )" +
           extra + R"("snapshots": [)" + snapshots + "]}";
}

const std::string kSnapshot = R"({"ts": "2025-01-02T00:00:00Z", "rank": 4})";

// name becomes the suffix of the test's name, so it must be unique and made of letters and digits.
struct FormCase {
    const char* name;
    std::string text;
    bool readable;
};

class KeywordTrackingFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(KeywordTrackingFormTest, ReadsOnlyTheFilesForm) {
    const auto& c = GetParam();
    EXPECT_EQ(readKeywordTracking(c.text).has_value(), c.readable) << c.text;
}

// The readable cases show what is tolerated: a null or absent rank, a version other than 1, and
// unknown members, even ones that hold keys named entries, version or rank. Of two members with
// the same key the last counts, so "one" followed by 1 reads, while 1 followed by 1.5 does not.
INSTANTIATE_TEST_SUITE_P(
    Texts, KeywordTrackingFormTest,
    ::testing::Values(
        FormCase{"noEntries", document(""), true},
        FormCase{"nullRank", document(entry(R"({"ts": "2025-01-02T00:00:00Z", "rank": null})")), true},
        FormCase{
            "otherMembersPassedOver",
            R"({"x": {"entries": 5, "version": [{"ts": 1}]}, "version": 2, "entries": [)" +
                entry(R"({"ts": "2025-01-02T00:00:00Z", "note": {"rank": "x"}})", R"("more": [[], {}], )") +
                "]}",
            true},
        FormCase{"lastOfTwoMembersCounts", document(entry(kSnapshot), R"("version": "one", "version": 1)"),
                 true},
        FormCase{"lastOfTwoMembersSpoils", document("", R"("version": 1, "version": 1.5)"), false},
        FormCase{"noVersion", R"({"entries": []})", false},
        FormCase{"entriesAnObject", R"({"version": 1, "entries": {}})", false},
        FormCase{"entryNotAnObject", document("1"), false}, FormCase{"entryAnArray", document("[]"), false},
        FormCase{"noSnapshots", document(R"({"bundleId": "a", "keyword": "k", "country": "us",
                                              "addedAt": "2025-01-01T00:00:00Z"})"),
                 false},
        FormCase{"bundleIdANumber", document(R"({"bundleId": 1, "keyword": "k", "country": "us",
                                                 "addedAt": "2025-01-01T00:00:00Z", "snapshots": []})"),
                 false},
        FormCase{"fractionalRank", document(entry(R"({"ts": "2025-01-02T00:00:00Z", "rank": 1.5})")), false},
        FormCase{"rankAText", document(entry(R"({"ts": "2025-01-02T00:00:00Z", "rank": "3"})")), false},
        FormCase{"rankAnObject", document(entry(R"({"ts": "2025-01-02T00:00:00Z", "rank": {}})")), false},
        FormCase{"snapshotWithoutTime", document(entry(R"({"rank": 3})")), false},
        FormCase{"snapshotTimeNotATime", document(entry(R"({"ts": "yesterday"})")), false},
        FormCase{"snapshotNotAnObject", document(entry("3")), false}, FormCase{"topLevelArray", "[]", false},
        FormCase{"textAfterTheDocument", document("") + " x", false},
        FormCase{"cutShort", document(entry(kSnapshot)).substr(0, 80), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeywordTrackingReaderTest, ReadsEscapesAlikeWhetherSkimmedOrLeftToNlohmann) {
    const std::string snapshots = kSnapshot + R"(, {"ts": "2025-01-03T00:00:00Z"})";
    const std::string skimmed = document(
        R"({"bundleId": "com.x\/notes", "keyword": "caf\u00e9 \"to go\"", "country": "us",
            "addedAt": "2025-01-01T00:00:00Z", "snapshots": [)" +
        snapshots + "]}");
    // An escape in a key is what the skimmer leaves to nlohmann.
    std::string escapedKey = skimmed;
    // The 9 characters are the key with its two quotes; the replacement decodes to the same key,
    // so both texts describe the same data.
    escapedKey.replace(escapedKey.find("\"country\""), 9, R"("c\u006Funtry")");

    // 1735689600 is 2025-01-01T00:00:00Z and a day is 86400 seconds, so the snapshots fall on 2
    // and 3 January. The second has no rank in the text and so an empty one here.
    const KeywordTrackingBlob expected{1,
                                       {{"com.x/notes",
                                         "caf\u00e9 \"to go\"",
                                         "us",
                                         at(1735689600),
                                         {{at(1735776000), 4}, {at(1735862400), {}}}}}};
    EXPECT_EQ(readKeywordTracking(skimmed), expected);
    EXPECT_EQ(readKeywordTracking(escapedKey), expected);
}

}  // namespace
}  // namespace vantrel::mcp
