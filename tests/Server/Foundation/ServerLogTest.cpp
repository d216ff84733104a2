#include <gtest/gtest.h>

#include "Server/Foundation/ServerLog.hpp"

namespace vantrel::mcp {
namespace {

struct EscapeCase {
    std::string name;
    std::string text;
    std::string logged;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name;
}

class LogEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

// A client's method name or job id is quoted in the log; none of it may start a line of its own or
// reach the terminal as a control sequence.
TEST_P(LogEscapeTest, KeepsEveryMessageOnOneInertLine) {
    EXPECT_EQ(escapedForLog(GetParam().text), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogEscapeTest,
    ::testing::Values(EscapeCase{"Plain", "notification: ping", "notification: ping"},
                      EscapeCase{"ForgedLine", "x\n[vantrel-mcp] using credentials from: evil",
                                 "x\\n[vantrel-mcp] using credentials from: evil"},
                      EscapeCase{"CarriageReturnAndTab", "a\rb\tc", "a\\rb\\tc"},
                      EscapeCase{"TerminalEscape", "\x1b[2Jgone\x7f", "\\u001b[2Jgone\\u007f"},
                      EscapeCase{"C1AndSeparators",
                                 "\xc2\x9b"
                                 "a\xe2\x80\xa8"
                                 "b",
                                 "\\u009ba\\u2028b"},
                      EscapeCase{"InvalidUTF8", "a\xff\xc3", "a\\xff\\xc3"},
                      EscapeCase{"NonASCIIKept", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x93\x88",
                                 "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x93\x88"},
                      EscapeCase{"Overlong", "\xc0\xaf", "\\xc0\\xaf"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vantrel::mcp
