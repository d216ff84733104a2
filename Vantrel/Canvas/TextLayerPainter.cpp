/*
 * Lays a text out in lines, cuts it to the lines whose baselines fit the box, and draws the block
 * centred vertically. paint() first lays out the whole text and counts the fitting lines. If some
 * do not fit, elided() lays it out again with shorter and shorter text until the ellipsis fits
 * too. All of these passes go through layOut(), so they break lines by the same rules.
 */
#include "Vantrel/Canvas/TextLayerPainter.hpp"

#include <algorithm>
#include <vector>

#include <QTextLayout>

#include "Vantrel/Canvas/CanvasColors.hpp"
#include "Vantrel/Canvas/CanvasFonts.hpp"

namespace vantrel::app {

namespace {

const QChar kEllipsis(0x2026);

Qt::Alignment horizontal(TextAlignmentSpec alignment) {
    switch (alignment) {
        case TextAlignmentSpec::leading:
            // Without AlignAbsolute, Qt swaps left and right for right-to-left text.
            return Qt::AlignLeft | Qt::AlignAbsolute;
        case TextAlignmentSpec::center:
            return Qt::AlignHCenter;
        case TextAlignmentSpec::trailing:
            return Qt::AlignRight | Qt::AlignAbsolute;
    }
    return Qt::AlignLeft;
}

struct Laid {
    std::unique_ptr<QTextLayout> layout;
    double height = 0;
};

QTextOption options(TextAlignmentSpec alignment) {
    QTextOption option(horizontal(alignment));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    return option;
}

// Lays the text out in lines of `width`, at most `maxLines` of them (0: all), each line's top at the
// sum of the ones above plus the spacing.
Laid layOut(const QString& text, const QFont& font, const TextSpec& spec, double width, int maxLines) {
    Laid laid;
    // QTextLayout breaks lines at LineSeparator, not at a newline character.
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    laid.layout = std::make_unique<QTextLayout>(shown, font, CanvasFonts::layoutDevice());
    laid.layout->setTextOption(options(spec.alignment));
    laid.layout->setCacheEnabled(true);
    laid.layout->beginLayout();
    double y = 0;
    int count = 0;
    for (QTextLine line = laid.layout->createLine(); line.isValid(); line = laid.layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        if (count > 0)
            y += spec.lineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
        // The count is at least 1 here, so a maxLines of 0 never matches and all lines are laid
        // out.
        if (++count == maxLines)
            break;
    }
    laid.layout->endLayout();
    laid.height = y;
    return laid;
}

// The text up to the end of line `last`, trimmed, with "…" appended, shortened from its end until it
// fits in that many lines.
Laid elided(const QString& text, const QFont& font, const TextSpec& spec, double width, int lines) {
    // The line reads its layout, which must outlive it.
    const Laid full = layOut(text, font, spec, width, lines);
    // paint() passes at least 1 and no more than the full line count, so this line exists.
    const QTextLine last = full.layout->lineAt(lines - 1);
    // The replacement swaps one character for one, so the layout's positions hold in this string
    // as well.
    QString kept = QString(text)
                       .replace(QLatin1Char('\n'), QChar::LineSeparator)
                       .left(last.textStart() + last.textLength());
    while (true) {
        while (!kept.isEmpty() && (kept.back().isSpace() || kept.back() == QChar::LineSeparator))
            kept.chop(1);
        // Laid out without a limit, since a limit would hide the extra line the check looks for.
        Laid candidate = layOut(kept + kEllipsis, font, spec, width, 0);
        // An empty text is accepted whatever its line count, which guarantees the loop ends.
        if (candidate.layout->lineCount() <= lines || kept.isEmpty())
            return candidate;
        kept.chop(1);
    }
}

}  // namespace

void TextLayerPainter::paint(QPainter& painter, const TextSpec& spec, QSizeF box) {
    const QString text = spec.content.empty() ? QStringLiteral(" ") : QString::fromStdString(spec.content);
    const QFont font = CanvasFonts::font(spec);
    const double width = std::max(box.width(), 1.0);
    Laid laid = layOut(text, font, spec, width, 0);
    int fitting = 0;
    for (; fitting < laid.layout->lineCount(); ++fitting) {
        const QTextLine line = laid.layout->lineAt(fitting);
        // The baseline decides, not the line's bottom: a line at 80 with an ascent of 30 has its
        // baseline at 110 and is dropped from a box 100 high.
        if (line.y() + line.ascent() > box.height())
            break;
    }
    // At least one line is kept, even in a box too low for its baseline.
    if (fitting < laid.layout->lineCount())
        laid = elided(text, font, spec, width, std::max(fitting, 1));
    painter.save();
    painter.setPen(CanvasColors::ofHex(spec.foregroundHex));
    // A block 60 high in a box of 100 starts at 20; one taller than the box starts above it.
    laid.layout->draw(&painter, QPointF(0, (box.height() - laid.height) / 2));
    painter.restore();
}

}  // namespace vantrel::app
