/*
 * Small widgets and helpers from which sheets are put together: a pill badge, a tinted rounded
 * box, a button row, a centred placeholder and a plain text editor that can grow with its text.
 * The custom-painted widgets and the editor keep a palette role instead of a colour. The badge and
 * box resolve it at each paint, while the editor writes it into its own palette and repeats that
 * when the palette or style changes. The editor's height follows its text only once setLineRange
 * has given it a positive maximum.
 */
#include "Vantrel/Metadata/Views/SheetParts.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QVBoxLayout>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

using DesignTokens::Palette;

// One role colours the icon, the text and, at 15% opacity, the background. The fixed size policy
// holds the badge to its layout's size hint, so a wide row does not stretch it.
ToneBadge::ToneBadge(const QString& systemImage, const QString& label, DesignTokens::ColorRole role,
                     QWidget* parent)
    : QWidget(parent), role_(role) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);
    row->addWidget(new SymbolView(systemImage, 10, role, this), 0, Qt::AlignVCenter);
    label_ = new TokenLabel(label, designFont(10.5, QFont::Bold), role, this);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToneBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the box height rounds the ends into semicircles: a badge 18 px high has a 17 px box and
    // a radius of 8.5.
    const double radius = box.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush((paletteFor(*this).*role_).withOpacity(0.15).qcolor());
    painter.drawRoundedRect(box, radius, radius);
}

// The layout starts empty, with the same padding on all four sides; the contents are added to it
// afterwards.
TintedBox::TintedBox(DesignTokens::ColorRole fill, double opacity, int padding, QWidget* parent)
    : QWidget(parent), fill_(fill), opacity_(opacity), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(padding, padding, padding, padding);
}

void TintedBox::setFill(DesignTokens::ColorRole fill, double opacity) {
    fill_ = fill;
    opacity_ = opacity;
    update();
}

void TintedBox::setOutline(std::optional<DesignTokens::ColorRole> outline) {
    outline_ = outline;
    update();
}

void TintedBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = paletteFor(*this);
    QPainterPath path;
    // Insetting by half a pixel keeps the 1 px outline inside the widget: at a width of 40 the
    // path runs from 0.5 to 39.5 and the line covers 0 to 40.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, (palette.*fill_).withOpacity(opacity_).qcolor());
    if (outline_) {
        // The expression unwraps the optional and then applies the member pointer to the palette.
        // The painter has no brush set, so drawPath adds only the line and does not cover the
        // fill.
        painter.setPen(QPen((palette.**outline_).qcolor(), 1));
        painter.drawPath(path);
    }
}

// Adding the buttons to the layout makes the row their parent, so they are deleted with it. They
// appear in the order given.
QWidget* buttonRow(std::initializer_list<QWidget*> buttons, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* button : buttons)
        layout->addWidget(button);
    return row;
}

QWidget* makeUnavailablePlaceholder(const QString& systemImage, const QString& title,
                                    const std::optional<QString>& description, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setSpacing(8);
    // This stretch and its twin at the end share the free height equally, which centres the column
    // vertically with or without a description.
    column->addStretch(1);
    column->addWidget(new SymbolView(systemImage, 34, &Palette::textFaint, holder), 0, Qt::AlignHCenter);
    auto* heading = new TokenLabel(title, designFont(17, QFont::DemiBold), &Palette::text, holder);
    heading->setAlignment(Qt::AlignHCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);
    if (description) {
        auto* text = new TokenLabel(*description, designFont(calloutPoints), &Palette::textDim, holder);
        text->setAlignment(Qt::AlignHCenter);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    column->addStretch(1);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return holder;
}

// Reads the raw text because toPlainText would turn non-breaking spaces into ordinary ones. The
// raw form marks paragraph and line breaks with Unicode separators, so each is replaced by one
// newline; the length stays the same.
QString editedText(const QPlainTextEdit& edit) {
    QString text = edit.document()->toRawText();
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    return text;
}

TokenTextEdit::TokenTextEdit(DesignTokens::ColorRole role, QWidget* parent)
    : QPlainTextEdit(parent), role_(role) {
    applyColor();
    connect(this, &QPlainTextEdit::textChanged, this, &TokenTextEdit::fitHeight);
}

void TokenTextEdit::setColorRole(DesignTokens::ColorRole role) {
    role_ = role;
    applyColor();
}

// `minimum` must not exceed `maximum`, as std::clamp requires. A maximum of 0 or less turns the
// fitting off but leaves the last fixed height in place.
void TokenTextEdit::setLineRange(int minimum, int maximum) {
    minimumLines_ = minimum;
    maximumLines_ = maximum;
    fitHeight();
}

void TokenTextEdit::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColor();
    // A new font changes the line spacing that the height is computed from.
    if (event->type() == QEvent::FontChange)
        fitHeight();
}

void TokenTextEdit::applyColor() {
    const QColor wanted = (paletteFor(*this).*role_).qcolor();
    QPalette colours = palette();
    // setPalette raises another PaletteChange, which leads back here through changeEvent. Stopping
    // when the colour already matches ends that loop.
    if (colours.color(QPalette::Text) == wanted)
        return;
    colours.setColor(QPalette::Text, wanted);
    setPalette(colours);
}

// Counts the lines as wrapped on screen, not the paragraphs. It runs on each text change, so
// typing grows or shrinks the editor within the line range; beyond the maximum the height stays
// put.
void TokenTextEdit::fitHeight() {
    if (maximumLines_ <= 0)
        return;
    const int lineHeight = fontMetrics().lineSpacing();
    int lines = 0;
    // A block not laid out yet reports 0 lines but counts as one. Blocks with 1, 0 and 4 lines
    // give 1 + 1 + 4 = 6, which a range of 2 to 5 cuts to 5.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, minimumLines_, maximumLines_);
    // Adds what surrounds the text above and below. With a frame width of 1, a document margin of
    // 4 and no contents margins this is 2 + 8 = 10, so 5 lines of 16 px make 90 px.
    const int frame = 2 * frameWidth() + int(document()->documentMargin() * 2) + contentsMargins().top() +
                      contentsMargins().bottom();
    setFixedHeight(lines * lineHeight + frame);
}

}  // namespace vantrel::app
