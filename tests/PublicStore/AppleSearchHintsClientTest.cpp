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
    // The second argument is the text sent as `User-Agent`, checked in the first test.
    AppleSearchHintsClient client{standIn.http, "Agent/1", standIn.base()};
};

TEST_F(AppleSearchHintsClientTest, SendsTheTrimmedTermWithTheStorefrontHeader) {
    standIn.server.on("GET", kPath, ok(hintsPlist({"meditation app", "meditation"}), "application/xml"));
    const auto hints = client.suggestions(" meditation\n", "US");
    // The number beside each term is its position in the reply, counted from 0, unlike chart
    // ranks, which start at 1.
    EXPECT_EQ(hints, (std::vector<AutocompleteSuggestion>{{"meditation app", 0}, {"meditation", 1}}));

    const auto request = standIn.server.requests().at(0);
    // The surrounding space and line break are gone from the term, and "US" is sent in lower case.
    EXPECT_EQ(request.query, "clientApplication=Software&term=meditation&country=us");
    EXPECT_EQ(headerValue(request.headers, "X-Apple-Store-Front"), "143441-1,29 t:apps3");
    EXPECT_EQ(headerValue(request.headers, "User-Agent"), "Agent/1");
    EXPECT_EQ(headerValue(request.headers, "Accept"), "application/xml,*/*");

    // An inner space stays part of the term and is sent as %20, not as a plus sign.
    client.suggestions("sleep sounds", "de");
    EXPECT_EQ(standIn.server.requests().at(1).query,
              "clientApplication=Software&term=sleep%20sounds&country=de");
}

TEST_F(AppleSearchHintsClientTest, BlankTermsAndUnknownCountriesSendNothing) {
    // The blank term is checked first: "xx" is an unknown country, yet the call returns an empty
    // list instead of throwing.
    EXPECT_TRUE(client.suggestions("   ", "xx").empty());
    const auto error = errorOf<ASOError>([&] { client.suggestions("notes", "Xx"); });
    // The error keeps the country as the caller wrote it, not the lower-cased form used for
    // requests.
    EXPECT_EQ(error, ASOError::unsupportedCountry("Xx"));
    EXPECT_NE(error->description().find("\"Xx\""), std::string::npos);
    // Covers both calls above, so the country is rejected before a request goes out.
    EXPECT_TRUE(standIn.server.requests().empty());
}

TEST_F(AppleSearchHintsClientTest, NonOKStatusesAreHTTPErrors) {
    // 204 is a success code, but it is still reported as an HTTP error.
    standIn.server.on("GET", kPath, testing::ScriptedAnswer{204, {}, "", "application/xml"});
    EXPECT_EQ(errorOf<ASOError>([&] { client.suggestions("notes", "us"); }), ASOError::httpError(204));
    standIn.server.on("GET", kPath, testing::status(503));
    EXPECT_EQ(errorOf<ASOError>([&] { client.suggestions("notes", "us"); }), ASOError::httpError(503));
}

