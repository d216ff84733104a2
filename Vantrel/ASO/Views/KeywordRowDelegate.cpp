/*
 * Draws each keyword row by hand and answers its clicks and tooltips, so the list needs no widgets
 * per row. The static columns method splits a row's rectangle, and painting, clicking and tooltips
 * all call it, which keeps the active areas where the columns are drawn. Texts and scores come
 * from the list model's entry for the row at the time of the call. Clicks leave through the
 * callbacks in Actions, which receive the keyword's id rather than a row number.
 */
#include "Vantrel/ASO/Views/KeywordRowDelegate.hpp"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "Vantrel/ASO/ASOWorkspaceModel.hpp"
#include "Vantrel/ASO/KeywordRowTexts.hpp"
#include "Vantrel/ASO/Views/ASOTabLook.hpp"
#include "Vantrel/ASO/Views/KeywordListModel.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

namespace {

// Both the gap between columns and the room by which a label may overrun its column, so labels
// still end before the next one starts.
constexpr int spacing = 12;

QColor toneColor(aso::ScoreTone tone, const DesignTokens::Palette& colors) {
    switch (tone) {
        case aso::ScoreTone::good:
            return colors.success.qcolor();
        case aso::ScoreTone::middling:
            return colors.warning.qcolor();
        case aso::ScoreTone::bad:
            return colors.danger.qcolor();
    }
    return colors.text.qcolor();
}

QFont columnLabelFont() {
    return sectionFont(9.5);
}

void drawColumnLabel(QPainter& painter, const QRect& column, const QString& label,
                     const DesignTokens::Palette& colors) {
    painter.setFont(columnLabelFont());
    painter.setPen(colors.textFaint.qcolor());
    // Labels may run into the gap after their column ("OPPORTUNITY" is wider than its 90 px).
    painter.drawText(QRect(column.left(), column.top(), column.width() + spacing, 14),
                     Qt::AlignLeft | Qt::AlignVCenter, label.toUpper());
}

// The value line sits below the 14 px label and ends at 16 + 18 = 34 px, the height of the
// rectangle that paint passes in.
QRect valueRect(const QRect& column) {
    return {column.left(), column.top() + 16, column.width(), 18};
}

void drawStatColumn(QPainter& painter, const QRect& column, const QString& label, const QString& value,
                    const QColor& tint, const DesignTokens::Palette& colors) {
    drawColumnLabel(painter, column, label, colors);
    painter.setFont(designFont(calloutPoints, QFont::Normal, FontDesign::monospaced));
    // A dash means there is no value, and is dimmed whatever tint the caller gave.
    painter.setPen(value == aso::emDash ? colors.textDim.qcolor() : tint);
    painter.drawText(valueRect(column), Qt::AlignLeft | Qt::AlignVCenter, value);
}

// Draws a number with a bar beside it, both in the colour of the score's tone. The inverted flag
// goes to scoreTone and affects only that colour, not the length of the bar.
void drawScoreColumn(QPainter& painter, const QRect& column, const QString& label,
                     const std::optional<double>& score, bool inverted, const DesignTokens::Palette& colors) {
    drawColumnLabel(painter, column, label, colors);
    const QRect value = valueRect(column);
    painter.setFont(designFont(calloutPoints, QFont::Normal, FontDesign::monospaced));
    // Without a score there is a dash and no bar, so missing data can't be taken for a score of 0.
    if (!score) {
        painter.setPen(colors.textDim.qcolor());
        painter.drawText(value, Qt::AlignLeft | Qt::AlignVCenter, aso::emDash);
        return;
    }
    const QColor tone = toneColor(aso::scoreTone(*score, inverted), colors);
    const QString number = aso::wholeNumber(*score);
    painter.setPen(tone);
    // Reserves room for three digits whatever the number, so the bars line up from row to row. The
    // metrics depend on the font set above.
    const int numberWidth = painter.fontMetrics().horizontalAdvance(QStringLiteral("000"));
    painter.drawText(QRect(value.left(), value.top(), numberWidth, value.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, number);
    // The bar gets what is left of the column after the number and a 6 px gap: with digits 24 px
    // wide, 90 - 24 - 6 = 60 px. The lower bound of 0 covers a column too narrow for both.
    const QRectF track(value.left() + numberWidth + 6, value.center().y() - 2,
                       std::max(0, value.width() - numberWidth - 6), 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.chip.qcolor());
    painter.drawRoundedRect(track, 2, 2);
    // The score is clamped to 0..100 so the fill can't leave its track: on 60 px, 45 fills 27 px
    // and 130 fills all 60.
    const double filled = std::max(0.0, track.width() * std::clamp(*score, 0.0, 100.0) / 100);
    if (filled > 0) {
        painter.setBrush(tone);
        painter.drawRoundedRect(QRectF(track.left(), track.top(), filled, track.height()), 2, 2);
    }
}

std::string keywordID(const QModelIndex& index) {
    return index.data(Qt::UserRole).toString().toStdString();
}

}  // namespace

KeywordRowDelegate::KeywordRowDelegate(KeywordListModel& rows, Actions actions, QObject* parent)
    : QStyledItemDelegate(parent), rows_(rows), actions_(std::move(actions)) {}

// Places the fixed columns from the right edge inwards and leaves the rest to the identity column.
// In a row 1000 px wide starting at 0, trash starts at 956, refreshed at 834 and popularity at
// 376, and identity gets 344 px from x = 20.
KeywordRowDelegate::Columns KeywordRowDelegate::columns(const QRect& row) {
    const QRect inner = row.adjusted(20, 10, -20, -10);
    Columns result;
    // QRect::right() is the last pixel inside, so 1 is added to get the edge that widths are
    // subtracted from.
    int right = inner.right() + 1;
    // Each call moves the shared edge left by the width and the gap, so the order of the calls
    // below is the order of the columns from right to left.
    const auto take = [&](int width) {
        const QRect rect(right - width, inner.top(), width, inner.height());
        right -= width + spacing;
        return rect;
    };
    result.trash = take(24);
    result.refreshed = take(110);
    result.opportunity = take(90);
    result.difficulty = take(90);
    result.rank = take(110);
    result.popularity = take(120);
    // In a narrow row the identity column shrinks to 0 instead of getting a negative width.
    result.identity = QRect(inner.left(), inner.top(), std::max(0, right - inner.left()), inner.height());
    return result;
}

QSize KeywordRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool notes = !rows_.entry(index.row()).keyword.notes.empty();
    return {option.rect.width(), notes ? heightWithNotes : heightWithoutNotes};
}

