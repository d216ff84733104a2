/*
 * Checks that the book keeps a set of SKUs for each app ID in one settings value, a map from ID to
 * string list, and that a new book reads it back, even after the settings are opened again.
 */
#include "Vantrel/Revenue/AppSKUBook.hpp"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

namespace vantrel::app {
namespace {

class AppSKUBookTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString file = folder.filePath("settings.ini");
    // Held by pointer so that a test can destroy it and open the same file again, as a restart
    // would.
    std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(file);
};

TEST_F(AppSKUBookTest, RecordsUnderTheTrimmedIDInOrderAndWritesOnlyWhatIsNew) {
    AppSKUBook book(*settings);
    book.record({"B", "A"}, " 12345\t");
    EXPECT_EQ(book.skus("12345"), (std::set<std::string>{"A", "B"}));
    EXPECT_EQ(settings->value(AppSKUBook::settingsKey).toMap().value("12345").toStringList(),
              (QStringList{"A", "B"}));

    // The spy starts after the first write, so a count of 0 means that a known SKU, an empty set
    // and a blank ID each leave the settings alone.
    QSignalSpy writes(settings.get(), &AppSettings::changed);
    book.record({"A"}, "12345");
    book.record({}, "12345");
    book.record({"C"}, "  ");
    EXPECT_EQ(writes.count(), 0);
    EXPECT_TRUE(book.skus(" ").empty());
}

TEST_F(AppSKUBookTest, AnotherShapeReadsAsEmptyAndIsReplaced) {
    // A text, a map with a number where the list belongs, and a bare number. Recording replaces
    // the whole value: key "1" of the bad map is gone afterwards.
    for (const QVariant& bad :
         {QVariant(QStringLiteral("not a map")), QVariant(QVariantMap{{"1", QVariant(7)}}), QVariant(42)}) {
        settings->setValue(AppSKUBook::settingsKey, bad);
        AppSKUBook book(*settings);
        EXPECT_TRUE(book.skus("1").empty());
        book.record({"x"}, "2");
        EXPECT_EQ(settings->value(AppSKUBook::settingsKey).toMap().keys(), QStringList{"2"});
    }
}

TEST_F(AppSKUBookTest, AOneSKUListSurvivesARestart) {
    AppSKUBook(*settings).record({"only"}, "9");
    // Destroyed before the file is opened again, so the new object can only know the SKU from the
    // file.
    settings.reset();
    settings = std::make_unique<AppSettings>(file);
    EXPECT_EQ(AppSKUBook(*settings).skus("9"), (std::set<std::string>{"only"}));
    // A settings file may hand a one-item list back as its text.
    settings->setValue(AppSKUBook::settingsKey, QVariantMap{{"9", QStringLiteral("plain")}});
    EXPECT_EQ(AppSKUBook(*settings).skus("9"), (std::set<std::string>{"plain"}));
}

}  // namespace
}  // namespace vantrel::app
