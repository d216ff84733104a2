#include <gtest/gtest.h>

#include "Vantrel/BuildUpload/BumpVersionRules.hpp"

namespace vantrel::app {
namespace {

using namespace BumpVersionRules;

PlatformContext context(ASCPlatform platform, AppStoreVersionStateClass stateClass, const char* version,
                        const char* state) {
    return {platform, stateClass, version, state, std::string("ver-") + version};
}

const PlatformContext live243 =
    context(ASCPlatform::iOS, AppStoreVersionStateClass::live, "2.4.3", "READY_FOR_SALE");

TEST(BumpVersionRulesTest, TheTypedVersionIsCheckedAfterTrimming) {
    const QString semver = QStringLiteral("Use semver format (e.g. 2.4.3).");
    const struct {
        const char* typed;
        std::optional<PlatformContext> live;
        QString message;
    } cases[] = {
        {"", std::nullopt, QStringLiteral("Enter a version.")},
        {" \n\t", std::nullopt, QStringLiteral("Enter a version.")},
        {"2.5.0", live243, {}},
        {"  2.5.0 ", live243, {}},
        {"2.5.0\n", live243, {}},
        {"2", std::nullopt, {}},
        {"2.4.2", live243, {}},   // lower than live: not rejected
        {"02.4.3", live243, {}},  // not the same text
        {"2.4", live243, {}},
        {"v2.5.0", live243, semver},
        {"2.5.0.1", live243, semver},
        {"2.5.", live243, semver},
        {"2..5", live243, semver},
        {".5", live243, semver},
        {"2.5-beta", live243, semver},
        {"2 .5", live243, semver},
        {"\xd9\xa2.5", live243, semver},  // Arabic-Indic digit two: not ASCII
        {"1.2.3.4", std::nullopt, semver},
        {"2.4.3", live243, QStringLiteral("This is the same as the live version \u2014 bump higher.")},
        {" 2.4.3\n", live243, QStringLiteral("This is the same as the live version \u2014 bump higher.")},
    };
    for (const auto& each : cases)
        EXPECT_EQ(validationMessage(each.typed, each.live), each.message) << each.typed;
    EXPECT_EQ(trimmedVersion(" 2.5.0\n"), "2.5.0");
}

TEST(BumpVersionRulesTest, TheUnreleasedVersionIsTheFirstEditableOneOfTheSelectedPlatform) {
    const auto macNext =
        context(ASCPlatform::macOS, AppStoreVersionStateClass::editable, "3.0", "PREPARE_FOR_SUBMISSION");
    const auto iosNext =
        context(ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.5", "WAITING_FOR_REVIEW");
    const auto iosOther =
        context(ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.6", "PREPARE_FOR_SUBMISSION");
    const std::vector<PlatformContext> all{macNext, live243, iosNext, iosOther};
    EXPECT_EQ(unreleasedContext(live243, all), iosNext);
    EXPECT_EQ(unreleasedContext(macNext, all), macNext);
    EXPECT_EQ(unreleasedContext(std::nullopt, all), std::nullopt);
    EXPECT_EQ(unreleasedContext(live243, {macNext, live243}), std::nullopt);
}

TEST(BumpVersionRulesTest, TextsOfTheHeaderRowsFooterAndOutcome) {
    EXPECT_EQ(contextLine("Notes", live243),
              QStringLiteral("Notes \u00b7 iOS \u00b7 creates a new App Store version"));
    EXPECT_EQ(contextLine("Notes", std::nullopt), std::nullopt);
    EXPECT_EQ(versionText(live243), "v2.4.3");
    EXPECT_EQ(versionText(std::nullopt), "nothing on the App Store yet");

    EXPECT_EQ(progressText(OperationStatus::pushing(0, 2, "Creating iOS v2.5.0 on ASC\u2026")),
              QStringLiteral("0/2 \u00b7 Creating iOS v2.5.0 on ASC\u2026"));
    EXPECT_EQ(progressText(OperationStatus::pulling("Pulling\u2026", 1, 3)), "");
    EXPECT_EQ(progressText(OperationStatus::completedWith("Done")), "");

    EXPECT_EQ(outcomeText({true, "abc", "2.5.0", "Created iOS v2.5.0."}), "Created iOS v2.5.0.");
    EXPECT_EQ(outcomeText({false, std::nullopt, "2.5.0", "Not now."}), "Bump failed. Not now.");
}

}  // namespace
}  // namespace vantrel::app
