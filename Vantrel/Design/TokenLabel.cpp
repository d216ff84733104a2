/*
 * Draws text in a design-token colour in one of four ways: as a paragraph, within a line limit,
 * elided, or as a plain QLabel. Painting and displayedText test the modes in that order, so the
 * paragraph flag outranks a line limit, and a limit outranks eliding. Paragraph measuring,
 * painting and mouse hit testing share one layout routine, which keeps the reserved height, the
 * drawn lines and the selected characters in step. Measured line counts and the natural width are
 * cached until text or font differ. A small companion widget draws a symbol in a token colour
 * looked up at paint time.
 */
#include "Vantrel/Design/TokenLabel.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

namespace {

// A paragraph's size hint is at most about a comfortable line long; it yields down to a few
// characters, so a long word never sets its page's minimum width.
constexpr int hintCharacters = 80;
constexpr int minimumCharacters = 8;

// The alignment the layout holding `widget` gives it; none when no layout holds it.
std::optional<Qt::Alignment> alignmentIn(const QLayout& layout, const QWidget& widget) {
    // Nested layouts are searched too, because a widget in an inner row still has the outer widget
    // as its parent. A widget found without an alignment gives empty flags, which is not the same
    // as no value.
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (item->widget() == &widget)
            return item->alignment();
        if (const QLayout* inner = item->layout())
            if (const auto found = alignmentIn(*inner, widget))
                return found;
    }
    return std::nullopt;
}

}  // namespace

TokenLabel::TokenLabel(const QString& text, const QFont& font, DesignTokens::ColorRole role, QWidget* parent)
    : QLabel(parent), role_(role) {
    // Labels often show outside text (replies, file contents, errors): never read it as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    applyColor();
}

// The role is a pointer to a palette member, so it stays valid across colour schemes; applyColor
// resolves it against the current one.
void TokenLabel::setColorRole(DesignTokens::ColorRole role) {
    role_ = role;
    applyColor();
}

void TokenLabel::setElideMode(Qt::TextElideMode mode) {
    elide_ = mode;
    if (mode != Qt::ElideNone) {
        // Eliding works on a single line, so wrapping goes off. The Preferred policy lets a layout
        // shrink the label below its hint, down to the zero width that minimumSizeHint reports.
        // Going back to Qt::ElideNone does not turn wrapping on again.
        setWordWrap(false);
        setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    }
    updateGeometry();
    update();
}

TokenLabel* TokenLabel::paragraph(const QString& text, const QFont& font, DesignTokens::ColorRole role,
                                  QWidget* parent) {
    auto* label = new TokenLabel(text, font, role, parent);
    label->setParagraph(true);
    return label;
}

// Any line limit stays stored but has no effect while the flag is set, since the paragraph branch
// is tested first.
void TokenLabel::setParagraph(bool paragraph) {
    paragraph_ = paragraph;
    if (paragraph) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);  // a height for each width
        elide_ = Qt::ElideNone;
    }
    updateGeometry();
    update();
}

void TokenLabel::layOutParagraph(QTextLayout& layout, int width) const {
    QString flowing = text();
    // QTextLayout breaks at a line separator, not at a newline. The swap is one character for one,
    // so positions in the layout are also positions in text(), which the selection relies on.
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(flowing);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(alignment() & Qt::AlignHorizontal_Mask);
    layout.setTextOption(option);
    // Lines are placed by the whole-pixel line spacing rather than their own heights, so that
    // paragraphHeight can multiply the line count by the same step and paragraphPosition can
    // divide by it.
    const int step = fontMetrics().lineSpacing();
    int top = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        line.setPosition(QPointF(0, top));
        top += step;
    }
    layout.endLayout();
}

// Both measuring paths call this before reading the cache. Comparing the stored text and font here
// means that no setter has to invalidate anything.
void TokenLabel::dropStaleMeasures() const {
    if (measuredText_ == text() && measuredFont_ == font())
        return;
    measuredText_ = text();
    measuredFont_ = font();
    measures_.fill({});
    naturalWidth_ = -1;
}

