/*
 * Paints a history row as a rounded card with three lines of text, working downwards by moving y
 * past each line. The texts and the outcome come from SessionListModel's typed accessors, and only
 * the selection is read through a role. The first line is laid out from both edges inwards, so the
 * version is drawn before the date that gets the space left over. On the second line drawText
 * returns the width it used, which places the next part.
 */
#include "Vantrel/History/Views/SessionRowDelegate.hpp"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/History/Views/SessionListModel.hpp"

namespace vantrel::app {

namespace {

using DesignTokens::Palette;

TokenColor outcomeColor(const Palette& palette, PushSession::Outcome outcome) {
    switch (outcome) {
        case PushSession::Outcome::succeeded:
            return palette.success;
        case PushSession::Outcome::failed:
            return palette.danger;
        case PushSession::Outcome::mixed:
            return palette.warning;
    }
    // Reached only by a value outside the cases above, which gets the plain text colour.
    return palette.text;
}

// Draws `text` at `x` on the baseline row `y`, elided to `width`; returns the drawn width.
int drawText(QPainter& painter, const QFont& font, const QColor& color, const QString& text, int x, int y,
             int width) {
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0, width));
    // QPainter takes the baseline here, while callers pass the top of the line, so the ascent is
    // added.
    painter.drawText(QPoint(x, y + metrics.ascent()), shown);
    return metrics.horizontalAdvance(shown);
}

}  // namespace

QSize SessionRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The gap between cards is part of the row: 82 + 6 = 88 pixels, of which paint() leaves the
    // lowest 6 empty.
    return {option.rect.width(), rowHeight + spacing};
}

void SessionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The accessors used below exist only on SessionListModel, so with any other model, such as a
    // proxy, nothing is painted.
    const auto* model = qobject_cast<const SessionListModel*>(index.model());
    if (!model)
        return;
    const auto& texts = model->texts(index.row());
    const auto outcome = model->session(index.row()).outcome();
    const bool selected = index.data(SessionListModel::selectedRole).toBool();
    const QWidget* widget = option.widget;
    const Palette& palette = widget ? paletteFor(*widget) : DesignTokens::light();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The inset of 0.75 is half the widest outline (1.5), which keeps the stroke inside the row's
    // rectangle.
    const QRectF card = QRectF(option.rect.adjusted(0, 0, 0, -spacing)).adjusted(0.75, 0.75, -0.75, -0.75);
    if (selected) {
        painter->setBrush(palette.ship.withOpacity(0.15).qcolor());
        painter->setPen(QPen(palette.ship.withOpacity(0.55).qcolor(), 1.5));
    } else {
        painter->setBrush(palette.text.withOpacity(0.03).qcolor());
        painter->setPen(QPen(palette.text.withOpacity(0.08).qcolor(), 1));
    }
    painter->drawRoundedRect(card, 9, 9);

    const int left = option.rect.left() + 10;
    const int right = option.rect.right() - 10;
    int y = option.rect.top() + 10;

    // First line: outcome, relative date, version pill.
    const QFont callout = designFont(calloutPoints, QFont::Medium);
    const QFont mono = designFont(11, QFont::Normal, FontDesign::monospaced);
    const QFontMetrics calloutMetrics(callout);
    const int lineHeight = calloutMetrics.height();
    paintSymbol(*painter, QRectF(left, y + (lineHeight - 13) / 2.0, 13, 13),
                texts.outcomeSymbol.toStdString(), outcomeColor(palette, outcome).qcolor());
    QString pillText = texts.versionPill.value_or(QStringLiteral("—"));
    const QFontMetrics monoMetrics(mono);
    int pillWidth = monoMetrics.horizontalAdvance(pillText);
    if (texts.versionPill) {
        // Symbol 9, gap 3, then the text. With 6 of padding at each end the pill is the text width
        // plus 24, and the text starts 18 in (6 + 9 + 3).
        const int inner = 9 + 3 + pillWidth;
        const QRectF pill(right - inner - 12, y + (lineHeight - monoMetrics.height() - 4) / 2.0, inner + 12,
                          monoMetrics.height() + 4);
        painter->setBrush(palette.chip.qcolor());
        painter->setPen(QPen(palette.border.withOpacity(0.4).qcolor(), 0.5));
        painter->drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        paintSymbol(*painter, QRectF(pill.left() + 6, pill.center().y() - 4.5, 9, 9), "tag.fill",
                    palette.textDim.qcolor());
        drawText(*painter, mono, palette.textDim.qcolor(), pillText, static_cast<int>(pill.left()) + 18,
                 static_cast<int>(pill.top()) + 2, pillWidth + 2);
        // From here on pillWidth means the whole pill, padding included, so the date stops before
        // its edge and not before its text.
        pillWidth = static_cast<int>(pill.width());
    } else {
        drawText(*painter, mono, palette.textFaint.qcolor(), pillText, right - pillWidth,
                 y + (lineHeight - monoMetrics.height()) / 2, pillWidth + 2);
    }
    // The date starts 21 in (symbol 13, gap 8) and ends 8 before the version. With left 10, right
    // 290 and a pill of 60 it gets 290 - 60 - 8 - 31 = 191 pixels.
    drawText(*painter, callout, palette.text.qcolor(), texts.relativeDate, left + 21, y,
             right - pillWidth - 8 - (left + 21));
    y += lineHeight + 6;

    // Second line: locales · fields.
    const QFont caption = designFont(11);
    int x = left;
    // Each part may use all that remains, so a long locale summary squeezes the field summary;
    // drawText treats a negative rest as 0.
    x += drawText(*painter, mono, palette.textDim.qcolor(), texts.localeSummary, x, y, right - x) + 6;
    x += drawText(*painter, caption, palette.textFaint.qcolor(), QStringLiteral("·"), x, y, right - x) + 6;
    drawText(*painter, caption, palette.textDim.qcolor(), texts.fieldSummary, x, y, right - x);
    y += QFontMetrics(caption).height() + 6;

    // Third line: date and platform.
    drawText(*painter, designFont(10), palette.textFaint.qcolor(), texts.dateLine, left, y, right - left);
    // Pairs with save() above, so the brush, pen, font and render hint set here do not leak into
    // whatever is painted next.
    painter->restore();
}

}  // namespace vantrel::app
