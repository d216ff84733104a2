#include <gtest/gtest.h>

#include "Vantrel/Design/LocaleFlag.hpp"

namespace vantrel::app {
namespace {

QString flag(const char* region) {
    QString result;
    for (const char* c = region; *c != '\0'; ++c) {
        const char32_t indicator = U'\U0001F1E6' + static_cast<char32_t>(*c - 'A');
        result += QString::fromUcs4(&indicator, 1);
    }
    return result;
}

const QString globe = QString::fromUcs4(U"\U0001F310");

struct FlagCase {
    const char* code;
    QString expected;
};

class LocaleFlagTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(LocaleFlagTest, GivesTheRegionsFlagOrTheGlobe) {
    EXPECT_EQ(localeFlagEmoji(QString::fromUtf8(GetParam().code)).toStdString(),
              GetParam().expected.toStdString())
        << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, LocaleFlagTest,
    ::testing::Values(
        FlagCase{"en-US", flag("US")}, FlagCase{"pt-BR", flag("BR")},  // region beats the language
        FlagCase{"en", flag("US")}, FlagCase{"EN", flag("US")},        // language looked up lower-cased
        FlagCase{"en-us", flag("US")},                                 // region upper-cased
        FlagCase{"zh-Hant", flag("TW")}, FlagCase{"zh-Hans", flag("CN")}, FlagCase{"zh", flag("CN")},
        FlagCase{"zh-hant", flag("CN")},  // the script table is case-sensitive
        FlagCase{"zh-Hans-HK", flag("HK")}, FlagCase{"ca-AD", flag("AD")}, FlagCase{"ca", flag("ES")},
        FlagCase{"es-419", flag("ES")},  // three characters: not a region
        FlagCase{"sr-Latn", flag("RS")}, FlagCase{"nb-NO", flag("NO")}, FlagCase{"no", flag("NO")},
        FlagCase{"-en--GB-", flag("GB")},  // empty pieces are dropped
        FlagCase{"eu", globe}, FlagCase{"", globe}, FlagCase{"-", globe}, FlagCase{"xx-Latn", globe}));

TEST(LocaleFlagTest, TwoCharacterRegionsOutsideAToZStillMapByOffset) {
    // The offset rule applies to any two characters; only values beyond Unicode fall back to the globe.
    EXPECT_EQ(localeFlagEmoji("en-12").toUcs4(), (QList<uint>{0x1F1D6, 0x1F1D7}));
    EXPECT_EQ(localeFlagEmoji(QStringLiteral("en-a") + QString::fromUcs4(U"\U000FFFFD")), globe);
}

}  // namespace
}  // namespace vantrel::app
