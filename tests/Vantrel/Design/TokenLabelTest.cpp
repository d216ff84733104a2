// Labels that hold sentences: as high as their text needs at their own width, and within a line limit
// cut at the end of their last line.
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {
namespace {

// Long enough to need at least three lines at 300 points and to overflow two lines at 260, yet
// short enough for twelve; the tests below depend on this range.
const QString sentence = QStringLiteral(
    "App Store Connect is connected. Next: pick the apps you want in the sidebar — Vantrel lists everything "
    "your key can see, and pulls their metadata as you open them.");

// Runs the event loop several times, because handling one layout request can post another: a new
// width changes a label's height, which makes its parent lay out again.
void settle() {
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
}

// The page is 900 wide but the label only 300. A height worked out for the width on offer would
// cut the text after its first lines.
TEST(TokenLabelTest, AWrappedLabelNarrowerThanItsLayoutIsAsHighAsItsOwnWidthNeeds) {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* label = new TokenLabel(sentence, designFont(calloutPoints), &DesignTokens::Palette::textDim, &page);
    label->setWordWrap(true);
    label->setFixedWidth(300);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    page.resize(900, 600);
    page.show();
    settle();
    const int line = label->fontMetrics().lineSpacing();
    EXPECT_GE(label->height(), 3 * line) << "cut to " << label->height() / line << " lines";
    // The fixed width caps the question: asked about 900, the label answers for the 300 it will
    // really get.
    EXPECT_EQ(label->heightForWidth(900), label->heightForWidth(300));
}

// A text, its line limit, and whether the limit forces some of the text out.
struct LimitCase {
    QString text;
    int limit;
    bool cut;
};

class TokenLabelLimitTest : public ::testing::TestWithParam<LimitCase> {};

// The limit is a maximum, not a height: "Not found." with a limit of 3 takes one line and gets no
// ellipsis.
TEST_P(TokenLabelLimitTest, TakesAtMostItsLinesAndEndsACutOneWithAnEllipsis) {
    const auto& c = GetParam();
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* label = new TokenLabel(c.text, designFont(calloutPoints), &DesignTokens::Palette::text, &page);
    label->setMaximumLines(c.limit);
    label->setFixedWidth(260);
    layout->addWidget(label, 0, Qt::AlignTop);
    page.resize(400, 400);
    page.show();
    settle();
    // The displayed text has a line break between its lines, so splitting it gives the lines as
    // laid out.
    const QStringList shown = label->displayedText().split(QLatin1Char('\n'));
    EXPECT_LE(shown.size(), c.limit);
    EXPECT_EQ(shown.last().endsWith(QChar(0x2026)), c.cut);
    // No spare room above or below: the height is the number of lines shown times the line
    // spacing.
    EXPECT_EQ(label->height(), static_cast<int>(shown.size()) * label->fontMetrics().lineSpacing());
    if (c.cut) {
        // A cut text must have used all its lines first; an ellipsis on an earlier line would
        // waste room.
        EXPECT_EQ(shown.size(), c.limit);
    } else {
        // Every word shows; the text's own line breaks that do not fit become spaces on the last line.
        EXPECT_EQ(shown.join(QLatin1Char(' ')).simplified(),
                  QString(c.text).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified());
    }
}

// The three-line text is the edge case. With a limit of 2 it shows "First line" and "second
// third", so nothing is lost and it does not count as cut; with a limit of 3 each line keeps its
// own row.
INSTANTIATE_TEST_SUITE_P(Texts, TokenLabelLimitTest,
                         ::testing::Values(LimitCase{sentence, 2, true}, LimitCase{sentence, 12, false},
                                           LimitCase{QStringLiteral("Not found."), 3, false},
                                           LimitCase{QStringLiteral("First line\nsecond\nthird"), 2, false},
                                           LimitCase{QStringLiteral("First line\nsecond\nthird"), 3, false}));

// A text from outside with one word far longer than any line: it wraps inside the word, takes the
// height its width needs, and the page never scrolls sideways.
TEST(TokenLabelTest, AParagraphWrapsAWordLongerThanItsLineAndNeverWidensItsPage) {
    const QString text =
        QStringLiteral("Before ") + QString(10000, QLatin1Char('w')) + QStringLiteral(" after");
    QScrollArea scroll;
    // The page takes the width of the viewport unless its minimum width is larger, so a label with
    // a wide minimum would bring up the horizontal scroll bar.
    scroll.setWidgetResizable(true);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = TokenLabel::paragraph(text, designFont(calloutPoints), &DesignTokens::Palette::text, page);
    layout->addWidget(label);
    // Centred by its layout, a paragraph is laid out at its size hint's width: it is as high as that
    // narrower width needs, not as the width the layout offered.
    const QString twice = sentence + QLatin1Char(' ') + sentence;
    auto* centred =
        TokenLabel::paragraph(twice, designFont(calloutPoints), &DesignTokens::Palette::text, page);
    centred->setAlignment(Qt::AlignHCenter);
    layout->addWidget(centred, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    scroll.setWidget(page);
    scroll.resize(1000, 300);
    scroll.show();
    settle();

    EXPECT_FALSE(scroll.horizontalScrollBar()->isVisible());
    EXPECT_LE(label->geometry().right(), scroll.viewport()->width());
    // The minimum must not follow the longest word: 10000 letters would otherwise force the page
    // to their full width.
    EXPECT_LT(label->minimumSizeHint().width(), 200);
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    // More than 50 lines shows that the word really wrapped inside itself and was not clipped on
    // one line.
    EXPECT_GT(label->height(), 50 * label->fontMetrics().lineSpacing());
    // Clearly narrower than the page, so the height check below is made at a width the layout did
    // not offer.
    EXPECT_LT(centred->width(), page->width() - 100);
    EXPECT_NEAR(centred->geometry().center().x(), page->width() / 2, 1);
    // The same text and font outside any layout, as a reference for the height at that width. It
    // has no parent, so the unique_ptr owns it.
    const std::unique_ptr<TokenLabel> loose(
        TokenLabel::paragraph(twice, designFont(calloutPoints), &DesignTokens::Palette::text));
    EXPECT_GE(centred->height(), loose->heightForWidth(centred->width()));
}

// A paragraph keeps what it measured for a width, and measures again once its text or font changed.
TEST(TokenLabelTest, AParagraphMeasuresAnewAfterItsTextOrFontChanged) {
    const std::unique_ptr<TokenLabel> label(
        TokenLabel::paragraph(sentence, designFont(calloutPoints), &DesignTokens::Palette::text));
    // These two values are the baseline: every later check compares with them or with the longer
    // text.
    const int short_ = label->heightForWidth(300);
    const int hint = label->sizeHint().width();
    // Asking again must give the same answer, whether it is measured or remembered.
    EXPECT_EQ(label->heightForWidth(300), short_);

    // Three copies at an unchanged width: a height kept from the old text would fail here.
    label->setText(sentence + QLatin1Char(' ') + sentence + QLatin1Char(' ') + sentence);
    const int longer = label->heightForWidth(300);
    EXPECT_GT(longer, short_);
    EXPECT_GE(label->sizeHint().width(), hint);

    // The text stays the same and only the font grows, so this covers the second reason to measure
    // again.
    label->setFont(designFont(calloutPoints * 2));
    EXPECT_GT(label->heightForWidth(300), longer);
    label->setText(QStringLiteral("One"));
    // The width hint has to shrink as well, even though the font is now twice as large.
    EXPECT_LT(label->sizeHint().width(), hint);
}

TEST(TokenLabelTest, ASelectableParagraphSelectsByMouseAndCopiesWithTheKeyboard) {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* label = TokenLabel::paragraph(QStringLiteral("Couldn't reach App Store Connect."),
                                        designFont(calloutPoints), &DesignTokens::Palette::text, &page);
    // Both flags are needed: the mouse flag for dragging and the keyboard flag for the shortcuts
    // below.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(label);
    page.resize(400, 100);
    page.show();
    settle();
    const int middle = label->height() / 2;
    // Drags from just inside the left edge to the width of "Couldn't" in the label's own font, so
    // the end falls on the boundary after that word whatever the font is.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(1, middle));
    QTest::mouseMove(label,
                     QPoint(label->fontMetrics().horizontalAdvance(QStringLiteral("Couldn't")), middle));
    QTest::mouseRelease(label, Qt::LeftButton, {},
                        QPoint(label->fontMetrics().horizontalAdvance(QStringLiteral("Couldn't")), middle));
    EXPECT_EQ(label->selectedParagraphText(), QStringLiteral("Couldn't"));
    // Key events go to the focused widget in real use, so the label takes the focus first. Select
    // all then replaces the mouse selection, and the copy holds the whole text.
    label->setFocus();
    QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), label->text());
}

}  // namespace
}  // namespace vantrel::app
