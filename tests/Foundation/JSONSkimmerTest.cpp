/*
 * Holds skimJSON to the behaviour of nlohmann's own SAX parser by running both over the same text
 * and comparing the events they send. A Recorder turns each event into a line of text and can
 * refuse one of them; walk gives each parser its own Recorder and returns both results. The tests
 * cover the three outcomes: read, where the events must match; unread, where the skimmer leaves
 * the text to the other parser; and refused, where both must stop at the same event.
 */
#include "Core/Foundation/JSONSkimmer.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// Writes down every event (string values with their text only when kept); refuses the event numbered
// `refuseAt`.
class Recorder final : public nlohmann::json_sax<JSON> {
public:
    Recorder(std::size_t refuseAt, JSONSkimStrings strings) : refuseAt_(refuseAt), strings_(strings) {}
    std::vector<std::string> events;

    bool null() override { return note("null"); }
    bool boolean(bool value) override { return note(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return note("int " + std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override {
        return note("unsigned " + std::to_string(value));
    }
    bool number_float(number_float_t value, const string_t&) override {
        // Writes the bits of the double, so that -0.0 differs from 0.0 and a difference in the
        // last place shows; std::to_string on the value itself would round to six decimals.
        return note("double " + std::to_string(std::bit_cast<std::uint64_t>(value)));
    }
    bool string(string_t& value) override {
        // With dropped strings the text is left out for both parsers, so the comparison covers
        // only that a string came at this place. Keys are written with their text in either mode.
        return note(strings_ == JSONSkimStrings::kept ? "string " + value : "string");
    }
    bool binary(binary_t&) override { return note("binary"); }
    // The size is recorded too, so the skimmer has to pass the same value as nlohmann does for a
    // container whose length is not known in advance.
    bool start_object(std::size_t size) override { return note("{" + std::to_string(size)); }
    bool key(string_t& name) override { return note("key " + name); }
    bool end_object() override { return note("}"); }
    bool start_array(std::size_t size) override { return note("[" + std::to_string(size)); }
    bool end_array() override { return note("]"); }
    // Adds its line without going through note(). It is the parser's report of bad text, not an
    // event that the handler refuses.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        events.push_back("error");
        return false;
    }

private:
    // Records first and then decides, so the refused event is itself in the list. Counting starts
    // at 1: with refuseAt_ at 3, two events return true and the third returns false.
    bool note(std::string event) {
        events.push_back(std::move(event));
        return events.size() != refuseAt_;
    }
    std::size_t refuseAt_;
    JSONSkimStrings strings_;
};

// The outcome and events of skimJSON come first, then those of nlohmann for the same text.
struct Walks {
    JSONSkim skim;
    std::vector<std::string> skimmed;
    bool parsed;
    std::vector<std::string> read;
};

// The default refuseAt is the largest size_t, a count the list does not reach, so nothing is
// refused.
Walks walk(const std::string& text, std::size_t refuseAt = static_cast<std::size_t>(-1),
           JSONSkimStrings strings = JSONSkimStrings::dropped) {
    Recorder skimmer(refuseAt, strings), reader(refuseAt, strings);
    const auto skim = skimJSON(text, skimmer, strings);
    const bool parsed = JSON::sax_parse(text.begin(), text.end(), &reader);
    return {skim, skimmer.events, parsed, reader.events};
}

TEST(JSONSkimmerTest, ReadsWhatNlohmannReadsWithTheSameEvents) {
    // The texts sit on the edges: code points where the UTF-8 length changes, a surrogate pair,
    // and the ends of the integer ranges. 18446744073709551616 is one past the largest 64-bit
    // unsigned value, so it must arrive as a double.
    const std::vector<std::string> texts = {
        R"({"resultCount": 2, "results": [{"a": [], "b": {}, "c": [[1, 2], {"d": null}]}, true, false]})",
        " \t\r\n[ 1 , 2 ]\n ",
        "5",
        R"("top")",
        "[]",
        "{}",
        R"(["plain", "A \"quote\" \\ \/ \b\f\n\r\t", "\u00e9\u20AC\ud83d\ude00", ""])",
        R"(["\u0000\u0041\u007F\u0080\u07FF\u0800\uFFFF\uDBFF\uDFFF", "a\/b\u00e9c"])",
        "[\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF \xED\x9F\xBF \xEE\x80\x80\"]",
        "{\"cl\xC3\xA9\": 1, \"\": 2}",
        "[0, -0, 7, -7, 1.5, -0.25, 1e3, 1E-2, 2.5e+10, 0.1, 123456789.123456789e-3]",
        "[9223372036854775807, -9223372036854775808, 18446744073709551615]",
        "[18446744073709551616, -9223372036854775809, 1e308]",
    };
    // Each text is walked twice, because the text of the strings is compared only when they are
    // kept.
    for (const auto strings : {JSONSkimStrings::dropped, JSONSkimStrings::kept}) {
        for (const auto& text : texts) {
            const auto walks = walk(text, static_cast<std::size_t>(-1), strings);
            EXPECT_EQ(walks.skim, JSONSkim::read) << text;
            EXPECT_TRUE(walks.parsed) << text;
            EXPECT_EQ(walks.skimmed, walks.read) << text;
        }
    }
}