// Needs option.widget to be set, since the colours come from that widget's palette.
void KeywordRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const auto& colors = paletteFor(*qobject_cast<const QWidget*>(option.widget));
    const auto& entry = rows_.entry(index.row());
    const auto& keyword = entry.keyword;
    const auto& snapshot = entry.latest;
    // The view uses the same painter for other rows, so fonts, pens and brushes changed here are
    // put back by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Selection is asked from the callback by keyword id, not read from the view's item state.
    // Without a callback no row is highlighted.
    if (actions_.isSelected && actions_.isSelected(keyword.id))
        painter->fillRect(option.rect, colors.ship.withOpacity(0.08).qcolor());
    const Columns parts = columns(option.rect);

    // Identity: term, storefront badge, notes.
    const bool hasNotes = !keyword.notes.empty();
    // With notes the term starts at the top to leave room below; without them its 20 px line is
    // centred, hence the 10.
    const int lineTop = hasNotes ? parts.identity.top() : parts.identity.center().y() - 10;
    painter->setFont(designFont(calloutPoints, QFont::Bold));
    painter->setPen(colors.text.qcolor());
    const QString term = QString::fromStdString(keyword.term);
    const QFontMetrics termMetrics(painter->font());
    // Keeps 50 px free for the badge that follows the term. With 344 px, a term 400 px wide is
    // elided to 294 and the badge starts at 302.
    const int available = std::max(0, parts.identity.width() - 50);
    const int natural = termMetrics.horizontalAdvance(term);
    const QString shown =
        natural <= available ? term : termMetrics.elidedText(term, Qt::ElideRight, available);
    const int termWidth = std::min(natural, available);
    painter->drawText(QRect(parts.identity.left(), lineTop, termWidth + 4, 20),
                      Qt::AlignLeft | Qt::AlignVCenter, shown);
    const QFont badgeFont = designFont(10, QFont::Normal, FontDesign::monospaced);
    const QString country = QString::fromStdString(keyword.country).toUpper();
    const QRectF badge(parts.identity.left() + termWidth + 8, lineTop + 3,
                       QFontMetrics(badgeFont).horizontalAdvance(country) + 12, 15);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colors.chip.qcolor());
    painter->drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    painter->setFont(badgeFont);
    painter->setPen(colors.textDim.qcolor());
    painter->drawText(badge, Qt::AlignCenter, country);
    if (hasNotes) {
        painter->setFont(designFont(10.5));
        painter->setPen(colors.textFaint.qcolor());
        const QRect notes(parts.identity.left(), lineTop + 22, parts.identity.width(), 30);
        // The notes wrap over two lines, so they are elided at about twice the width; the 10 px
        // are slack, as lines broken at words are seldom full. At 344 px the limit is 678.
        const QString text =
            QFontMetrics(painter->font())
                .elidedText(QString::fromStdString(keyword.notes), Qt::ElideRight, notes.width() * 2 - 10);
        painter->drawText(notes, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    }

    // A 34 px band around the row's middle, enough for label and value, so the columns sit level
    // whether or not the row has notes.
    const auto centred = [&](const QRect& column) {
        return QRect(column.left(), option.rect.center().y() - 17, column.width(), 34);
    };
    drawStatColumn(*painter, centred(parts.popularity), QStringLiteral("Popularity"),
                   aso::popularityText(snapshot), colors.ship.qcolor(), colors);
    drawStatColumn(*painter, centred(parts.rank), QStringLiteral("Our rank"), aso::rankText(snapshot),
                   aso::isRanked(snapshot) ? colors.success.qcolor() : colors.textDim.qcolor(), colors);
    drawScoreColumn(*painter, centred(parts.difficulty), QStringLiteral("Difficulty"),
                    aso::difficultyScore(snapshot, keyword.term), false, colors);
    drawScoreColumn(*painter, centred(parts.opportunity), QStringLiteral("Opportunity"),
                    aso::opportunityScore(snapshot, keyword.term), true, colors);
    painter->setFont(designFont(10.5, QFont::Normal, FontDesign::monospaced));
    painter->setPen(colors.textFaint.qcolor());
    painter->drawText(parts.refreshed, Qt::AlignLeft | Qt::AlignVCenter, rows_.refreshedText(index.row()));
    // editorEvent computes the same square for clicks, so the two must change together. The symbol
    // is drawn 5 px inside it.
    const QRect trash(parts.trash.left(), option.rect.center().y() - 12, 24, 24);
    paintSymbol(*painter, QRectF(trash).adjusted(5, 5, -5, -5), "trash", colors.textDim.qcolor());
    painter->setPen(colors.border.qcolor());
    // bottomLeft and bottomRight lie on the row's own last pixel line, so the next row doesn't
    // paint over the separator.
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

// Acts on the release of the left button inside the row. Returning false leaves the event to the
// view, true marks it as handled.
bool KeywordRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return false;
    const Columns parts = columns(option.rect);
    const QRect trash(parts.trash.left(), option.rect.center().y() - 12, 24, 24);
    // The id is copied before a callback runs, because removing a keyword can change the rows that
    // the index refers to.
    const std::string id = keywordID(index);
    // Tested first, so a click on the trash removes the keyword without opening it too; a click
    // anywhere else in the row opens it.
    if (trash.contains(mouse->position().toPoint())) {
        if (actions_.remove)
            actions_.remove(id);
    } else if (actions_.open) {
        actions_.open(id);
    }
    return true;
}

// Tests the full height of each column, not just the drawn text. The identity and refreshed
// columns and the gaps have no tip.
bool KeywordRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto& entry = rows_.entry(index.row());
    const Columns parts = columns(option.rect);
    const QPoint at = event->pos();
    QString tip;
    if (parts.popularity.contains(at))
        tip = aso::popularityHelp(entry.latest);
    else if (parts.rank.contains(at))
        tip = aso::rankHelp(entry.latest);
    else if (parts.difficulty.contains(at))
        tip = aso::difficultyHelp(entry.latest, entry.keyword.term);
    else if (parts.opportunity.contains(at))
        tip = aso::opportunityHelp(entry.latest, entry.keyword.term);
    else if (parts.trash.contains(at))
        tip = QStringLiteral("Stop tracking this keyword (snapshots are deleted too)");
    // Hides a tip left over from a neighbouring column, and still reports the event as handled.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

}  // namespace vantrel::app
