// Vantrel/Metadata/Views/MatrixCellDelegate.cpp
#include "Vantrel/Metadata/Views/MatrixCellDelegate.hpp"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QHash>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextLayout>
#include <QToolTip>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/LocaleFlag.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Metadata/CellPresentation.hpp"
#include "Vantrel/Metadata/MatrixGeometry.hpp"
#include "Vantrel/Metadata/MetadataMatrixModel.hpp"
#include "Vantrel/Metadata/Views/MetadataMatrixView.hpp"

namespace vantrel::app {

namespace {

using namespace CellPresentation;

// Turns a presentation role into a colour of the current palette. Role::none returns transparent
// at once, whatever the opacity. The switch has no default, so a compiler can warn when a new role
// has no colour here.
QColor roleColor(const DesignTokens::Palette& palette, Role role, double opacity = 1) {
    TokenColor color;
    switch (role) {
        case Role::none:
            return Qt::transparent;
        case Role::chip:
            color = palette.chip;
            break;
        case Role::border:
            color = palette.border;
            break;
        case Role::textDim:
            color = palette.textDim;
            break;
        case Role::textFaint:
            color = palette.textFaint;
            break;
        case Role::warning:
            color = palette.warning;
            break;
        case Role::warningSoft:
            color = palette.warningSoft;
            break;
        case Role::danger:
            color = palette.danger;
            break;
        case Role::dangerSoft:
            color = palette.dangerSoft;
            break;
        case Role::info:
            color = palette.info;
            break;
        case Role::infoSoft:
            color = palette.infoSoft;
            break;
    }
    return color.withOpacity(opacity).qcolor();
}

// Gives null for an invalid index and for one that belongs to another kind of model, such as a
// proxy; paint then draws nothing.
const MetadataMatrixModel* matrixModel(const QModelIndex& index) {
    return qobject_cast<const MetadataMatrixModel*>(index.model());
}

// The fonts of all cells, made once because paint runs for every visible cell. The constructor's
// body runs after all members are initialised, including the two declared below it, so it can
// derive the italic and medium variants from `callout`.
struct Fonts {
    QFont flag = designFont(11);
    QFont code = designFont(10.5, QFont::DemiBold, FontDesign::monospaced);
    QFont badge = designFont(9, QFont::Bold);
    QFont callout = designFont(calloutPoints);
    QFont counter = designFont(10.5, QFont::Normal, FontDesign::monospaced);
    QFont counterBold = designFont(10.5, QFont::DemiBold, FontDesign::monospaced);
    QFont caption = designFont(10);
    Fonts() {
        badge.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        QFont italic = callout;
        italic.setItalic(true);
        calloutItalic = italic;
        calloutMedium = callout;
        calloutMedium.setWeight(QFont::Medium);
    }
    QFont calloutItalic;
    QFont calloutMedium;
};

// Built on the first call, not at program start, when there is no application for fonts to rely on
// yet.
const Fonts& fonts() {
    static const Fonts shared;
    return shared;
}

// The flag drawn once per flag, ink and pixel ratio: colour emoji glyphs are PNG images that the font
// engine decodes again for every measure and draw, which would dominate a repaint of the grid.
const QPixmap& flagImage(const QString& flag, double height, const QColor& ink, qreal ratio) {
    // The key joins what can change the pixels: flag, ink with alpha, pixel ratio and height. The
    // returned reference points into the hash, and a later insertion may move it, so a caller
    // should be done with one image before asking for the next.
    static QHash<QString, QPixmap> cache;
    const QString key = flag + QLatin1Char(' ') + ink.name(QColor::HexArgb) + QLatin1Char(' ') +
                        QString::number(ratio) + QLatin1Char(' ') + QString::number(height);
    auto found = cache.find(key);
    if (found != cache.end())
        return *found;
    const QFont& font = fonts().flag;
    const double width = QFontMetricsF(font).horizontalAdvance(flag) + 2;
    // The pixmap is sized in device pixels, rounded up so that no edge is lost: a width of 15.2 at
    // ratio 1.5 is 22.8, so 23 pixels. Setting the ratio lets the drawing below use logical units.
    QPixmap image(static_cast<int>(std::ceil(width * ratio)), static_cast<int>(std::ceil(height * ratio)));
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(0, 0, width, height), Qt::AlignVCenter, flag);
    // The painter has to release the image before it is copied into the cache.
    painter.end();
    return *cache.insert(key, image);
}

// A badge's box at `topLeft` (or ending at `topRight` when right-aligned).
QRectF badgeBox(const QString& text, const QFont& font, double padX, double padY) {
    const QFontMetricsF metrics(font);
    // The box starts at 0, 0; callers move it into place or take only its size.
    return {0, 0, metrics.horizontalAdvance(text) + 2 * padX, metrics.height() + 2 * padY};
}

void paintBadge(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                const QColor& fill, const QColor& ink) {
    QPainterPath shape;
    shape.addRoundedRect(box, 3, 3);
    painter.fillPath(shape, fill);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(box, Qt::AlignCenter, text);
}

// Up to `lines` lines of `text` wrapped in `box` (as many as fit), each set from the side its
// paragraph starts on.
void paintWrapped(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, int lines) {
    const QFontMetricsF metrics(font);
    // The half unit forgives small rounding losses: a box 59.6 high with lines of 20 gives 60.1 /
    // 20 and so three lines, not two. A box too low for one line gives zero or less, and
    // wrappedLines then returns nothing.
    const int fit = static_cast<int>(std::floor((box.height() + 0.5) / metrics.height()));
    const auto shown = MatrixCellDelegate::wrappedLines(text, font, box.width(), std::min(lines, fit));
    const Qt::LayoutDirection before = painter.layoutDirection();
    double y = box.top();
    for (const auto& line : shown) {
        painter.setLayoutDirection(line.direction);
        // With a right-to-left painter Qt would mirror left and right alignment. AlignAbsolute
        // below stops that, so the side chosen here is the side drawn.
        const Qt::Alignment side = line.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        painter.drawText(QRectF(box.left(), y, box.width(), metrics.height()),
                         int(Qt::AlignAbsolute | side | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip),
                         line.text);
        y += metrics.height();
    }
    painter.setLayoutDirection(before);
}

}  // namespace

