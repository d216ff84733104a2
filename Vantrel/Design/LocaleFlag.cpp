/*
 * Turns a locale code into emoji by first settling on a region, then shifting each of its letters
 * into the regional indicator block. The region comes from the last subtag, else from the script
 * table, else from the language table. A language missing from that last table gives the globe.
 */
#include "Vantrel/Design/LocaleFlag.hpp"

#include <QHash>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace vantrel::app {

namespace {

const QHash<QString, QString>& languageRegions() {
    static const QHash<QString, QString> table = {
        {"en", "US"}, {"de", "DE"}, {"fr", "FR"}, {"es", "ES"}, {"it", "IT"}, {"pt", "PT"}, {"nl", "NL"},
        {"sv", "SE"}, {"da", "DK"}, {"fi", "FI"}, {"no", "NO"}, {"nb", "NO"}, {"pl", "PL"}, {"cs", "CZ"},
        {"sk", "SK"}, {"hu", "HU"}, {"ro", "RO"}, {"el", "GR"}, {"tr", "TR"}, {"ru", "RU"}, {"uk", "UA"},
        {"he", "IL"}, {"ar", "SA"}, {"hi", "IN"}, {"th", "TH"}, {"vi", "VN"}, {"id", "ID"}, {"ms", "MY"},
        {"ja", "JP"}, {"ko", "KR"}, {"zh", "CN"}, {"hr", "HR"}, {"sr", "RS"}, {"sl", "SI"}, {"bg", "BG"},
        {"ca", "ES"}, {"et", "EE"}, {"lv", "LV"}, {"lt", "LT"}, {"is", "IS"}, {"ga", "IE"}, {"mt", "MT"},
    };
    return table;
}

const QHash<QString, QString>& scriptRegions() {
    static const QHash<QString, QString> table = {{"zh-Hans", "CN"}, {"zh-Hant", "TW"}};
    return table;
}

// Characters as a person counts them (grapheme clusters).
qsizetype characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at 0 and returns -1 past the end, so empty text counts as 0.
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

const QString globe = QString::fromUcs4(U"\U0001F310");

}  // namespace

QString localeFlagEmoji(const QString& code) {
    const QStringList subtags = code.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    QString region;
    // "es-419" fails here on its three characters and falls through to the language, giving ES;
    // "zh-Hant-HK" stops here with HK.
    if (subtags.size() >= 2 && characterCount(subtags.last()) == 2) {
        region = subtags.last();
    } else if (const auto script = scriptRegions().constFind(code); script != scriptRegions().cend()) {
        region = *script;
    } else {
        // The table's keys are lower case, so "EN" must become "en" to be found.
        const QString language = subtags.isEmpty() ? QString() : subtags.first().toLower();
        const auto found = languageRegions().constFind(language);
        if (found == languageRegions().cend()) {
            return globe;
        }
        region = *found;
    }
    if (characterCount(region) != 2) {
        return globe;
    }
    QString flag;
    // Upper case first, as the offset is taken from 'A': "de" becomes D and E, offsets 3 and 4,
    // giving U+1F1E9 and U+1F1EA.
    for (const char32_t scalar : region.toUpper().toUcs4()) {
        const char32_t indicator = U'\U0001F1E6' + (scalar - U'A');
        if (indicator > 0x10FFFF) {
            return globe;
        }
        flag += QString::fromUcs4(&indicator, 1);
    }
    return flag;
}

}  // namespace vantrel::app
