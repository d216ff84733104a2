/*
 * Checks that symbol names resolve to drawings, that unknown names give nothing, and that icons
 * and painted symbols get the right colour and position. A fixed list of names is rendered one by
 * one at 16 by 16, and the opaque pixels are counted to tell a drawing from an empty or filled
 * box. The other tests read pixels of the icon's pixmaps or compare two painted images as a whole.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPainter>

#include "Vantrel/Design/Symbols.hpp"
#include "tests/Vantrel/Support.hpp"

namespace vantrel::app {
namespace {

// Every symbol name the application's screens use.
constexpr const char* usedSymbols[] = {
    "airplane.departure",
    "app.badge",
    "app.badge.fill",
    "app.connected.to.app.below.fill",
    "app.dashed",
    "app.fill",
    "apple.logo",
    "appletv",
    "applewatch",
    "arrow.clockwise",
    "arrow.clockwise.circle",
    "arrow.clockwise.circle.fill",
    "arrow.down",
    "arrow.down.app.fill",
    "arrow.down.circle",
    "arrow.down.circle.dotted",
    "arrow.down.circle.fill",
    "arrow.down.right",
    "arrow.down.to.line",
    "arrow.left.circle",
    "arrow.left.circle.fill",
    "arrow.right",
    "arrow.right.circle",
    "arrow.right.circle.fill",
    "arrow.triangle.2.circlepath",
    "arrow.turn.down.right",
    "arrow.up",
    "arrow.up.circle",
    "arrow.up.circle.fill",
    "arrow.up.right",
    "arrow.up.right.square",
    "arrow.up.to.line",
    "arrow.uturn.backward",
    "arrowshape.turn.up.left",
    "arrowshape.turn.up.left.fill",
    "bell.badge",
    "bolt.fill",
    "building.columns",
    "calendar",
    "character.cursor.ibeam",
    "chart.bar",
    "chart.bar.fill",
    "chart.line.downtrend.xyaxis",
    "chart.line.uptrend.xyaxis",
    "checkmark",
    "checkmark.circle",
    "checkmark.circle.fill",
    "checkmark.seal.fill",
    "checkmark.shield",
    "checkmark.square.fill",
    "chevron.forward.2",
    "circle",
    "circle.dashed",
    "circle.dotted",
    "circle.fill",
    "circle.lefthalf.filled",
    "clock.arrow.circlepath",
    "clock.badge.checkmark",
    "clock.badge.questionmark",
    "clock.fill",
    "cloud",
    "creditcard",
    "creditcard.fill",
    "cursorarrow.click.2",
    "doc.on.doc",
    "doc.plaintext",
    "doc.text",
    "dollarsign.circle",
    "dollarsign.circle.fill",
    "ellipsis.circle",
    "envelope",
    "exclamationmark",
    "exclamationmark.arrow.circlepath",
    "exclamationmark.circle.fill",
    "exclamationmark.triangle",
    "exclamationmark.triangle.fill",
    "eye",
    "eye.fill",
    "eye.slash",
    "flag",
    "folder",
    "folder.badge.plus",
    "gear",
    "globe",
    "globe.americas",
    "globe.americas.fill",
    "globe.badge.chevron.backward",
    "globe.badge.plus",
    "globe.europe.africa.fill",
    "hand.tap",
    "info.circle",
    "info.circle.fill",
    "internaldrive",
    "ipad",
    "iphone",
    "key",
    "key.fill",
    "key.horizontal.fill",
    "lightbulb.fill",
    "line.3.horizontal",
    "line.3.horizontal.decrease.circle.fill",
    "link.circle.fill",
    "list.bullet.rectangle",
    "lock.doc",
    "lock.fill",
    "lock.open",
    "macbook",
    "macwindow",
    "magnifyingglass",
    "magnifyingglass.circle",
    "magnifyingglass.circle.fill",
    "minus",
    "minus.circle.fill",
    "moon.fill",
    "note.text",
    "number",
    "paintpalette",
    "paperplane",
    "paperplane.fill",
    "pause.circle",
    "pencil",
    "pencil.circle.fill",
    "pencil.line",
    "person.3.fill",
    "person.crop.circle.badge.questionmark",
    "photo",
    "photo.badge.plus",
    "photo.on.rectangle.angled",
    "photo.stack",
    "plus",
    "plus.circle",
    "plus.circle.fill",
    "plus.rectangle.on.rectangle",
    "plus.square.on.square",
    "point.3.connected.trianglepath.dotted",
    "questionmark.circle",
    "questionmark.circle.fill",
    "questionmark.diamond",
    "rectangle.grid.2x2",
    "rectangle.portrait.fill",
    "rectangle.split.2x1",
    "rectangle.stack",
    "seal.fill",
    "shippingbox",
    "shippingbox.and.arrow.backward",
    "shippingbox.fill",
    "sparkles",
    "square.and.arrow.down.on.square",
    "square.and.arrow.up",
    "square.and.arrow.up.on.square",
    "square.grid.2x2",
    "square.stack.3d.up",
    "star",
    "star.bubble",
    "star.fill",
    "stethoscope",
    "sun.max.fill",
    "tag",
    "tag.circle",
    "tag.circle.fill",
    "tag.fill",
    "terminal",
    "text.aligncenter",
    "text.alignleft",
    "text.alignright",
    "text.badge.plus",
    "text.bubble",
    "text.bubble.fill",
    "text.quote",
    "textformat",
    "trash",
    "trash.fill",
    "tray",
    "tray.full",
    "tray.full.fill",
    "visionpro",
    "wand.and.stars",
    "wind",
    "wrench.and.screwdriver",
    "wrench.and.screwdriver.fill",
    "xmark",
    "xmark.circle.fill",
    "xmark.octagon.fill",
};

// Counts pixels more than half opaque, so faint antialiased edges do not make an almost empty
// drawing look like a symbol. A fully transparent image gives 0.
int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    return count;
}

// The name is streamed into both checks, so a failure tells which entry of the list is at fault. A
// name used by a new screen has to be added to the list to be covered.
TEST(SymbolsTest, EveryUsedSymbolDrawsSomething) {
    for (const char* name : usedSymbols) {
        const QImage image = renderSymbol(name, QSize(16, 16), Qt::black);
        // Of 256 pixels, more than 6 and fewer than 192 must be opaque. The low bound still admits
        // thin shapes such as "minus" or "exclamationmark".
        EXPECT_GT(opaquePixels(image), 6) << name;
        // And no more than a silhouette: a symbol that filled its box would be a broken file.
        EXPECT_LT(opaquePixels(image), 16 * 16 * 3 / 4) << name;
    }
}

// An unknown name is not an error for the caller: the lookup is empty, the image keeps its size
// but stays transparent, and the icon is null, which callers can test.
TEST(SymbolsTest, UnknownNamesDrawNothingAndGiveANullIcon) {
    EXPECT_FALSE(symbolFile("no.such.symbol"));
    EXPECT_EQ(opaquePixels(renderSymbol("no.such.symbol", QSize(16, 16), Qt::black)), 0);
    EXPECT_TRUE(symbolIcon("no.such.symbol").isNull());
    // The counterpart with a known name, so that an icon function returning null for everything
    // would not pass.
    EXPECT_FALSE(symbolIcon("info.circle").isNull());
}

// The icon is given no colour of its own: the expected one is the application palette's
// WindowText, from the Active group for the normal mode and the Disabled group for the disabled
// one.
TEST(SymbolsTest, IconsTakeThePaletteColourOfTheirMode) {
    const QIcon icon = symbolIcon("trash");
    const QPalette palette = QGuiApplication::palette();
    // Returns the first fully opaque pixel in reading order. Only alpha 255 is accepted, because
    // partly covered edge pixels can lose colour precision. If there is none, the result is a
    // default QColor, which is invalid.
    const auto strongest = [](const QImage& image) {
        QColor best;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 255) {
                    return image.pixelColor(x, y);
                }
            }
        }
        return best;
    };
    const QImage normal = icon.pixmap(QSize(24, 24)).toImage();
    // The mode is asked of the same icon, so one QIcon serves enabled and disabled buttons alike.
    const QImage disabled = icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage();
    EXPECT_EQ(normal.size(), QSize(24, 24));
    // A tolerance of 2 allows for rounding while still telling the two groups apart when their
    // colours clearly differ.
    EXPECT_TRUE(testing::near(strongest(normal), palette.color(QPalette::Active, QPalette::WindowText), 2));
    EXPECT_TRUE(
        testing::near(strongest(disabled), palette.color(QPalette::Disabled, QPalette::WindowText), 2));
}

// Paints the same symbol at a whole and at a fractional offset and expects identical images;
// without the snapping, strokes would blur across neighbouring pixels.
TEST(SymbolsTest, DrawsOnWholePixelsWhateverTheBoxOffset) {
    QImage whole(32, 32, QImage::Format_ARGB32_Premultiplied);
    QImage half(32, 32, QImage::Format_ARGB32_Premultiplied);
    for (auto* image : {&whole, &half}) {
        // A new QImage has uninitialised pixels, so without the fill the comparison at the end
        // would depend on leftover memory.
        image->fill(Qt::transparent);
    }
    {
        // The block ends the painter before the image is compared; a painter must not outlive its
        // work on the image.
        QPainter painter(&whole);
        paintSymbol(painter, QRectF(8, 8, 16, 16), "checkmark", Qt::black);
    }
    {
        QPainter painter(&half);
        // 8.4 and 7.6 lie on either side of 8 and both round to it, so rounding up and rounding
        // down are covered at once.
        paintSymbol(painter, QRectF(8.4, 7.6, 16, 16), "checkmark", Qt::black);
    }
    // Compares the contents pixel by pixel, so a single differently shaded edge pixel fails the
    // test.
    EXPECT_EQ(whole, half);
}

}  // namespace
}  // namespace vantrel::app