MatrixCellDelegate::MatrixCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// The visible card is the row's rectangle without the gap at its bottom, the same amount that
// sizeHint adds. Painting and tooltips both go through this, so the gap stays blank and has no
// tip.
QRect MatrixCellDelegate::cardRect(const QRect& section) {
    return section.adjusted(0, 0, 0, -static_cast<int>(MatrixGeometry::rowSpacing));
}

// QRect::right() is the last pixel inside, hence the + 1. For a card from 0 to 199 the badge ends
// at 199 + 1 - 10 = 190, and one 50 wide starts at 140. paint and helpEvent share this box, so the
// tip matches the drawing.
QRect MatrixCellDelegate::editedBadgeRect(const QRect& card) {
    const QRectF box = badgeBox(QStringLiteral("EDITED"), fonts().badge, 5, 2);
    return QRectF(card.right() + 1 - 10 - box.width(), card.top() + 10, box.width(), box.height())
        .toAlignedRect();
}

// Splits the text at its line breaks and wraps each paragraph on its own, returning at most
// `lines` lines with their directions. What is left when the last line is reached is joined with
// spaces into that line and elided if too wide: "one\ntwo\nthree" in two lines gives "one" and
// "two three". An empty paragraph takes up a line too.
std::vector<MatrixCellDelegate::WrappedLine> MatrixCellDelegate::wrappedLines(const QString& text,
                                                                              const QFont& font, double width,
                                                                              int lines) {
    std::vector<WrappedLine> result;
    if (lines <= 0)
        return result;
    const QFontMetricsF metrics(font);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs[p];
        // Each paragraph decides its own direction, so Arabic and English paragraphs in one text
        // start from opposite sides.
        const Qt::LayoutDirection direction = paragraph.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(direction);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The line has no extent until its width is set, so this must come before textStart
            // and textLength are used.
            line.setLineWidth(width);
            const bool more =
                line.textStart() + line.textLength() < paragraph.size() || p + 1 < paragraphs.size();
            // This is the last line allowed and text remains, either in this paragraph or in a
            // later one.
            if (static_cast<int>(result.size()) == lines - 1 && more) {
                // Starts from the beginning of this line, not from its wrapped end, so the elision
                // can fill the full width and may cut within a word.
                QString rest = paragraph.mid(line.textStart());
                for (qsizetype next = p + 1; next < paragraphs.size(); ++next)
                    rest += QLatin1Char(' ') + paragraphs[next];
                result.push_back({metrics.elidedText(rest, Qt::ElideRight, width), direction});
                layout.endLayout();
                return result;
            }
            // A wrapped line can end with the space it broke at, which would push right-aligned
            // text away from the edge.
            result.push_back({paragraph.mid(line.textStart(), line.textLength()).trimmed(), direction});
        }
        layout.endLayout();
        if (static_cast<int>(result.size()) >= lines)
            break;
    }
    return result;
}

