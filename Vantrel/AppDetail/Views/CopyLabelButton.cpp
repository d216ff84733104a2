/*
 * Draws its text by hand above a dotted line and copies that text when clicked. The size hint and
 * the painting share the same font metrics, so a change to the spacing has to be made in both.
 */
#include "Vantrel/AppDetail/Views/CopyLabelButton.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"

namespace vantrel::app {

namespace {

constexpr double fontPoints = 11.5;
constexpr int underlineGap = 2;  // between the text and its dotted line
constexpr int dash = 2;

}  // namespace

CopyLabelButton::CopyLabelButton(const QString& text, const QString& toolTip, QWidget* parent)
    : QAbstractButton(parent) {
    setText(text);
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setFont(designFont(fontPoints, QFont::Normal, FontDesign::monospaced));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(this->text());
    });
}

QSize CopyLabelButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // Text height, the gap and one row for the line: a 14-high font gives 17, with text in rows 0
    // to 13, two empty rows and the dashes in row 16.
    return {metrics.horizontalAdvance(text()), metrics.height() + underlineGap + 1};
}

void CopyLabelButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto& colors = paletteFor(*this);
    const QFontMetrics metrics(font());
    painter.setFont(font());
    painter.setPen(colors.textFaint.qcolor());
    painter.drawText(QRect(0, 0, width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    const int y = height() - 1;
    // The underline follows the text's width, not the widget's, in case a layout makes the button
    // wider.
    const int width = sizeHint().width();
    // Dash and space are equally long, so the step is 4. The last dash is cut at the text's end:
    // for width 9 they start at 0, 4 and 8, the last one 1 wide.
    for (int x = 0; x < width; x += 2 * dash)
        painter.fillRect(QRect(x, y, std::min(dash, width - x), 1), colors.borderStrong.qcolor());
}

}  // namespace vantrel::app
