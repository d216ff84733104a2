/*
 * Feeds locale spellings to requireLocaleCode and checks either the canonical code it returns or
 * the full refusal with its suggestions. Case and underscore are forgiven, while surrounding white
 * space is not.
 */
#include <gtest/gtest.h>

#include "Server/ToolSupport/LocaleArgument.hpp"
#include "tests/Server/ServerTestSupport.hpp"

namespace vantrel::mcp {
namespace {

struct LocaleCase {
    std::string given;
    std::string read;  // or the refusal
};

void PrintTo(const LocaleCase& c, std::ostream* os) {
    *os << c.given;
}

class LocaleArgumentTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleArgumentTest, ReadsAStoreCodeInAnySpellingAndRefusesTheRestNamingTheNearest) {
    std::string read;
    const std::string error =
        testing::errorText([&] { read = requireLocaleCode(GetParam().given, "locale"); });
    // One expected column serves both outcomes. For "EN_US" nothing is thrown, so read, "en-US",
    // is compared; for "pt" the call throws, read stays empty and the message is compared.
    EXPECT_EQ(error == "(no error)" ? read : error, GetParam().read);
}

// The order of the suggestions is part of the expected text. Cases are named by index because
// hyphens and spaces are not allowed in gtest names.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocaleArgumentTest,
    ::testing::Values(
        LocaleCase{"en-US", "en-US"}, LocaleCase{"en-us", "en-US"}, LocaleCase{"EN_US", "en-US"},
        LocaleCase{"zh_hant", "zh-Hant"}, LocaleCase{"JA", "ja"},
        LocaleCase{"xx-YY",
                   "Invalid argument: locale 'xx-YY' is not an App Store Connect locale; nearest: ar-SA, "
                   "de-DE, en-AU, en-CA"},
        LocaleCase{"pt",
                   "Invalid argument: locale 'pt' is not an App Store Connect locale; nearest: pt-BR, "
                   "pt-PT, it, pl"},
        LocaleCase{"en-UK",
                   "Invalid argument: locale 'en-UK' is not an App Store Connect locale; nearest: "
                   "en-US, en-AU, en-CA, en-GB"},
        LocaleCase{" en-US",
                   "Invalid argument: locale ' en-US' is not an App Store Connect locale; nearest: "
                   "en-US, en-AU, en-CA, en-GB"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace vantrel::mcp