// The height is that of the row's field plus the gap that cardRect takes off again. The width is
// only the minimum for a cell.
QSize MatrixCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int height = MatrixGeometry::rowHeight(MetadataMatrixModel::fieldAt(index.row()));
    return {static_cast<int>(MatrixGeometry::minCellWidth),
            height + static_cast<int>(MatrixGeometry::rowSpacing)};
}

// Draws one card from the model's state for the cell. `y` moves down past the header while the
// footer is measured up from the bottom, and the text gets the room between them. The corner marks
// come last and lie over the rest.
void MatrixCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const auto* model = matrixModel(index);
    if (!model)
        return;
    const auto& state = model->cellState(index);
    const auto& cell = state.cell;
    const QWidget* widget = option.widget;
    const auto& palette = widget ? paletteFor(*widget) : DesignTokens::light();
    // the grid says which one cell looks hovered; drawn elsewhere, the pointer's cell
    const auto* grid = qobject_cast<const MetadataMatrixView*>(widget);
    const bool hovered =
        grid ? grid->hoveredIndex() == index : option.state.testFlag(QStyle::State_MouseOver);
    const QRect card = cardRect(option.rect);
    const int height = MatrixGeometry::rowHeight(MetadataMatrixModel::fieldAt(index.row()));
    const auto& f = fonts();

    // The view uses one painter for many cells, so font, pen and clip must not leak into the next
    // one. The only early return is above this line, so the restore at the end is always reached.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Keeps long locale codes and texts from running into the neighbouring cards.
    painter->setClipRect(card);

    const Tone tone = background(cell, state.pending.has_value(), state.isSource, hovered);
    if (tone.role != Role::none)
        painter->fillRect(card, roleColor(palette, tone.role, tone.opacity));
    // Separates a column from the one to its left, so the first column has no line.
    if (index.column() > 0)
        painter->fillRect(QRectF(card.left(), card.top() + 12, 1, card.height() - 24),
                          palette.border.qcolor());

    const QRectF content = QRectF(card).adjusted(14, 12, -14, -12);
    double y = content.top();

    // header: flag, code, SOURCE
    const QString locale = QString::fromStdString(model->localeAt(index.column()));
    const QFontMetricsF flagMetrics(f.flag);
    const QFontMetricsF codeMetrics(f.code);
    const double headerHeight = std::max(flagMetrics.height(), codeMetrics.height());
    double x = content.left();
    const QPixmap& flag = flagImage(localeFlagEmoji(locale), headerHeight, palette.text.qcolor(),
                                    painter->device()->devicePixelRatioF());
    painter->drawPixmap(QPointF(x, y), flag);
    // The image is measured in logical units here; its pixel width would be too large on a scaled
    // screen.
    x += flag.deviceIndependentSize().width() + 3;
    painter->setFont(f.code);
    painter->setPen(palette.textDim.qcolor());
    painter->drawText(QRectF(x, y, codeMetrics.horizontalAdvance(locale) + 1, headerHeight), Qt::AlignVCenter,
                      locale);
    x += codeMetrics.horizontalAdvance(locale) + 5;
    if (state.isSource) {
        QRectF box = badgeBox(QStringLiteral("SOURCE"), f.badge, 4, 1);
        box.moveTo(x, y + (headerHeight - box.height()) / 2);
        paintBadge(*painter, box, QStringLiteral("SOURCE"), f.badge, palette.infoSoft.qcolor(),
                   palette.info.qcolor());
    }
    y += headerHeight + 6;

    // status line or preview
    const StatusLine line = statusLine(cell, state.isSource);
    const Footer foot = footer(cell);
    const QFontMetricsF footMetrics(f.counter);
    // The 6 is the gap between text and footer. A cell without a footer gives the whole space to
    // its text.
    const double footerHeight = foot == Footer::none ? 0 : footMetrics.height() + 6;
    QFont lineFont = f.callout;
    QColor lineColor = palette.text.qcolor();
    switch (line.style) {
        case LineStyle::italicTertiary:
            lineFont = f.calloutItalic;
            lineColor = palette.textFaint.qcolor();
            break;
        case LineStyle::warningMedium:
            lineFont = f.calloutMedium;
            lineColor = palette.warning.qcolor();
            break;
        case LineStyle::danger:
            lineColor = palette.danger.qcolor();
            break;
        case LineStyle::primary:
            break;
    }
    // paintWrapped measures with the font it is given but draws with the painter's own font and
    // pen, so both are set beforehand and the font must be the same one.
    painter->setFont(lineFont);
    painter->setPen(lineColor);
    // A preview may use as many lines as the row's height is meant for, a status message two.
    // paintWrapped lowers either number to what fits.
    const int lines = line.style == LineStyle::primary ? previewLines(height) : 2;
    paintWrapped(*painter, QRectF(content.left(), y, content.width(), content.bottom() - footerHeight - y),
                 line.text, lineFont, lines);

    // footer
    const double footY = content.bottom() - footMetrics.height();
    if (foot == Footer::dash) {
        painter->setFont(f.counter);
        painter->setPen(palette.textFaint.qcolor());
        // Drawing at a point places the baseline there, so the ascent is added to the footer's
        // top.
        painter->drawText(QPointF(content.left(), footY + footMetrics.ascent()), QStringLiteral("—"));
    } else if (foot == Footer::counter) {
        const Counter count = counter(cell);
        const QFont& countFont = count.semibold ? f.counterBold : f.counter;
        const QFontMetricsF countMetrics(countFont);
        const double countWidth = countMetrics.horizontalAdvance(count.text);
        double countX = content.left();
        if (const auto shown = bar(cell)) {
            // The bar takes what the counter and a gap of 6 leave over: with 200 for the content
            // and a counter 34 wide it is 160, and the counter starts at 166. In a very narrow
            // cell it shrinks to 0 instead of going negative. Without a bar the counter stays at
            // the left edge.
            const double barWidth = std::max(0.0, content.width() - countWidth - 6);
            const QRectF track(content.left(), footY + (footMetrics.height() - 3) / 2, barWidth, 3);
            QPainterPath trackShape;
            trackShape.addRoundedRect(track, 1.5, 1.5);
            painter->fillPath(trackShape, palette.border.qcolor());
            QPainterPath fillShape;
            fillShape.addRoundedRect(QRectF(track.left(), track.top(), barWidth * shown->ratio, 3), 1.5, 1.5);
            painter->fillPath(fillShape, roleColor(palette, shown->fill));
            countX = content.left() + barWidth + 6;
        }
        painter->setFont(countFont);
        painter->setPen(roleColor(palette, count.color));
        painter->drawText(QPointF(countX, footY + countMetrics.ascent()), count.text);
    }

    // corner: EDITED and the pencil
    double cornerRight = card.right() + 1 - 10;
    // The badge moves the pencil aside. With its left edge at 140 the pencil spans 122 to 134;
    // without a badge, in a card 200 wide, it spans 178 to 190.
    if (state.pending) {
        const QRect box = editedBadgeRect(card);
        paintBadge(*painter, box, QStringLiteral("EDITED"), f.badge, palette.info.qcolor(), Qt::white);
        cornerRight = box.left() - 6;
    }
    if (showsEditHint(cell, hovered)) {
        const QRectF pencil(cornerRight - 12, card.top() + 10, 12, 12);
        paintSymbol(*painter, pencil, "pencil", palette.textDim.qcolor());
    }
    painter->restore();
}

// Picks the tooltip by where the pointer is on the card: the pending change's text over the EDITED
// badge, the cell's general text elsewhere. Other kinds of help and invalid indexes go to the base
// class.
bool MatrixCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const bool pending = index.data(MetadataMatrixModel::HasPendingChangeRole).toBool();
    const QRect card = cardRect(option.rect);
    QString text;
    // The badge is tested first because it lies inside the card, whose test would match there too.
    if (pending && editedBadgeRect(card).contains(event->pos()))
        text = index.data(MetadataMatrixModel::PendingHelpTextRole).toString();
    else if (card.contains(event->pos()))
        text = index.data(Qt::ToolTipRole).toString();
    // Reached in the gap below a card and when the model has no text for the spot. A tip left open
    // from another place is closed, so it does not seem to belong here.
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), text, view);
    return true;
}

}  // namespace vantrel::app