int TokenLabel::paragraphHeight(int width) const {
    dropStaleMeasures();
    const QMargins margins = contentsMargins();
    return paragraphLines(width) * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

// Looks only at the width, so the caller must have dropped stale measures first, as
// paragraphHeight does. A new count overwrites the oldest slot in turn: with four slots, a fifth
// distinct width replaces the first.
int TokenLabel::paragraphLines(int width) const {
    for (const Measure& measure : measures_)
        if (measure.width == width)
            return measure.lines;
    QTextLayout layout;
    layOutParagraph(layout, width);
    // At least one line is counted, so an empty paragraph keeps the height of a line.
    const Measure made{width, std::max(layout.lineCount(), 1)};
    measures_[nextMeasure_] = made;
    nextMeasure_ = (nextMeasure_ + 1) % measures_.size();
    return made.lines;
}

int TokenLabel::naturalWidth() const {
    dropStaleMeasures();
    if (naturalWidth_ < 0) {
        int widest = 0;
        for (const QString& line : text().split(QLatin1Char('\n')))
            widest = std::max(widest, fontMetrics().horizontalAdvance(line));
        // The advance is rounded to whole pixels while the layout works in fractions. The extra
        // pixel keeps the widest line from wrapping at its own natural width: 120.4 may round to
        // 120, but 121 holds it.
        naturalWidth_ = widest + 1;
    }
    return naturalWidth_;
}

bool TokenLabel::selectsParagraph() const {
    return paragraph_ && (textInteractionFlags() & Qt::TextSelectableByMouse);
}

int TokenLabel::paragraphPosition(QPoint point) const {
    const QRect box = contentsRect();
    QTextLayout layout;
    layOutParagraph(layout, box.width());
    // Must come before the clamp, whose upper bound would otherwise be -1, below its lower bound.
    if (layout.lineCount() == 0)
        return 0;
    const int step = fontMetrics().lineSpacing();
    // With a step of 18, a point 40 pixels below the top falls on index 40 / 18 = 2, the third
    // line. Points below the text take the last line, so dragging past the end still follows x
    // there.
    const int index = std::clamp((point.y() - box.top()) / std::max(step, 1), 0, layout.lineCount() - 1);
    if (point.y() < box.top())
        return 0;
    return layout.lineAt(index).xToCursor(point.x() - box.left());
}

QString TokenLabel::selectedParagraphText() const {
    // The positions count only while the text is the one they were taken in. After a change of
    // text the old selection reads as empty.
    if (!paragraph_ || selectionOf_ != text() || anchor_ == cursor_)
        return {};
    // The drag may run backwards: anchor 9 and cursor 4 give the five characters from position 4.
    return text().mid(std::min(anchor_, cursor_), std::abs(cursor_ - anchor_));
}

void TokenLabel::copyParagraphSelection() const {
    const QString selected = selectedParagraphText();
    // With nothing selected the clipboard keeps what it holds.
    if (!selected.isEmpty())
        QApplication::clipboard()->setText(selected);
}

void TokenLabel::mousePressEvent(QMouseEvent* event) {
    if (!paragraph_) {
        QLabel::mousePressEvent(event);
        return;
    }
    if (!selectsParagraph() || event->button() != Qt::LeftButton) {
        // An ignored event passes on to the parent widget, so a paragraph that cannot be selected
        // does not swallow clicks meant for what lies behind it.
        event->ignore();
        return;
    }
    selectionOf_ = text();
    // Anchor and cursor start equal, so a plain click clears the earlier selection.
    anchor_ = cursor_ = paragraphPosition(event->position().toPoint());
    update();
}

void TokenLabel::mouseMoveEvent(QMouseEvent* event) {
    if (!paragraph_) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    // Move events report held buttons in buttons(), not button(). If the text changed during the
    // drag, the anchor no longer applies and the drag stops extending until the next press.
    if (!selectsParagraph() || !(event->buttons() & Qt::LeftButton) || selectionOf_ != text()) {
        event->ignore();
        return;
    }
    cursor_ = paragraphPosition(event->position().toPoint());
    update();
}

void TokenLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (!paragraph_) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    if (!selectsParagraph())
        event->ignore();
}

