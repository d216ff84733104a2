#include <gtest/gtest.h>

#include "Vantrel/Settings/BrandVoiceSettings.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/StoredApps.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono_literals;

constexpr const char* appID = "3f0c7c1e-0000-4000-8000-00000000000c";

class BrandVoiceSettingsTest : public ::testing::Test {
protected:
    vantrel::testing::TemporaryFolder folder;
    std::shared_ptr<vantrel::testing::ManualClock> clock = std::make_shared<vantrel::testing::ManualClock>();
    std::shared_ptr<CoreStore> store = std::make_shared<CoreStore>(folder.path() / "vantrel.store");
    TimePoint created = clock->now() - 100h;

    BrandVoiceSettingsTest() {
        auto app = vantrel::testing::insertApp(*store, appID, "Tips");
        app.sourceLocale = "xx-YY";
        app.protectedTerms = {"Tips"};
        app.updatedAt = created;
        store->save(app);
    }
    ManagedApp stored() const { return *store->app(appID); }
};

TEST_F(BrandVoiceSettingsTest, EveryKeystrokeIsSavedWithAFreshTime) {
    BrandVoiceSettings settings(store, appID, clock);
    for (const std::string text : {"a", "ab", "abc"}) {
        clock->advance(1s);
        settings.setBrandVoice(text);
        EXPECT_EQ(stored().brandVoice, text);
    }
    EXPECT_EQ(stored().updatedAt, clock->now());
    EXPECT_EQ(settings.error(), std::nullopt);
}

TEST_F(BrandVoiceSettingsTest, EqualValuesSaveNothing) {
    BrandVoiceSettings settings(store, appID, clock);
    settings.setSourceLocale("xx-YY");  // a code outside the list stays until another is picked
    EXPECT_FALSE(settings.addProtectedTerm(" Tips "));
    EXPECT_FALSE(settings.addProtectedTerm("   "));
    settings.removeProtectedTerm("Other");
    EXPECT_EQ(stored().updatedAt, created);

    EXPECT_TRUE(settings.addProtectedTerm(" Foo "));
    EXPECT_EQ(stored().protectedTerms, (std::vector<std::string>{"Tips", "Foo"}));
    settings.removeProtectedTerm("Tips");
    EXPECT_EQ(stored().protectedTerms, (std::vector<std::string>{"Foo"}));

    // The chip input's whole list: equal saves nothing, another order is a change.
    clock->advance(1s);
    const TimePoint before = stored().updatedAt;
    settings.setProtectedTerms({"Foo"});
    EXPECT_EQ(stored().updatedAt, before);
    settings.setProtectedTerms({"Bar", "Foo"});
    EXPECT_EQ(stored().protectedTerms, (std::vector<std::string>{"Bar", "Foo"}));
    EXPECT_EQ(stored().updatedAt, clock->now());
}

TEST_F(BrandVoiceSettingsTest, AnAppThatIsGoneShowsTheError) {
    BrandVoiceSettings settings(store, "3f0c7c1e-0000-4000-8000-0000000000ff", clock);
    settings.setBrandVoice("x");
    EXPECT_EQ(settings.error(), "This app is no longer in the data store.");
}

}  // namespace
}  // namespace vantrel::app
