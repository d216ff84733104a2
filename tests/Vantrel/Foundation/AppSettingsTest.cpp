/*
 * Writes values of several types to an ini file, reopens the file with a second settings object
 * and reads them back. The reopening matters: a value still held in memory would hide the
 * conversion from text that the typed reads do. A second case counts the change signal for writes
 * and removals that leave the stored value as it was.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "Vantrel/Foundation/AppSettings.hpp"

namespace vantrel::app {
namespace {

class AppSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString file() const { return folder.filePath(QStringLiteral("settings.ini")); }
};

// What a file gives back is its text; the typed reads see the value that was written.
TEST_F(AppSettingsTest, TypedReadsSeeTheWrittenValueAfterARoundTripThroughTheFile) {
    {
        AppSettings settings(file());
        settings.setValue("flag", false);
        settings.setValue("count", 30);
        settings.setValue("ratio", 0.25);
        // A list of one is the edge case: it has to come back as a list, not as the bare string.
        settings.setValue("one", QStringList{"asc"});
        settings.setValue("when", QDateTime(QDate(2026, 3, 1), QTime(8, 30), Qt::UTC));
        settings.setValue("text", QStringLiteral("system"));
    }
    AppSettings settings(file());
    EXPECT_EQ(settings.boolValue("flag"), false);
    EXPECT_EQ(settings.intValue("count"), 30);
    EXPECT_EQ(settings.doubleValue("ratio"), 0.25);
    EXPECT_EQ(settings.stringListValue("one"), QStringList{"asc"});
    EXPECT_EQ(settings.dateValue("when"), QDateTime(QDate(2026, 3, 1), QTime(8, 30), Qt::UTC));
    EXPECT_EQ(settings.stringValue("text"), QStringLiteral("system"));
    // Values of another form read as absent, so a caller's default applies.
    EXPECT_EQ(settings.boolValue("text"), std::nullopt);
    EXPECT_EQ(settings.intValue("text"), std::nullopt);
    EXPECT_TRUE(settings.boolValue("missing", true));
}

TEST_F(AppSettingsTest, SignalsOnlyRealChanges) {
    {
        AppSettings settings(file());
        settings.setValue("flag", false);
    }
    // Opened afresh so that the old value is text when the bool is compared with it.
    AppSettings settings(file());
    QSignalSpy changed(&settings, &AppSettings::changed);
    settings.setValue("flag", false);  // stored as the text "false"
    settings.remove("missing");
    EXPECT_EQ(changed.count(), 0);
    settings.setValue("flag", true);
    settings.remove("flag");
    ASSERT_EQ(changed.count(), 2);
    // The first signal's first argument is the key.
    EXPECT_EQ(changed[0][0].toString(), "flag");
}

}  // namespace
}  // namespace vantrel::app
