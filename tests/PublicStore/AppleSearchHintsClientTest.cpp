#include "Core/PublicStore/AppleSearchHintsClient.hpp"

#include <gtest/gtest.h>

#include "tests/PublicStore/PublicStoreTesting.hpp"

namespace vantrel {
namespace {

using testing::errorOf;
using testing::hintsPlist;
using testing::ok;

constexpr const char* kPath = "/WebObjects/MZSearchHints.woa/wa/hints";

class AppleSearchHintsClientTest : public ::testing::Test {
protected:
    testing::PublicStoreStandIn standIn;
    AppleSearchHintsClient client{standIn.http, "Agent/1", standIn.base()};
};

TEST_F(AppleSearchHintsClientTest, SendsTheTrimmedTermWithTheStorefrontHeader) {
    standIn.server.on("GET", kPath, ok(hintsPlist({"meditation app", "meditation"}), "application/xml"));
    const auto hints = client.suggestions(" meditation\n", "US");
    EXPECT_EQ(hints, (std::vector<AutocompleteSuggestion>{{"meditation app", 0}, {"meditation", 1}}));

    const auto request = standIn.server.requests().at(0);
    EXPECT_EQ(request.query, "clientApplication=Software&term=meditation&country=us");
    EXPECT_EQ(headerValue(request.headers, "X-Apple-Store-Front"), "143441-1,29 t:apps3");
    EXPECT_EQ(headerValue(request.headers, "User-Agent"), "Agent/1");
    EXPECT_EQ(headerValue(request.headers, "Accept"), "application/xml,*/*");

    client.suggestions("sleep sounds", "de");
    EXPECT_EQ(standIn.server.requests().at(1).query,
              "clientApplication=Software&term=sleep%20sounds&country=de");
}

TEST_F(AppleSearchHintsClientTest, BlankTermsAndUnknownCountriesSendNothing) {
    EXPECT_TRUE(client.suggestions("   ", "xx").empty());
    const auto error = errorOf<ASOError>([&] { client.suggestions("notes", "Xx"); });
    EXPECT_EQ(error, ASOError::unsupportedCountry("Xx"));
    EXPECT_NE(error->description().find("\"Xx\""), std::string::npos);
    EXPECT_TRUE(standIn.server.requests().empty());
}

TEST_F(AppleSearchHintsClientTest, NonOKStatusesAreHTTPErrors) {
    standIn.server.on("GET", kPath, testing::ScriptedAnswer{204, {}, "", "application/xml"});
    EXPECT_EQ(errorOf<ASOError>([&] { client.suggestions("notes", "us"); }), ASOError::httpError(204));
    standIn.server.on("GET", kPath, testing::status(503));
    EXPECT_EQ(errorOf<ASOError>([&] { client.suggestions("notes", "us"); }), ASOError::httpError(503));
}

TEST(AppleSearchHintsParsing, RanksCountEveryEntrySoSkippedOnesLeaveGaps) {
    const std::string body =
        R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>hints</key><array>
        <dict><key>term</key><string>cat</string></dict>
        <dict><key>term</key><string> cat</string></dict>
        <dict><key>term</key><string>dog</string></dict>
        <dict><key>other</key><string>x</string></dict>
        <dict><key>term</key><string>Dog</string></dict>
        <dict><key>term</key><integer>5</integer></dict>
        <dict><key>term</key><string>  </string></dict>
        <dict><key>term</key><string>fish &amp; chips</string></dict>
        </array><key>extra</key><true/></dict></plist>)";
    EXPECT_EQ(AppleSearchHintsClient::parseSuggestions(body),
              (std::vector<AutocompleteSuggestion>{{"cat", 0}, {"dog", 2}, {"Dog", 4}, {"fish & chips", 7}}));
}

TEST(AppleSearchHintsParsing, ReadsBinaryPropertyLists) {
    const std::string binary(
        "\x62\x70\x6c\x69\x73\x74\x30\x30\xd1\x01\x02\x55\x68\x69\x6e\x74\x73\xa2\x03\x06\xd1\x04\x05\x54\x74"
        "\x65"
        "\x72\x6d\x55\x6e\x6f\x74\x65\x73\xd1\x04\x07\x56\x20\x74\x6f\x64\x6f\x20\x08\x0b\x11\x14\x17\x1c\x22"
        "\x25"
        "\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00"
        "\x00\x00\x00\x00\x00\x2c",
        84);
    EXPECT_EQ(AppleSearchHintsClient::parseSuggestions(binary),
              (std::vector<AutocompleteSuggestion>{{"notes", 0}, {"todo", 1}}));
}

TEST(AppleSearchHintsParsing, ShapesThatAreNotAHintList) {
    const auto wrap = [](const std::string& inner) {
        return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)" + inner + "</plist>";
    };
    // One element of another kind empties the whole list; a missing list is no error.
    EXPECT_TRUE(AppleSearchHintsClient::parseSuggestions(
                    wrap("<dict><key>hints</key><array><dict><key>term</key><string>a</string></dict>"
                         "<string>b</string></array></dict>"))
                    .empty());
    EXPECT_TRUE(AppleSearchHintsClient::parseSuggestions(wrap("<dict><key>x</key><string>a</string></dict>"))
                    .empty());
    EXPECT_TRUE(
        AppleSearchHintsClient::parseSuggestions(wrap("<dict><key>hints</key><string>a</string></dict>"))
            .empty());

    EXPECT_EQ(errorOf<ASOError>([&] {
                  AppleSearchHintsClient::parseSuggestions(wrap("<array><string>a</string></array>"));
              }),
              ASOError::parseFailure("expected top-level dict"));
    for (const std::string body : {"", "not a property list", "{\"hints\":[]}"}) {
        const auto error = errorOf<ASOError>([&] { AppleSearchHintsClient::parseSuggestions(body); });
        ASSERT_TRUE(error) << body;
        EXPECT_EQ(error->text().rfind("plist read: ", 0), 0u) << error->text();
    }
}

TEST(AppleSearchHintsParsing, NeverLoadsExternalEntities) {
    const std::string body = R"(<?xml version="1.0"?>
<!DOCTYPE plist [<!ENTITY secret SYSTEM "file:///etc/passwd">]>
<plist version="1.0"><dict><key>hints</key><array><dict><key>term</key><string>&secret;</string></dict></array></dict></plist>)";
    try {
        for (const auto& hint : AppleSearchHintsClient::parseSuggestions(body))
            EXPECT_EQ(hint.term.find("root:"), std::string::npos);
    } catch (const ASOError& error) {
        EXPECT_EQ(error.kind(), ASOError::Kind::parseFailure);
    }
}

}  // namespace
}  // namespace vantrel