void TokenLabel::keyPressEvent(QKeyEvent* event) {
    if (!selectsParagraph()) {
        QLabel::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copyParagraphSelection();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectionOf_ = text();
        anchor_ = 0;
        cursor_ = int(text().size());
        update();
    } else {
        // Other keys go on to the parent, so its own key handling still works while the label has
        // focus.
        event->ignore();
    }
}

void TokenLabel::contextMenuEvent(QContextMenuEvent* event) {
    if (!selectsParagraph()) {
        QLabel::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    // The menu runs its own event loop, so the text can change while it is open. The action reads
    // the selection when chosen, and then copies nothing if the text has changed.
    QAction* copy = menu.addAction(QStringLiteral("Copy"), this, [this] { copyParagraphSelection(); });
    copy->setEnabled(!selectedParagraphText().isEmpty());
    menu.addAction(QStringLiteral("Select All"), this, [this] {
        selectionOf_ = text();
        anchor_ = 0;
        cursor_ = int(text().size());
        update();
    });
    menu.exec(event->globalPos());
}

QString TokenLabel::displayedText() const {
    if (paragraph_)
        return text();
    if (maximumLines_ > 0)
        return limitedLines(contentsRect().width()).join(QLatin1Char('\n'));
    if (elide_ == Qt::ElideNone) {
        return text();
    }
    return fontMetrics().elidedText(text(), elide_, contentsRect().width());
}

// Negative limits count as 0. A positive limit clears the paragraph flag, which would otherwise
// take precedence and hide the limit; 0 leaves a paragraph as it is.
void TokenLabel::setMaximumLines(int lines) {
    maximumLines_ = std::max(lines, 0);
    if (maximumLines_ > 0)
        paragraph_ = false;
    setWordWrap(true);
    updateGeometry();
    update();
}

// Needs a limit of at least 1, which the callers check. Height, painting and displayedText all use
// these lines.
QStringList TokenLabel::limitedLines(int width) const {
    QString flowing = text();
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowing, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        // With a limit of 3, two lines wrap normally and the third receives all remaining text;
        // with a limit of 1 that is the whole text. Its separators become spaces so that it stays
        // on one line.
        if (lines.size() == maximumLines_ - 1) {
            // The last line takes the rest, cut with an ellipsis where it no longer fits.
            QString rest = flowing.mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
            lines << fontMetrics().elidedText(rest, Qt::ElideRight, std::max(width, 1));
            break;
        }
        // A wrapped range can end in the space or separator it broke at; trimming keeps that from
        // shifting centred or right-aligned text.
        lines << flowing.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int TokenLabel::limitedHeight(int width) const {
    const QMargins margins = contentsMargins();
    const int lines =
        std::max<int>(static_cast<int>(limitedLines(width - margins.left() - margins.right()).size()), 1);
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

int TokenLabel::heightForWidth(int width) const {
    // A layout asks at the width it offers; the label takes a width within its own bounds.
    int taken = std::clamp(width, minimumWidth(), maximumWidth());
    if (paragraph_) {
        // A layout that aligns the paragraph lays it out no wider than its size hint.
        const QLayout* holder = parentWidget() ? parentWidget()->layout() : nullptr;
        const auto alignment = holder ? alignmentIn(*holder, *this) : std::nullopt;
        // Only a horizontal alignment narrows the label. Offered 900 with a hint of 420, the
        // height is reckoned at 420, where more lines may be needed. The paragraph's sizeHint does
        // not call back here, so there is no recursion.
        if (alignment && (*alignment & Qt::AlignHorizontal_Mask))
            taken = std::min(taken, sizeHint().width());
        const QMargins margins = contentsMargins();
        return paragraphHeight(taken - margins.left() - margins.right());
    }
    if (maximumLines_ > 0)
        return limitedHeight(taken);
    return QLabel::heightForWidth(taken);
}

bool TokenLabel::hasHeightForWidth() const {
    return paragraph_ || QLabel::hasHeightForWidth();
}

// For a paragraph with an average character width of 7 and no margins, the cap is 80 * 7 = 560: a
// text 301 wide asks for 301, one of 2000 for 560, or for 420 under that maximum width. The height
// is then measured at the width chosen.
QSize TokenLabel::sizeHint() const {
    if (paragraph_) {
        const QMargins margins = contentsMargins();
        const int measure = std::min(naturalWidth(), hintCharacters * fontMetrics().averageCharWidth());
        const int width =
            std::clamp(measure + margins.left() + margins.right(), minimumWidth(), maximumWidth());
        return {width, paragraphHeight(width - margins.left() - margins.right())};
    }
    QSize hint = QLabel::sizeHint();
    if (maximumLines_ > 0)
        hint.setHeight(limitedHeight(hint.width()));
    return hint;
}

QSize TokenLabel::minimumSizeHint() const {
    if (paragraph_) {
        const QMargins margins = contentsMargins();
        // A short text asks for no more than its own width.
        const int least = std::min(naturalWidth(), minimumCharacters * fontMetrics().averageCharWidth());
        return {least + margins.left() + margins.right(),
                fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
    }
    QSize hint = QLabel::minimumSizeHint();
    if (elide_ != Qt::ElideNone) {
        hint.setWidth(0);
    }
    if (maximumLines_ > 0)
        hint.setHeight(std::min(hint.height(), limitedHeight(hint.width())));
    return hint;
}

void TokenLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // applyColor sets the palette, which raises this event again; its test for an unchanged colour
    // ends the cycle.
    if (event->type() == QEvent::PaletteChange) {
        applyColor();
    }
}

void TokenLabel::paintEvent(QPaintEvent* event) {
    if (paragraph_) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect box = contentsRect();
        QTextLayout layout;
        layOutParagraph(layout, box.width());
        QList<QTextLayout::FormatRange> selections;
        // The same test as in selectedParagraphText, so what is highlighted is what would be
        // copied.
        if (selectionOf_ == text() && anchor_ != cursor_) {
            QTextLayout::FormatRange range;
            range.start = std::min(anchor_, cursor_);
            range.length = std::abs(cursor_ - anchor_);
            range.format.setBackground(palette().color(QPalette::Highlight));
            range.format.setForeground(palette().color(QPalette::HighlightedText));
            selections << range;
        }
        layout.draw(&painter, box.topLeft(), selections);
        return;
    }
    if (maximumLines_ > 0) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect box = contentsRect();
        const int step = fontMetrics().lineSpacing();
        const auto horizontal = alignment() & Qt::AlignHorizontal_Mask;
        int top = box.top();
        for (const QString& line : limitedLines(box.width())) {
            // No wrap flag is passed: the lines are already broken, and wrapping here could split
            // them differently from the measured height.
            painter.drawText(QRect(box.left(), top, box.width(), step), int(horizontal | Qt::AlignVCenter),
                             line);
            top += step;
        }
        return;
    }
    if (elide_ == Qt::ElideNone) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), int(alignment()), displayedText());
}

