// The editor's edits applied by Core's pusher to a stateful App Store Connect: what the user arranged
// is what the sets hold afterwards.
#include <gtest/gtest.h>

#include <fstream>

#include "Core/Screenshots/ScreenshotPusher.hpp"
#include "Vantrel/Screenshots/ScreenshotEditState.hpp"
#include "tests/support/FakeScreenshotsController.hpp"
#include "tests/support/ScreenshotService.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;

const GroupKey iphone{"en-US", "APP_IPHONE_67"};
const GroupKey ipad{"en-US", "APP_IPAD_PRO_3GEN_129"};
const GroupKey germanIpad{"de-DE", "APP_IPAD_PRO_3GEN_129"};

// A catalog entry named after its id, as the service names its shots too, so that names can be
// compared after a push.
ScreenshotsCatalog::Entry entry(const std::string& id, int order) {
    ScreenshotsCatalog::Entry made;
    made.id = id;
    made.fileName = id + ".png";
    made.displayOrder = order;
    return made;
}

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // a ScreenshotEditState looks for the file.
    std::ofstream(file, std::ios::binary) << bytes;
}

// Holds two copies of the same starting sets: controller has the catalog the editor reads, asc the
// sets the pusher changes. The ids in both must match, as an edit names the screenshots by the
// catalog's ids.
class ScreenshotEditPushTest : public ::testing::Test {
protected:
    testing::TemporaryHome home;
    testing::TemporaryFolder metadata;
    testing::FakeScreenshotsController controller;
    testing::ScreenshotService asc;

    void SetUp() override {
        // loc-de exists but gets no set, so a push to de-DE has to create one.
        asc.localizations = {{"loc-de", "de-DE"}, {"loc-en", "en-US"}};
        asc.addSet("loc-en", iphone.displayType, {"A", "B", "C"});
        asc.addSet("loc-en", ipad.displayType, {"D"});
        ScreenshotsCatalog catalog;
        catalog.sets["en-US"][iphone.displayType] = {entry("A", 0), entry("B", 1), entry("C", 2)};
        catalog.sets["en-US"][ipad.displayType] = {entry("D", 0)};
        controller.catalog = catalog;
        controller.folder = metadata.path();
        controller.context = PlatformContext{ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.1",
                                             "PREPARE_FOR_SUBMISSION", "ver-1"};
    }

    // With replaceSet the chosen order becomes the set's whole content, so an unchosen screenshot
    // is deleted.
    ScreenshotPushSummary push(const ScreenshotEditState& state) const {
        return ScreenshotPusher(*controller.context, "app-1")
            .applyEdits(state.makeEdits(ScreenshotPushMode::replaceSet), asc.client);
    }

    // The set's screenshots on App Store Connect, by file name, in their order.
    std::vector<std::string> namesOn(const std::string& localization, const std::string& displayType) {
        std::vector<std::string> names;
        // A set that does not exist gives an empty list, so the caller's comparison fails instead
        // of dereferencing null.
        if (const auto* set = asc.find(localization, displayType))
            for (const auto& shot : set->shots)
                names.push_back(shot.fileName);
        return names;
    }
};

TEST_F(ScreenshotEditPushTest, TheSetsHoldWhatTheEditorArranged) {
    // The device folder iphone-69 puts this file in the APP_IPHONE_67 group, while a manual file's
    // folder names the display type itself.
    const fs::path generated =
        metadata.path() / "screenshots" / "generated" / "Hero" / "iphone-69" / "en-US.png";
    const fs::path manual =
        metadata.path() / "screenshots" / "manual" / "de-DE" / germanIpad.displayType / "tab.png";
    writeFile(generated, "generated png bytes");
    writeFile(manual, "manual png");
    ScreenshotEditState state(controller);

    // en-US iPhone: C dragged onto A, B staged for deletion, the generated file chosen after them.
    state.move(iphone, "asc:C", "asc:A");
    // The move gave C, A, B; without B, and with the file toggled next, C, A, en-US.png remains.
    state.stageASCDelete(iphone, "asc:B");
    state.toggle(iphone, "local:" + generated.string());
    // de-DE has no iPad set yet: choosing the manual file makes one.
    state.toggle(germanIpad, "local:" + manual.string());
    const auto summary = push(state);

    // The message after << is built only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(summary.failures.empty()) << summary.failures.front();
    EXPECT_TRUE(summary.warnings.empty()) << summary.warnings.front();
    EXPECT_TRUE(summary.failedReorders.empty());
    EXPECT_EQ(summary.deleted, 1);
    EXPECT_EQ(summary.uploaded, 2);
    EXPECT_EQ(summary.setsCreated, 1);
    // The de-DE file leads although it was toggled last: the list does not follow the order of the
    // user's choices.
    EXPECT_EQ(summary.successfullyUploadedLocalURLs, (std::vector<fs::path>{manual, generated}));
    EXPECT_EQ(namesOn("loc-en", iphone.displayType),
              (std::vector<std::string>{"C.png", "A.png", "en-US.png"}));
    EXPECT_EQ(namesOn("loc-de", germanIpad.displayType), std::vector<std::string>{"tab.png"});
    for (const auto& set : asc.sets)
        for (const auto& shot : set.shots)
            EXPECT_TRUE(shot.committed) << shot.fileName;
    // The untouched set was not asked about.
    EXPECT_EQ(namesOn("loc-en", ipad.displayType), std::vector<std::string>{"D.png"});
    for (const auto& call : asc.client.calls("reorderAppScreenshots"))
        EXPECT_NE(call.arguments["setId"], asc.find("loc-en", ipad.displayType)->id);
}

TEST_F(ScreenshotEditPushTest, AnUncheckedScreenshotLeavesTheSetAndAReorderAloneUploadsNothing) {
    ScreenshotEditState state(controller);
    // A starts chosen, so this unchecks it; the push then deletes it just as it would a staged
    // deletion.
    state.toggle(iphone, "asc:A");
    state.move(ipad, "asc:D", "asc:D");  // onto itself: nothing to send for the iPad set
    state.move(iphone, "asc:C", "asc:B");
    const auto summary = push(state);

    EXPECT_EQ(summary.deleted, 1);
    EXPECT_EQ(summary.uploaded, 0);
    // C onto B turns A, B, C into A, C, B; without A that is C, B.
    EXPECT_EQ(namesOn("loc-en", iphone.displayType), (std::vector<std::string>{"C.png", "B.png"}));
    EXPECT_EQ(asc.client.callCount("reserveAppScreenshot"), 0u);
    // The one call is for the iPhone set; moving D onto itself made no edit.
    EXPECT_EQ(asc.client.callCount("reorderAppScreenshots"), 1u);
}

}  // namespace
}  // namespace vantrel::app
