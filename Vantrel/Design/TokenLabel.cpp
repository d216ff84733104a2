#include "Vantrel/Design/TokenLabel.hpp"

#include <cmath>

#include <QEvent>
#include <QPainter>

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
    if (elide_ == Qt::ElideNone) {
        return text();
    }
    return fontMetrics().elidedText(text(), elide_, contentsRect().width());
}

QSize TokenLabel::minimumSizeHint() const {
    QSize hint = QLabel::minimumSizeHint();
    if (elide_ != Qt::ElideNone) {
        hint.setWidth(0);
    }
    return hint;
}

void TokenLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyColor();
    }
}

void TokenLabel::paintEvent(QPaintEvent* event) {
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