// Unread does not mean invalid: nlohmann accepts a leading byte order mark and an escape inside a
// key, yet the skimmer declines both. Only the outcome is checked here, not the events sent before
// the skimmer gave up.
TEST(JSONSkimmerTest, LeavesEverythingElseToNlohmann) {
    const std::vector<std::string> texts = {
        "",
        "   ",
        "[",
        "[1",
        R"({"a")",
        R"({"a" 1})",
        R"({"a": 1,})",
        "[1,]",
        "{,}",
        "[1] x",
        "[1] [2]",
        std::string("[1]\0", 4),
        "[01]",
        "[1.]",
        "[.5]",
        "[+1]",
        "[1e]",
        "[1e+]",
        "[-]",
        "[tru]",
        "[nul]",
        "[True]",
        "// note\n[]",
        "[1e400]",
        "[-1e400]",
        "\xEF\xBB\xBF[]",
        R"({"a\u0062": 1})",
        "[\"\x01\"]",
        R"(["\x"])",
        R"(["\u12"])",
        R"(["\uD800"])",
        R"(["\uDC00"])",
        R"(["\uD800\u0041"])",
        R"(["\uD800\uD800"])",
        "[\"unterminated]",
        "[\"\xC0\x80\"]",
        "[\"\xC1\xBF\"]",
        "[\"\x80\"]",
        "[\"\xE0\x80\x80\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"\xF0\x80\x80\x80\"]",
        "[\"\xF4\x90\x80\x80\"]",
        "[\"\xF5\x80\x80\x80\"]",
        "[\"\xE2\x82\"]",
        "[\"\xE2\x82",
    };
    for (const auto& text : texts) {
        const auto walks = walk(text);
        EXPECT_EQ(walks.skim, JSONSkim::unread) << text;
    }
}

TEST(JSONSkimmerTest, EndsAtTheEventTheHandlerRefuses) {
    const std::string text = R"({"a": [1, "x", {"b": null}], "c": 2.5})";
    // A full walk counts the events, 13 for this text, so the loop refuses each in turn, from the
    // opening brace to the closing one. Refusing the last event must still give refused, although
    // the whole text has been seen by then.
    const auto events = walk(text).read.size();
    for (std::size_t refuseAt = 1; refuseAt <= events; ++refuseAt) {
        const auto walks = walk(text, refuseAt);
        EXPECT_EQ(walks.skim, JSONSkim::refused) << refuseAt;
        EXPECT_EQ(walks.skimmed, walks.read) << refuseAt;
    }
}

}  // namespace
}  // namespace vantrel