void TokenLabel::applyColor() {
    // Only the text colours are set here; the window colour keeps coming from the parent, so the
    // label still learns of a change of scheme.
    const QColor wanted = (paletteFor(*this).*role_).qcolor();
    if (palette().color(QPalette::WindowText) == wanted) {
        return;
    }
    QPalette own;
    own.setColor(QPalette::WindowText, wanted);
    own.setColor(QPalette::Text, wanted);
    setPalette(own);
}

SymbolView::SymbolView(const QString& symbol, double size, DesignTokens::ColorRole role, QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size), role_(role) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The size hint does not depend on the symbol, so a repaint is enough.
void SymbolView::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    update();
}

void SymbolView::setColorRole(DesignTokens::ColorRole role) {
    role_ = role;
    update();
}

QSize SymbolView::sizeHint() const {
    // Rounded up so that a fractional size is not cut: 16.5 gives a box of 17.
    const int side = static_cast<int>(std::ceil(size_));
    const QMargins margins = contentsMargins();
    return {side + margins.left() + margins.right(), side + margins.top() + margins.bottom()};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Kept in a named variable because the string view only points into its bytes, which must
    // outlive the call.
    const QByteArray name = symbol_.toUtf8();
    paintSymbol(painter, QRectF(contentsRect()), std::string_view(name.constData(), name.size()),
                (paletteFor(*this).*role_).qcolor());
}

}  // namespace vantrel::app
