#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "Core/Revenue/DisplayCurrency.hpp"
#include "Core/Revenue/FXRateStore.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Shell/AppPreferences.hpp"

namespace vantrel::app {
namespace {

class AppPreferencesTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString file() const { return folder.filePath(QStringLiteral("Vantrel.conf")); }
};

// Each value must come back byte for byte from the file a later run opens: the cache is JSON of any
// bytes, and a text with a comma or a leading @ is what a settings file reads as something else.
TEST_F(AppPreferencesTest, AFreshInstanceOverTheSameFileReadsBackWhatWasWritten) {
    static constexpr char raw[] = "{\"rates\":\n\0\xff\xfe\"}";
    const std::string bytes(raw, sizeof raw - 1);
    const std::vector<std::string> texts = {"CHF", "", "a, b", "@Variant(x)", "Zürich \"q\" \\ =;"};
    {
        AppPreferences written(file());
        written.setData(FXRateStore::cacheKey, bytes);
        for (std::size_t index = 0; index < texts.size(); ++index)
            written.setString("text." + std::to_string(index), texts[index]);
    }
    ASSERT_TRUE(QFile::exists(file()));  // on disk, not only in the process's cache

    const AppPreferences read(file());
    EXPECT_EQ(read.data(FXRateStore::cacheKey), bytes);
    for (std::size_t index = 0; index < texts.size(); ++index)
        EXPECT_EQ(read.string("text." + std::to_string(index)), texts[index]) << index;
    // A value of the other form, or none, reads as absent.
    EXPECT_EQ(read.string(FXRateStore::cacheKey), std::nullopt);
    EXPECT_EQ(read.data("text.0"), std::nullopt);
    EXPECT_EQ(read.string("missing"), std::nullopt);
    // The application's own settings see the same value.
    EXPECT_EQ(AppSettings(file()).stringValue("text.0"), QStringLiteral("CHF"));
}

TEST_F(AppPreferencesTest, DisplayCurrencyReadsTheStoredChoiceInALaterRun) {
    {
        AppPreferences earlier(file());
        EXPECT_EQ(DisplayCurrency::current(earlier, nullptr, std::string("USD")), "USD");
        DisplayCurrency::set("CHF", earlier);
    }
    const AppPreferences later(file());
    EXPECT_EQ(DisplayCurrency::current(later, nullptr, std::string("USD")), "CHF");
}

}  // namespace
}  // namespace vantrel::app