TEST(AppleSearchHintsParsing, RanksCountEveryEntrySoSkippedOnesLeaveGaps) {
    // Entry 1 is a duplicate once trimmed, entry 3 has no term, entry 5 holds an integer and entry
    // 6 is blank, so all four are dropped. "Dog" at 4 stays because duplicates are matched with
    // case. The survivors keep positions 0, 2, 4 and 7, and the entity in the last one is decoded.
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
    // The length is passed explicitly because the data contains zero bytes; without it the string
    // would end at the first one. It must be updated whenever the bytes change.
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

// A binary list of `levels` arrays, each holding the next one `fanOut` times, the last holding one
// string: a few bytes for levels × fanOut references that unfold into fanOut^levels strings.
std::string sharedArrays(int levels, int fanOut) {
    std::string objects = "bplist00";
    // Byte position of every object, by object number. The header takes 8 bytes, so the first
    // entry is 8.
    std::vector<std::size_t> offsets;
    for (int level = 0; level < levels; ++level) {
        offsets.push_back(objects.size());
        // In the binary format the high half of this byte marks an array and the low half holds
        // its length. That works for `fanOut` up to 14, because 15 announces a separate length
        // field.
        objects += static_cast<char>(0xA0 | fanOut);
        // Object 0 is the outermost array and each level points at the next number, so the
        // innermost level points at object `levels`, the string added after the loop.
        for (int i = 0; i < fanOut; ++i)
            objects += static_cast<char>(level + 1);  // one-byte references to the next object
    }
    offsets.push_back(objects.size());
    objects += "\x51x";  // the ASCII string "x"
    // The offset table starts right after the objects. For 30 levels of 2 that is 8 + 30 × 3 + 2 =
    // 100, which still fits the single byte used in the trailer.
    const std::size_t table = objects.size();
    for (const auto offset : offsets)
        objects += static_cast<char>(offset);  // one-byte offsets: the objects stay below 256 bytes
    // Its counts and positions are eight-byte big-endian fields, so a value below 256 goes into
    // the last byte of its field. The field for the top object stays zero, which names the
    // outermost array.
    std::string trailer(32, '\0');
    trailer[6] = 1;  // offset size
    trailer[7] = 1;  // reference size
    trailer[15] = static_cast<char>(offsets.size());
    trailer[31] = static_cast<char>(table);
    return objects + trailer;
}

TEST(AppleSearchHintsParsing, RefusesListsThatNestOrUnfoldPastTheLimits) {
    const auto nested = [](std::size_t depth) {
        std::string body = R"(<?xml version="1.0"?><plist version="1.0"><dict><key>hints</key>)";
        for (std::size_t i = 0; i < depth; ++i)
            body += "<array>";
        for (std::size_t i = 0; i < depth; ++i)
            body += "</array>";
        return body + "</dict></plist>";
    };
    // `refused` means an error with the reading prefix. The 30-level list takes 163 bytes but
    // would unfold into 2^30 strings, about a billion, while the 5-level one gives only 32 and is
    // read.
    const struct {
        const char* name;
        std::string body;
        bool refused;
    } cases[] = {
        {"shallow XML", nested(10), false},
        {"XML nested past the limit", nested(200'000), true},
        // Containers hidden in a comment still count: the limit cannot be talked around.
        {"XML with containers in a comment", "<!--" + nested(2000) + "-->" + nested(1), true},
        {"XML of empty elements",
         R"(<plist><dict><key>hints</key><array>)" +
             [] {
                 // These 5000 elements stand side by side and close themselves, so they add no
                 // depth. They pass although there are more of them than the 2000 refused inside
                 // the comment: depth is limited here, not the number of elements.
                 std::string empties;
                 for (int i = 0; i < 5000; ++i)
                     empties += "<dict/>";
                 return empties;
             }() +
             "</array></dict></plist>",
         false},
        {"binary arrays shared 2 ways 30 deep", sharedArrays(30, 2), true},
        {"binary arrays shared 2 ways 5 deep", sharedArrays(5, 2), false},
    };
    for (const auto& item : cases) {
        // Stays empty when nothing is thrown, and an empty text does not start with the prefix, so
        // it counts as not refused.
        std::string failure;
        try {
            AppleSearchHintsClient::parseSuggestions(item.body);
        } catch (const ASOError& error) {
            failure = error.text();
        }
        // Read lists may still be no hint list (a top-level array), but they are not refused.
        EXPECT_EQ(failure.rfind("plist read: ", 0) == 0, item.refused) << item.name << ": " << failure;
    }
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
    // `hints` is present but holds a string; that is treated like a missing list.
    EXPECT_TRUE(
        AppleSearchHintsClient::parseSuggestions(wrap("<dict><key>hints</key><string>a</string></dict>"))
            .empty());

    // This list can be read, but its top is an array. The message has no "plist read: " prefix,
    // which keeps a wrong shape apart from unreadable input.
    EXPECT_EQ(errorOf<ASOError>([&] {
                  AppleSearchHintsClient::parseSuggestions(wrap("<array><string>a</string></array>"));
              }),
              ASOError::parseFailure("expected top-level dict"));
    // Empty input is unreadable too, and so is JSON, even with a `hints` member.
    for (const std::string body : {"", "not a property list", "{\"hints\":[]}"}) {
        const auto error = errorOf<ASOError>([&] { AppleSearchHintsClient::parseSuggestions(body); });
        ASSERT_TRUE(error) << body;
        EXPECT_EQ(error->text().rfind("plist read: ", 0), 0u) << error->text();
    }
}

TEST(AppleSearchHintsParsing, NeverLoadsExternalEntities) {
    // The entity points at a local file, so any content from it would surface as a hint term.
    const std::string body = R"(<?xml version="1.0"?>
<!DOCTYPE plist [<!ENTITY secret SYSTEM "file:///etc/passwd">]>
<plist version="1.0"><dict><key>hints</key><array><dict><key>term</key><string>&secret;</string></dict></array></dict></plist>)";
    try {
        // Either outcome passes: the parser may return hints, as long as none holds text from the
        // file, or it may refuse the document.
        for (const auto& hint : AppleSearchHintsClient::parseSuggestions(body))
            EXPECT_EQ(hint.term.find("root:"), std::string::npos);
    } catch (const ASOError& error) {
        // A refusal has to be reported as a parse failure; an exception of another type would
        // escape the handler and fail the test.
        EXPECT_EQ(error.kind(), ASOError::Kind::parseFailure);
    }
}

}  // namespace
}  // namespace vantrel
