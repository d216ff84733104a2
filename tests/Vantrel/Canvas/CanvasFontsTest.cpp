// The fonts a design draws with: every family and weight resolves to its shipped family at the nearest
// weight it ships, and a line of every store locale draws in every family with no missing glyph.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include "Vantrel/Canvas/CanvasFonts.hpp"
#include "tests/Vantrel/Canvas/CanvasTesting.hpp"
#include "tests/support/LocaleSampleLines.hpp"

namespace vantrel::app {
namespace {

// How many upright files the program ships of each family, by the family their first name gives.
std::map<QString, int> shippedFiles() {
    std::map<QString, int> files;
    for (const auto& entry : std::filesystem::directory_iterator(testing::resourcesFolder() / "Fonts")) {
        const auto extension = entry.path().extension();
        if (extension != ".ttf" && extension != ".otf")
            continue;
        const int id = QFontDatabase::addApplicationFont(QString::fromStdString(entry.path().string()));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            ++files[families.front()];
    }
    return files;
}

// Each family draws its own shipped files: the nine weights, lightest first, pick its files in order of
// weight, and never all the same one.
TEST(CanvasFontsTest, EveryFamilyAndWeightDrawsItsShippedFamilyOneFileAfterTheOther) {
    const auto files = shippedFiles();
    for (auto family : allTextFontFamilies()) {
        const QString name = CanvasFonts::familyName(family);
        ASSERT_TRUE(files.count(name)) << name.toStdString() << " is not shipped";
        std::set<int> picked;
        int previous = 0;
        for (auto weight : allTextFontWeights()) {
            const QRawFont resolved = QRawFont::fromFont(CanvasFonts::font(family, 60, weight));
            EXPECT_EQ(resolved.familyName(), name) << rawValue(family) << " " << rawValue(weight);
            EXPECT_GE(resolved.weight(), previous) << rawValue(family) << " " << rawValue(weight);
            previous = resolved.weight();
            picked.insert(resolved.weight());
        }
        EXPECT_GE(static_cast<int>(picked.size()), std::min(files.at(name), 5)) << rawValue(family);
    }
}

TEST(CanvasFontsTest, EveryLocalesLineDrawsInEveryFamilyWithoutAMissingGlyph) {
    for (auto family : allTextFontFamilies())
        for (auto weight : {TextFontWeight::regular, TextFontWeight::black}) {
            const QFont font = CanvasFonts::font(family, 60, weight);
            for (const auto& [locale, line] : vantrel::testing::kLocaleSampleLines) {
                QTextLayout layout(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())), font,
                                   CanvasFonts::layoutDevice());
                layout.beginLayout();
                layout.createLine();
                layout.endLayout();
                for (const QGlyphRun& run : layout.glyphRuns())
                    for (quint32 glyph : run.glyphIndexes())
                        EXPECT_NE(glyph, 0u) << rawValue(family) << " " << rawValue(weight) << " " << locale
                                             << " in " << run.rawFont().familyName().toStdString();
            }
        }
}

// A sequence joined by U+200D (or given a skin tone) is one glyph of the emoji font in every family,
// never its parts side by side.
TEST(CanvasFontsTest, JoinedEmojiDrawAsOneGlyphInEveryFamily) {
    for (auto family : allTextFontFamilies())
        for (const char* emoji : {"\U0001F469\u200D\U0001F4BB", "\U0001F468\u200D\U0001F469\u200D\U0001F467",
                                  "\U0001F44D\U0001F3FD"}) {
            QTextLayout layout(QString::fromUtf8(emoji),
                               CanvasFonts::font(family, 60, TextFontWeight::regular),
                               CanvasFonts::layoutDevice());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const auto runs = layout.glyphRuns();
            ASSERT_EQ(runs.size(), 1) << rawValue(family) << " " << emoji;
            EXPECT_EQ(runs.front().glyphIndexes().size(), 1) << rawValue(family) << " " << emoji;
            EXPECT_EQ(runs.front().rawFont().familyName(), "Noto Color Emoji") << rawValue(family);
        }
}

}  // namespace
}  // namespace vantrel::app
