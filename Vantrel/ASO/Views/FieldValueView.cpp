/*
 * A read-only, selectable text view that takes the full height of its wrapped text and so needs no
 * scroll bars. Each resize measures the text at the new width and fixes the height to it; palette
 * changes bring the text colour up to date.
 */
#include "Vantrel/ASO/Views/FieldValueView.hpp"

#include <QEvent>
#include <QTextDocument>

#include <cmath>

#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app {

FieldValueView::FieldValueView(const QString& text, const QFont& font, QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Breaks inside a word if need be, since a long unbroken value could not be scrolled sideways.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setFont(font);
    document()->setDefaultFont(font);
    document()->setDocumentMargin(0);
    setPlainText(text);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    applyColor();
}

// Lays the shared document out at the trial width and then restores its previous one, so asking
// does not disturb the display. Rounded up: 50.4 becomes 51, and the last line is not clipped.
int FieldValueView::heightForWidth(int width) const {
    QTextDocument* doc = document();
    const qreal previous = doc->textWidth();
    doc->setTextWidth(width);
    const int height = static_cast<int>(std::ceil(doc->size().height()));
    doc->setTextWidth(previous);
    return height;
}

QSize FieldValueView::sizeHint() const {
    // At least 40, as a width near zero would wrap almost every character and give a huge height.
    const int width = std::max(40, this->width());
    return {width, heightForWidth(width)};
}

QSize FieldValueView::minimumSizeHint() const {
    return {40, heightForWidth(std::max(40, width()))};
}

void FieldValueView::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    const int height = heightForWidth(width());
    // Fixing the height causes another resize; that one finds the height already right and stops.
    if (height != this->height()) {
        setFixedHeight(height);
        updateGeometry();
    }
}

void FieldValueView::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColor();
}

// setPalette() leads back here through changeEvent(), so it is called only if a colour differs.
void FieldValueView::applyColor() {
    QPalette colors = palette();
    colors.setColor(QPalette::Text, paletteFor(*this).text.qcolor());
    colors.setColor(QPalette::Base, Qt::transparent);
    // Only the two roles set here are resolved; the rest, and so the scheme, stay inherited.
    if (colors != palette())
        setPalette(colors);
}

}  // namespace vantrel::app
