/*
 * Checks the rules that turn contexts, metadata snapshots and operation states into the texts and
 * choices of the app detail screen. The release rules run as a table through one parameterized
 * test, which feeds the chosen editable context on into the label and the tooltip. The
 * translation, chip and status line rules are called directly on values built by hand, so no
 * controller, widget or event loop takes part.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Vantrel/AppDetail/AppDetailRules.hpp"

namespace vantrel::app {
namespace {

using namespace AppDetailRules;
using Class = AppStoreVersionStateClass;

// Takes the state before the version, while PlatformContext wants the version first. Every context
// gets the same id, so the comparisons tell them apart by platform, state and version.
PlatformContext context(ASCPlatform platform, Class stateClass, const std::string& state,
                        const std::string& version) {
    return PlatformContext{platform, stateClass, version, state, "id"};
}
const PlatformContext iosLive = context(ASCPlatform::iOS, Class::live, "READY_FOR_SALE", "2.0");
// In the editable class, yet locked while it waits for review: the cases below expect no release
// into it, and its lock reason as the tooltip when its platform is the selected one.
const PlatformContext iosWaiting = context(ASCPlatform::iOS, Class::editable, "WAITING_FOR_REVIEW", "2.1");
const PlatformContext iosNext = context(ASCPlatform::iOS, Class::editable, "PREPARE_FOR_SUBMISSION", "2.4.0");
// Without a version the label has to stay a plain "Release", not end in a bare "v".
const PlatformContext iosNextNoVersion =
    context(ASCPlatform::iOS, Class::editable, "PREPARE_FOR_SUBMISSION", "");
const PlatformContext macLive = context(ASCPlatform::macOS, Class::live, "READY_FOR_SALE", "1.0");
const PlatformContext macNext = context(ASCPlatform::macOS, Class::editable, "REJECTED", "1.1");

const char* shipText = "Configure + run xcodebuild archive → export → upload to App Store Connect";
const char* bumpText =
    "No editable version on App Store Connect. Click the + button → Bump version to create one, then come "
    "back "
    "here to ship a build.";

// available and selected are the input; editable, label and tooltip are the expected results. what
// is printed when a case fails.
struct ReleaseCase {
    const char* what;
    std::vector<PlatformContext> available;
    std::optional<PlatformContext> selected;
    std::optional<PlatformContext> editable;
    QString label;
    QString tooltip;
};

class ReleaseTest : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(ReleaseTest, EditableContextLabelAndTooltip) {
    const auto& c = GetParam();
    // The computed context, not the expected one, goes into the label and the tooltip, as the
    // three functions are meant to be chained.
    const auto editable = editableContext(c.available, c.selected);
    EXPECT_EQ(editable, c.editable) << c.what;
    EXPECT_EQ(releaseLabel(editable), c.label) << c.what;
    EXPECT_EQ(releaseHelpText(editable, c.available, c.selected), c.tooltip) << c.what;
}

// The order inside the available list matters. The second case puts macNext first to show that the
// selected platform wins over the position; the fourth has no selection, so macNext wins over
// iosNext by coming earlier. The last two cases separate a lock on the selected platform, which
// explains itself, from one on another platform, which leaves the advice to bump the version.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReleaseTest,
    ::testing::Values(
        ReleaseCase{"no contexts", {}, std::nullopt, std::nullopt, "Release", bumpText},
        ReleaseCase{"the selected platform's editable one",
                    {macNext, iosLive, iosNext},
                    iosLive,
                    iosNext,
                    "Release v2.4.0",
                    shipText},
        ReleaseCase{"another platform's when the selected has none",
                    {iosLive, macNext},
                    iosLive,
                    macNext,
                    "Release v1.1",
                    shipText},
        ReleaseCase{"the first editable one without a selection",
                    {iosLive, macNext, iosNext},
                    std::nullopt,
                    macNext,
                    "Release v1.1",
                    shipText},
        ReleaseCase{
            "an empty version", {iosNextNoVersion}, iosNextNoVersion, iosNextNoVersion, "Release", shipText},
        ReleaseCase{"waiting for review: its lock reason",
                    {iosLive, iosWaiting},
                    iosLive,
                    std::nullopt,
                    "Release",
                    QString::fromStdString(*iosWaiting.lockReason())},
        ReleaseCase{"a lock on another platform does not count",
                    {macLive, iosWaiting},
                    macLive,
                    std::nullopt,
                    "Release",
                    bumpText}));

TEST(AppDetailRulesTest, TranslateMissingLooksAtTargetLocalesAndFourFieldsOnly) {
    using Status = MetadataSnapshot::CellStatus;
    const auto cell = [](Status status) { return MetadataSnapshot::Cell{status, 1, 10, "x", ""}; };
    // Complete on purpose with keywords over their limit: text that is too long is still a
    // translation.
    const std::map<FieldType, MetadataSnapshot::Cell> full{
        {FieldType::name, cell(Status::ok)},         {FieldType::subtitle, cell(Status::ok)},
        {FieldType::description, cell(Status::ok)},  {FieldType::promotionalText, cell(Status::ok)},
        {FieldType::releaseNotes, cell(Status::ok)}, {FieldType::keywords, cell(Status::overLimit)}};
    // Copies the complete set and changes a single field, so each expectation below hangs on that
    // field alone.
    auto without = [&](FieldType field, Status status) {
        auto cells = full;
        cells[field] = cell(status);
        return cells;
    };

    EXPECT_FALSE(targetLocaleLacksTranslation(MetadataSnapshot({"en-US"}, {}), "en-US"))
        << "only the source locale";
    // The subtitle may stay empty without counting, and neither do the source locale's own missing
    // cells.
    EXPECT_FALSE(targetLocaleLacksTranslation(
        MetadataSnapshot({"en-US", "de-DE"},
                         {{"en-US", {}}, {"de-DE", without(FieldType::subtitle, Status::empty)}}),
        "en-US"))
        << "a missing subtitle";
    // Empty keywords do count, unlike the subtitle above.
    EXPECT_TRUE(targetLocaleLacksTranslation(
        MetadataSnapshot({"en-US", "de-DE"}, {{"de-DE", without(FieldType::keywords, Status::empty)}}),
        "en-US"));
    // A field that was never pulled counts as lacking, just like an empty one.
    EXPECT_TRUE(targetLocaleLacksTranslation(
        MetadataSnapshot({"en-US", "fr-FR"},
                         {{"en-US", full}, {"fr-FR", without(FieldType::releaseNotes, Status::notPulled)}}),
        "en-US"));
    EXPECT_FALSE(targetLocaleLacksTranslation(
        MetadataSnapshot({"en-US", "fr-FR"},
                         {{"fr-FR", without(FieldType::description, Status::unreadable)}}),
        "en-US"))
        << "an unreadable file is not a missing translation";
    // The source de-DE is complete and en-US has no cells at all, so the answer can only come from
    // en-US being treated as a target.
    EXPECT_TRUE(
        targetLocaleLacksTranslation(MetadataSnapshot({"de-DE", "en-US"}, {{"de-DE", full}}), "de-DE"))
        << "en-US is a target when the source is another locale";
}

// The folder as it is now: a locale added since the pull counts, its empty fields do not.
TEST(AppDetailRulesTest, ChipCountsTheLocalesAndFieldsWithTextNow) {
    using Status = MetadataSnapshot::CellStatus;
    const auto cell = [](Status status) { return MetadataSnapshot::Cell{status, 3, 30, "abc", ""}; };
    // Gives 3 locales, as fr-FR counts although it has no cells, and 2 fields: the name and the
    // over-limit keywords of en-US. The empty name of de-DE adds nothing.
    const MetadataSnapshot pulled(
        {"en-US", "de-DE", "fr-FR"},
        {{"en-US", {{FieldType::name, cell(Status::ok)}, {FieldType::keywords, cell(Status::overLimit)}}},
         {"de-DE", {{FieldType::name, cell(Status::empty)}}}});
    EXPECT_EQ(lastPullChipText(pulled), "3 locales · 2 fields");
    // One takes the singular in both halves; zero, below, takes the plural.
    EXPECT_EQ(
        lastPullChipText(MetadataSnapshot({"en-US"}, {{"en-US", {{FieldType::name, cell(Status::ok)}}}})),
        "1 locale · 1 field");
    EXPECT_EQ(lastPullChipText(MetadataSnapshot({}, {})), "0 locales · 0 fields");
}

TEST(AppDetailRulesTest, StatusLineShowsProgressAndOutcome) {
    EXPECT_EQ(statusLine(OperationStatus::idle()), "");
    // 1 of 4 steps gives 25%. Without counts, as in the next line, the message stands alone and no
    // percentage is made up.
    EXPECT_EQ(statusLine(OperationStatus::pulling("Pulling de-DE", 1, 4)), "Pulling de-DE (25%)");
    EXPECT_EQ(statusLine(OperationStatus::pulling("Pulling")), "Pulling");
    EXPECT_EQ(statusLine(OperationStatus::completedWith("Pulled 3 locales")), "Pulled 3 locales");
    EXPECT_EQ(statusLine(OperationStatus::failedWith("Pull failed")), "Failed: Pull failed");
}

}  // namespace
}  // namespace vantrel::app
