// Labels that hold sentences: as high as their text needs at their own width, and within a line limit
// cut at the end of their last line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {
namespace {

const QString sentence = QStringLiteral(
    "App Store Connect is connected. Next: pick the apps you want in the sidebar — Vantrel lists everything "
    "your key can see, and pulls their metadata as you open them.");

void settle() {
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
}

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
    EXPECT_EQ(label->heightForWidth(900), label->heightForWidth(300));
}

struct LimitCase {
    QString text;
    int limit;
    bool cut;
};

class TokenLabelLimitTest : public ::testing::TestWithParam<LimitCase> {};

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
    const QStringList shown = label->displayedText().split(QLatin1Char('\n'));
    EXPECT_LE(shown.size(), c.limit);
    EXPECT_EQ(shown.last().endsWith(QChar(0x2026)), c.cut);
    EXPECT_EQ(label->height(), static_cast<int>(shown.size()) * label->fontMetrics().lineSpacing());
    if (c.cut) {
        EXPECT_EQ(shown.size(), c.limit);
    } else {
        // Every word shows; the text's own line breaks that do not fit become spaces on the last line.
        EXPECT_EQ(shown.join(QLatin1Char(' ')).simplified(),
                  QString(c.text).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified());
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TokenLabelLimitTest,
                         ::testing::Values(LimitCase{sentence, 2, true}, LimitCase{sentence, 12, false},
                                           LimitCase{QStringLiteral("Not found."), 3, false},
                                           LimitCase{QStringLiteral("First line\nsecond\nthird"), 2, false},
                                           LimitCase{QStringLiteral("First line\nsecond\nthird"), 3, false}));

}  // namespace
}  // namespace vantrel::app
