#include "Core/Foundation/Paths.hpp"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::paths {
namespace {

TEST(PathsTest, FollowTheEnvironmentOnEveryCall) {
    testing::TemporaryHome home;
    EXPECT_EQ(homeFolder(), home.home());
    EXPECT_EQ(applicationSupportFolder(), home.dataHome());
    EXPECT_EQ(appDataFolder(), home.dataHome() / "Pondrel");
    EXPECT_EQ(sharedSupportFolder(), home.dataHome() / "Pondrel" / "com.quenlow.pondrel");

    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(applicationSupportFolder(), std::filesystem::path("/srv/data"));
    // A relative or empty XDG_DATA_HOME is ignored, as the base directory rules say.
    for (const char* ignored : {"relative/data", ""}) {
        ::setenv("XDG_DATA_HOME", ignored, 1);
        EXPECT_EQ(applicationSupportFolder(), home.home() / ".local" / "share");
    }
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(applicationSupportFolder(), home.home() / ".local" / "share");
}

TEST(PathsTest, TheCacheFolderFollowsXDGCacheHome) {
    testing::TemporaryHome home;
    const struct {
        std::optional<std::string> cacheHome;
        std::filesystem::path expected;
    } cases[] = {
        {"/srv/cache", "/srv/cache"},
        {"relative/cache", home.home() / ".cache"},  // ignored, as the base directory rules say
        {"", home.home() / ".cache"},
        {std::nullopt, home.home() / ".cache"},
    };
    for (const auto& row : cases) {
        testing::ScopedEnvironment cacheHome("XDG_CACHE_HOME", row.cacheHome);
        EXPECT_EQ(cacheFolder(), row.expected) << row.cacheHome.value_or("(unset)");
    }
}

TEST(PathsTest, TheHomeFolderReadsAsATilde) {
    testing::TemporaryHome home;
    const auto text = home.home().string();
    EXPECT_EQ(abbreviatingHome(home.home() / "Documents" / "Pondrel" / "lumen"), "~/Documents/Pondrel/lumen");
    EXPECT_EQ(abbreviatingHome(home.home()), "~");
    EXPECT_EQ(abbreviatingHome(text + "2/x"), text + "2/x");
    EXPECT_EQ(abbreviatingHome("/srv/data"), "/srv/data");
    EXPECT_EQ(abbreviatingHome(home.home() / ".." / "other"), (home.home() / ".." / "other").string());
}

TEST(PathsTest, HomeFallsBackToThePasswordDatabase) {
    testing::TemporaryHome home;
    ::unsetenv("HOME");
    const auto fallback = homeFolder();
    EXPECT_FALSE(fallback.empty());
    EXPECT_TRUE(fallback.is_absolute());
}

TEST(TemporaryHomeTest, RestoresTheEnvironmentAndRemovesTheFolder) {
    const char* before = std::getenv("HOME");
    const std::string saved = before ? before : "";
    std::filesystem::path made;
    {
        testing::TemporaryHome home;
        made = home.home();
        EXPECT_TRUE(std::filesystem::is_directory(made));
        std::filesystem::create_directories(home.dataHome() / "x");
    }
    EXPECT_FALSE(std::filesystem::exists(made));
    const char* after = std::getenv("HOME");
    EXPECT_EQ(after ? after : "", saved);
}

}  // namespace
}  // namespace vantrel::paths
