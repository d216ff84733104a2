#include "Vantrel/Design/TokenLabel.hpp"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

TokenLabel::TokenLabel(const QString& text, const QFont& font, DesignTokens::ColorRole role, QWidget* parent)
    : QLabel(parent), role_(role) {
    // Labels often show outside text (replies, file contents, errors): never read it as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    applyColor();
}

void TokenLabel::setColorRole(DesignTokens::ColorRole role) {
    role_ = role;
    applyColor();
}

void TokenLabel::setElideMode(Qt::TextElideMode mode) {
    elide_ = mode;
    if (mode != Qt::ElideNone) {
        setWordWrap(false);
        setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    }
    updateGeometry();
    update();
}

QString TokenLabel::displayedText() const {
    if (maximumLines_ > 0)
        return limitedLines(contentsRect().width()).join(QLatin1Char('\n'));
    if (elide_ == Qt::ElideNone) {
        return text();
    }
    return fontMetrics().elidedText(text(), elide_, contentsRect().width());
}

void TokenLabel::setMaximumLines(int lines) {
    maximumLines_ = std::max(lines, 0);
    setWordWrap(true);
    updateGeometry();
    update();
}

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
        if (lines.size() == maximumLines_ - 1) {
            // The last line takes the rest, cut with an ellipsis where it no longer fits.
            QString rest = flowing.mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
            lines << fontMetrics().elidedText(rest, Qt::ElideRight, std::max(width, 1));
            break;
        }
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
    const int taken = std::clamp(width, minimumWidth(), maximumWidth());
    if (maximumLines_ > 0)
        return limitedHeight(taken);
    return QLabel::heightForWidth(taken);
}

QSize TokenLabel::sizeHint() const {
    QSize hint = QLabel::sizeHint();
    if (maximumLines_ > 0)
        hint.setHeight(limitedHeight(hint.width()));
    return hint;
}

QSize TokenLabel::minimumSizeHint() const {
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
    if (event->type() == QEvent::PaletteChange) {
        applyColor();
    }
}

void TokenLabel::paintEvent(QPaintEvent* event) {
    if (maximumLines_ > 0) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect box = contentsRect();
        const int step = fontMetrics().lineSpacing();
        const auto horizontal = alignment() & Qt::AlignHorizontal_Mask;
        int top = box.top();
        for (const QString& line : limitedLines(box.width())) {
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

void SymbolView::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    update();
}

void SymbolView::setColorRole(DesignTokens::ColorRole role) {
    role_ = role;
    update();
}

QSize SymbolView::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_));
    const QMargins margins = contentsMargins();
    return {side + margins.left() + margins.right(), side + margins.top() + margins.bottom()};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QByteArray name = symbol_.toUtf8();
    paintSymbol(painter, QRectF(contentsRect()), std::string_view(name.constData(), name.size()),
                (paletteFor(*this).*role_).qcolor());
}

}  // namespace vantrel::app
