/*
 * Maps each font family of a document to the name of the font that draws it, builds QFonts from
 * that name and sets up what draws the glyphs it lacks. The fonts and the substitutions both take
 * their names from familyName(), so a substitution is keyed by the very name a built font carries.
 * Sizes rest on two parts that belong together: font() sets points, and layoutDevice() has the
 * resolution at which a point is one pixel.
 */
#include "Vantrel/Canvas/CanvasFonts.hpp"

#include <QFontDatabase>
#include <QImage>

#include "Core/Foundation/Log.hpp"

namespace vantrel::app {

namespace {

const QString kInter = QStringLiteral("Inter");
const QString kSourceSerif = QStringLiteral("Source Serif 4");

// Tried in this order, after the first choice of fallbackFamilies(). These are family names, so
// each one needs its files in fallbackFontFiles() to be found.
const QStringList kScriptFallbacks{
    QStringLiteral("Noto Sans CJK JP"),
    QStringLiteral("Noto Sans Arabic"),
    QStringLiteral("Noto Sans Hebrew"),
    QStringLiteral("Noto Sans Devanagari"),
    QStringLiteral("Noto Sans Thai"),
    // Named, so a sequence of emoji joined by U+200D draws as the one glyph its font holds: reached
    // only through the desktop's fallback, the joiner's neighbours are looked up one by one and a
    // 👩‍💻 falls apart into 👩 and 💻.
    QStringLiteral("Noto Color Emoji"),
};

// A QImage reports its dots per metre as its resolution; 2835 of them are 72 dots per inch.
constexpr int k72DotsPerMetre = 2835;

}  // namespace

QString CanvasFonts::familyName(TextFontFamily family) {
    switch (family) {
        case TextFontFamily::sfPro:
            return kInter;
        case TextFontFamily::sfRounded:
            return QStringLiteral("Nunito");
        case TextFontFamily::newYork:
            return kSourceSerif;
        case TextFontFamily::mono:
            return QStringLiteral("JetBrains Mono");
        default: {
            // A family without a case above must have a name in customFontName(), since the result
            // is dereferenced without a check.
            const std::string_view name = *customFontName(family);
            return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        }
    }
}

QFont CanvasFonts::font(TextFontFamily family, double pixelSize, TextFontWeight weight) {
    QFont font(familyName(family));
    // Set in points, so it equals pixels only at 72 dots per inch: at 96, a size of 30 would come
    // out as 40 pixels. Qt refuses a point size of zero or less, so such a size becomes 1.
    font.setPointSizeF(pixelSize > 0 ? pixelSize : 1);
    font.setWeight(static_cast<QFont::Weight>(cssWeight(weight)));
    font.setStyle(QFont::StyleNormal);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setKerning(true);
    return font;
}

QFont CanvasFonts::font(const TextSpec& spec) {
    QFont result = font(spec.fontFamily, spec.fontSize, spec.fontWeight);
    result.setLetterSpacing(QFont::AbsoluteSpacing, spec.letterSpacing);
    return result;
}

QPaintDevice* CanvasFonts::layoutDevice() {
    // Made on the first call, which C++ guards against two threads arriving at once, and never
    // deleted, so the pointer stays valid until the process ends.
    static QImage* device = [] {
        auto* image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        image->setDotsPerMeterX(k72DotsPerMetre);
        image->setDotsPerMeterY(k72DotsPerMetre);
        return image;
    }();
    return device;
}

std::vector<std::filesystem::path> CanvasFonts::fallbackFontFiles() {
    const std::filesystem::path noto = "/usr/share/fonts/truetype/noto";
    const std::filesystem::path cjk = "/usr/share/fonts/opentype/noto";
    std::vector<std::filesystem::path> files{cjk / "NotoSansCJK-Regular.ttc", cjk / "NotoSansCJK-Bold.ttc"};
    for (const char* script : {"Arabic", "Hebrew", "Devanagari", "Thai"})
        for (const char* weight : {"Regular", "Bold"})
            files.push_back(noto / (std::string("NotoSans") + script + "-" + weight + ".ttf"));
    files.push_back(noto / "NotoColorEmoji.ttf");
    return files;
}

QStringList CanvasFonts::fallbackFamilies(TextFontFamily family) {
    const QString own = familyName(family);
    // The name is tested besides the category, so a family drawn with Source Serif 4 gets no
    // sans-serif first fallback even if its category is not serif.
    const QString first =
        category(family) == TextFontCategory::serif || own == kSourceSerif ? kSourceSerif : kInter;
    QStringList fallbacks;
    // A font is not its own fallback: a family that already draws Inter or Source Serif 4 goes
    // straight to the script fonts.
    if (first != own)
        fallbacks << first;
    return fallbacks + kScriptFallbacks;
}

void CanvasFonts::installFallbacks() {
    const Logger logger(std::string(kLogSubsystem), "Fonts");
    // A file that cannot be registered is logged and the loop goes on, so one absent font does not
    // keep the others from being used.
    for (const auto& file : fallbackFontFiles())
        if (QFontDatabase::addApplicationFont(QString::fromStdString(file.string())) < 0)
            logger.error("Failed to register " + file.filename().string() + ": unknown");
    for (auto family : allTextFontFamilies())
        QFont::insertSubstitutions(familyName(family), fallbackFamilies(family));
}

}  // namespace vantrel::app
