/*
 * Paints flat grey areas with a white symbol, and for the editor's empty screen a line of text
 * under it. Both placeholders share paintPhotoSymbol(), which draws from an SVG parsed once per
 * thread. The colours and opacities are set between save() and restore(), so the caller's painter
 * state comes back unchanged.
 */
#include "Vantrel/Canvas/Placeholders.hpp"

#include <memory>

#include <QFile>
#include <QFontMetricsF>
#include <QSvgRenderer>
#include <QTextLayout>

#include "Vantrel/Canvas/CanvasColors.hpp"
#include "Vantrel/Canvas/CanvasFonts.hpp"

namespace vantrel::app {

namespace {

// "photo": Lucide's "image", drawn white at a light weight's stroke.
QSvgRenderer& photoSymbol() {
    // Each thread parses its own renderer on first use, so threads painting at once share no
    // QSvgRenderer.
    thread_local const std::unique_ptr<QSvgRenderer> renderer = [] {
        QFile file(QStringLiteral(":/symbols/image.svg"));
        // If the resource does not open, the renderer gets empty data and draws nothing; the grey
        // still shows.
        QByteArray svg = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        svg.replace("currentColor", "#FFFFFF");
        svg.replace("stroke-width=\"2\"", "stroke-width=\"1.5\"");
        return std::make_unique<QSvgRenderer>(svg);
    }();
    return *renderer;
}

}  // namespace

void Placeholders::paintPhotoSymbol(QPainter& painter, QPointF centre, double opacity) {
    painter.save();
    // Multiplied, not replaced, so a layer already at 0.5 shows a 0.6 symbol at 0.3.
    painter.setOpacity(painter.opacity() * opacity);
    const QRectF box(centre.x() - symbolSize / 2, centre.y() - symbolSize / 2, symbolSize, symbolSize);
    photoSymbol().render(&painter, box);
    painter.restore();
}

void Placeholders::paintImagePlaceholder(QPainter& painter, const QRectF& area) {
    painter.fillRect(area, CanvasColors::gray(0.2));
    paintPhotoSymbol(painter, area.center(), 0.6);
}

void Placeholders::paintScreenshotPlaceholder(QPainter& painter, const QRectF& area, bool withHint) {
    painter.fillRect(area, CanvasColors::gray(0.18));
    if (!withHint)
        return;
    const QFont font = CanvasFonts::font(TextFontFamily::sfPro, 36, TextFontWeight::medium);
    // Measured on the same device the QTextLayout below uses, so the width and height match what
    // is drawn.
    const QFontMetricsF metrics(font, CanvasFonts::layoutDevice());
    const QString text = QStringLiteral("Drop a screenshot");
    constexpr double spacing = 12;
    const double textHeight = metrics.height();
    // Symbol, gap and text are centred as one block: with a text height of 44 they take 136, so
    // the top is 68 above the centre.
    const double top = area.center().y() - (symbolSize + spacing + textHeight) / 2;
    paintPhotoSymbol(painter, QPointF(area.center().x(), top + symbolSize / 2), 0.6);
    painter.save();
    painter.setPen(CanvasColors::white(0.55));
    const double textWidth = metrics.horizontalAdvance(text);
    QTextLayout line(text, font, CanvasFonts::layoutDevice());
    line.beginLayout();
    QTextLine only = line.createLine();
    // The spare unit keeps rounding from wrapping the text; a second line would be lost, as one is
    // created.
    only.setLineWidth(textWidth + 1);
    line.endLayout();
    line.draw(&painter, QPointF(area.center().x() - textWidth / 2, top + symbolSize + spacing));
    painter.restore();
}

}  // namespace vantrel::app
