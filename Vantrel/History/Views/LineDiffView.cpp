/*
 * Compares two texts: a row of character counts above two read-only boxes, the old text on the
 * left and the pushed one on the right. The constructor computes diff_ once and builds the
 * widgets, then fillColumns writes the marked lines into both boxes. A palette change runs
 * fillColumns again from the stored texts and diff, because the colours are written into the boxes
 * and do not update by themselves.
 */
#include "Vantrel/History/Views/LineDiffView.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "Core/Foundation/Text.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

using DesignTokens::Palette;

// Both boxes have this height whatever their text, and longer text scrolls inside. It also keeps
// the text's length out of the size hints HistorySessionDetail adds up.
constexpr int boxHeight = 220;

TokenLabel* chip(const QString& text, QWidget* parent) {
    return new TokenLabel(text, designFont(11, QFont::Normal, FontDesign::monospaced), &Palette::textDim,
                          parent);
}

}  // namespace

LineDiffView::LineDiffView(const std::string& previous, const std::string& current, QWidget* parent)
    : QWidget(parent), previous_(previous), current_(current), diff_(LineDiff::compute(previous, current)) {
    const std::size_t previousCount = text::graphemeCount(previous_);
    const std::size_t currentCount = text::graphemeCount(current_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* counts = new QHBoxLayout;
    counts->setSpacing(14);
    counts->addWidget(chip(QString::fromStdString(LineDiff::countText(previousCount)), this));
    counts->addWidget(new SymbolView(QStringLiteral("arrow.right"), 11, &Palette::textFaint, this));
    counts->addWidget(chip(QString::fromStdString(LineDiff::countText(currentCount)), this));
    const QString change = QString::fromStdString(LineDiff::changeText(previousCount, currentCount));
    auto* changeRow = new QHBoxLayout;
    changeRow->setSpacing(4);
    // From 12 to 9 this is true and gives a down arrow in the danger colour; from 9 to 12 it is an
    // up arrow in the success colour. An empty change text hides arrow and chip.
    const bool decrease = currentCount < previousCount;
    auto* arrow = new SymbolView(decrease ? QStringLiteral("arrow.down") : QStringLiteral("arrow.up"), 10,
                                 decrease ? &Palette::danger : &Palette::success, this);
    change_ = chip(change, this);
    changeRow->addWidget(arrow);
    changeRow->addWidget(change_);
    arrow->setVisible(!change.isEmpty());
    change_->setVisible(!change.isEmpty());
    counts->addLayout(changeRow);
    counts->addStretch(1);
    layout->addLayout(counts);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    columns->addWidget(column(QStringLiteral("Was on ASC"), previousBox_), 1, Qt::AlignTop);
    columns->addWidget(column(QStringLiteral("Pushed"), currentBox_), 1, Qt::AlignTop);
    layout->addLayout(columns);
    fillColumns();
}

// box refers to the member pointer itself, so these calls set previousBox_ and currentBox_; both
// must have run before fillColumns dereferences them.
QWidget* LineDiffView::column(const QString& title, QPlainTextEdit*& box) {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QFont titleFont = designFont(11, QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    layout->addWidget(new TokenLabel(title, titleFont, &Palette::textDim, column));
    box = new QPlainTextEdit(column);
    box->setReadOnly(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setFixedHeight(boxHeight);
    box->setFont(designFont(calloutPoints));
    box->setFrameShape(QFrame::NoFrame);
    box->document()->setDocumentMargin(12);
    layout->addWidget(box);
    return column;
}

void LineDiffView::fillColumns() {
    fill(*previousBox_, false);
    fill(*currentBox_, true);
}

void LineDiffView::fill(QPlainTextEdit& box, bool isCurrent) {
    const Palette& palette = paletteFor(*this);
    // HexArgb keeps the alpha; plain name() would drop it and make the border opaque.
    box.setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(palette.chip.qcolor().name(QColor::HexArgb),
                 palette.border.withOpacity(0.4).qcolor().name(QColor::HexArgb)));
    box.clear();
    QTextCursor cursor(box.document());
    const std::string& own = isCurrent ? current_ : previous_;
    // An empty text gets a placeholder instead of lines. With an empty previous text and "Hi" as
    // the current one, the left box says "(empty)"; with neither text, both say "(both empty)".
    if (own.empty()) {
        QTextCharFormat placeholder;
        placeholder.setFontItalic(true);
        placeholder.setForeground(palette.textFaint.qcolor());
        cursor.insertText(previous_.empty() && current_.empty() ? QStringLiteral("(both empty)")
                                                                : QStringLiteral("(empty)"),
                          placeholder);
        return;
    }
    const auto& lines = isCurrent ? diff_.newLines : diff_.oldLines;
    // marks[i] belongs to lines[i], so marks must be at least as long as lines.
    const auto& marks = isCurrent ? diff_.inserted : diff_.removed;
    const TokenColor mark = isCurrent ? palette.success : palette.danger;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QTextBlockFormat block;
        block.setTopMargin(1);
        block.setBottomMargin(1);
        QTextCharFormat characters;
        if (marks[i]) {
            block.setBackground(mark.withOpacity(0.18).qcolor());
            characters.setForeground(mark.withOpacity(0.95).qcolor());
        } else {
            characters.setForeground(palette.text.qcolor());
        }
        // A cleared document still has one empty block, which takes the first line; inserting one
        // for it too would leave a blank row on top.
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        // Shown verbatim, but a carriage return would start a block of its own in the text box; an
        // empty line keeps one row.
        QString line = QString::fromStdString(lines[i]);
        line.remove(QLatin1Char('\r'));
        cursor.insertText(line.isEmpty() ? QStringLiteral(" ") : line, characters);
    }
    // The inserts push the box's own cursor along, so it goes back to show long text from its
    // first line.
    box.moveCursor(QTextCursor::Start);
}

void LineDiffView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A refill rewrites the whole text, so a selection or scroll position in a box is lost.
    if (event->type() == QEvent::PaletteChange && previousBox_)
        fillColumns();
}

}  // namespace vantrel::app
