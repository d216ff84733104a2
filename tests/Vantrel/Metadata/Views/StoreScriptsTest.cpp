// The texts of every store locale on screen: each locale's line draws from the installed fonts, none of
// its characters as the font's empty missing-glyph box.
#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QLocale>
#include <QTextLayout>

#include "Core/Metadata/AppleLocales.hpp"
#include "Vantrel/Design/Fonts.hpp"

namespace vantrel::app {
namespace {

// The locale's name, its region's and a sentence-like run of its own digits and separators.
QString lineOf(std::string_view code) {
    const QLocale locale(QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size())));
    return locale.nativeLanguageName() + QStringLiteral(" · ") + locale.nativeTerritoryName() +
           QStringLiteral(" · ") + locale.toString(1234567.89, 'f', 2) + QStringLiteral(" · ") +
           locale.quoteString(locale.nativeLanguageName());
}

// The characters of the line that draw as glyph 0 in whichever font the layout took for them.
QStringList missingGlyphs(const QString& line, const QFont& font) {
    QTextLayout layout(line, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList missing;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const auto glyphs = run.glyphIndexes();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            if (glyphs[i] == 0)
                missing << run.rawFont().familyName() + QStringLiteral(" #") + QString::number(i);
        }
    }
    return missing;
}

TEST(StoreScriptsTest, ALineOfEveryStoreLocaleDrawsWithoutAMissingGlyph) {
    const QFont fonts[] = {designFont(designBodyPoints), designFont(calloutPoints, QFont::Bold),
                           designFont(calloutPoints, QFont::Normal, FontDesign::monospaced)};
    for (const auto code : AppleLocales::all) {
        const QString line = lineOf(code);
        ASSERT_FALSE(line.isEmpty()) << code;
        for (const QFont& font : fonts) {
            const QStringList missing = missingGlyphs(line, font);
            EXPECT_TRUE(missing.isEmpty()) << code << ": " << line.toStdString() << " misses "
                                           << missing.join(QStringLiteral(", ")).toStdString();
        }
    }
}

}  // namespace
}  // namespace vantrel::app
