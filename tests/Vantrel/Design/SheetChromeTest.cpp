/*
 * Builds the pieces a sheet is made of, lays them out at a fixed size in the light or dark scheme,
 * and checks the result against DesignTokens. Most tests follow one path: construct the widget,
 * pass it to render, then read child geometry, palette colours and sampled pixels. Geometry and
 * colours are read only after render, so a new check belongs below that call. Expected positions
 * are written as sums of paddings, tile sizes and gaps, and translucent backgrounds are composited
 * over the canvas before comparing. The later tests change live widgets through their setters or
 * palette, and check accessible names and plain-text display.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "Vantrel/Design/ChipInput.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/SheetCard.hpp"
#include "Vantrel/Design/SheetFooter.hpp"
#include "Vantrel/Design/SheetHeader.hpp"
#include "Vantrel/Design/SheetNotice.hpp"
#include "Vantrel/Design/SheetSectionLabel.hpp"
#include "Vantrel/Design/SheetStat.hpp"
#include "Vantrel/Design/SheetStepRow.hpp"
#include "Vantrel/Design/StatePill.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "tests/Vantrel/Support.hpp"

namespace vantrel::app {
namespace {

using testing::composite;
using testing::near;
using testing::render;

// Reads the resolved palette colour rather than a pixel, because antialiased glyph edges blend
// with the background and would not match a token exactly.
QColor textColorOf(const QWidget& label) {
    return label.palette().color(QPalette::WindowText);
}

// One platform context and the complete line it must give, separators included.
struct ContextCase {
    // The braces below fill it in order: platform code, version, live flag, and an optional state
    // label that replaces the wording derived from the flag.
    SheetPlatformContext context;
    const char* expected;
};

class ContextLineTest : public ::testing::TestWithParam<ContextCase> {};

// The flag decides the last part only when there is no label: false gives "Next version" and true
// gives "Live", while "Ready for Sale" is shown as it stands. The platform code is turned into its
// display form, so "MAC_OS" reads "macOS".
TEST_P(ContextLineTest, JoinsNamePlatformVersionAndState) {
    // Called on the class, so the line can be checked without building or rendering a header.
    EXPECT_EQ(SheetHeader::contextLine("Pocket Ledger", GetParam().context).toStdString(),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Contexts, ContextLineTest,
    ::testing::Values(
        ContextCase{{"IOS", "2.4", false, std::nullopt},
                    "Pocket Ledger \u00B7 iOS \u00B7 v2.4 \u00B7 Next version"},
        ContextCase{{"MAC_OS", "1.0", true, std::nullopt},
                    "Pocket Ledger \u00B7 macOS \u00B7 v1.0 \u00B7 Live"},
        ContextCase{
            {"TV_OS", "3", true, QString("Ready for Sale")},
            "Pocket Ledger \u00B7 tvOS \u00B7 v3 \u00B7 Ready for Sale"},  // the label wins over the class
        ContextCase{{"VISION_OS", "1.1", false, QString("Ready for Review")},
                    "Pocket Ledger \u00B7 visionOS \u00B7 v1.1 \u00B7 Ready for Review"}));

// An absent context and a present but null string must behave alike: the context label is hidden
// and takes no room, which lets the title move to the middle.
TEST(SheetHeaderTest, WithoutContextShowsTheTitleAloneCentredOnTheTile) {
    for (const auto& context : {std::optional<QString>(), std::optional<QString>(QString())}) {
        SheetHeader header("info.circle", "Title", context);
        render(header, ColorScheme::light, QSize(400, 58));
        EXPECT_TRUE(header.contextLabel()->isHidden());
        // The 30-point tile sits in the middle of a 58-point header: (58 - 30) / 2 = 14 from the
        // top.
        EXPECT_EQ(header.iconTile()->geometry(), QRect(18, 14, 30, 30));
        const QRect title = header.titleLabel()->geometry();
        // One pixel of slack, since QRect::center works in whole numbers and the title's height
        // depends on the font.
        EXPECT_LE(std::abs(title.center().y() - header.iconTile()->geometry().center().y()), 1);
        // Left padding 18, tile 30 and gap 12 put the title at 60.
        EXPECT_EQ(title.left(), 18 + 30 + 12);
    }
}

TEST(SheetHeaderTest, HeightIsTheTilePlusPaddingAndAHairlineLinesTheBottom) {
    SheetHeader header("info.circle", "Title", QString("Pocket Ledger \u00B7 iOS \u00B7 v2.4 \u00B7 Next"));
    const QImage image = render(header, ColorScheme::dark, QSize(400, header.sizeHint().height()));
    const auto& dark = DesignTokens::dark();
    // Only a lower bound of 58: two lines of text may be higher than the tile, depending on the
    // font.
    EXPECT_GE(header.sizeHint().height(), 30 + 2 * 14);
    // The last row is the hairline and the row above it is canvas again, so the line is one pixel
    // thick here.
    EXPECT_TRUE(near(image.pixelColor(200, image.height() - 1), dark.border.qcolor()));
    EXPECT_TRUE(near(image.pixelColor(200, image.height() - 2), dark.canvas.qcolor()));
    // Tile: the chip colour in its corner area, away from the symbol.
    EXPECT_TRUE(near(image.pixelColor(18 + 4, 14 + 15), dark.chip.qcolor()));
    EXPECT_EQ(textColorOf(*header.titleLabel()), dark.text.qcolor());
    EXPECT_EQ(textColorOf(*header.contextLabel()), dark.textDim.qcolor());
    EXPECT_EQ(header.titleLabel()->font().weight(), QFont::Bold);
}

// A narrow header with trailing content forces the context to shrink. The start and the end must
// both survive, as they carry the app's name and its state, so the ellipsis has to fall in
// between.
TEST(SheetHeaderTest, LongContextKeepsOneLineAndLosesItsMiddle) {
    const QString context(
        "A Very Long Application Name \u00B7 iOS \u00B7 v12.4.1 \u00B7 Pending Developer Release");
    auto* trailing = new StatePill("Waiting", StateTone::waiting);
    SheetHeader header("info.circle", "Release", context, trailing);
    render(header, ColorScheme::light, QSize(320, 58));
    const QString shown = header.contextLabel()->displayedText();
    EXPECT_LT(shown.size(), context.size());
    EXPECT_TRUE(shown.startsWith("A Very")) << shown.toStdString();
    // Together with the check above, this rules out a cut at either end.
    EXPECT_TRUE(shown.endsWith("Release")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // Exactly one font height: the label is elided and never wrapped to a second line.
    EXPECT_EQ(header.contextLabel()->height(), header.contextLabel()->fontMetrics().height());
    // The trailing content keeps its size at the right padding.
    EXPECT_EQ(trailing->geometry().right(), 320 - 18 - 1);
    // QRect::right is left + width - 1, so the extra 1 turns the difference into the real gap,
    // here at least 8 + 24 = 32 pixels.
    EXPECT_GE(trailing->geometry().left() - header.contextLabel()->geometry().right() - 1, 8 + 2 * 12);
}

TEST(SheetFooterTest, BandIsChipAtSixtyPercentWithAHairlineOnTop) {
    auto* leading = new QLabel("left");
    auto* actions = new StatePill("Go", StateTone::live);
    SheetFooter footer(leading, actions);
    // Rendering at the hinted height makes row 0 the hairline and keeps the 24 points of vertical
    // padding checked below.
    const QImage image = render(footer, ColorScheme::light, QSize(400, footer.sizeHint().height()));
    const auto& light = DesignTokens::light();
    EXPECT_TRUE(near(image.pixelColor(200, 0), light.border.qcolor()));
    // Sampled at x = 200, between the leading label on the left and the actions on the right,
    // where only the band shows. The band is translucent, so the expected value is the chip colour
    // at 0.6 mixed over the canvas.
    EXPECT_TRUE(near(image.pixelColor(200, image.height() / 2),
                     testing::composite(light.chip.withOpacity(0.6).qcolor(), light.canvas.qcolor())));
    EXPECT_EQ(leading->geometry().left(), 18);
    EXPECT_EQ(actions->geometry().right(), 400 - 18 - 1);
    // The taller of the two sides sets the height, with 24 points added for the padding above and
    // below.
    EXPECT_EQ(footer.sizeHint().height(),
              std::max(leading->sizeHint().height(), actions->sizeHint().height()) + 24);
}

// Two kinds of content share the card: a pill that keeps its natural width and a notice that
// stretches. Both start at the same 12-point padding.
TEST(SheetCardTest, PadsItsContentAndSpansTheWidth) {
    SheetCard card;
    auto* pill = new StatePill("Live", StateTone::live);
    auto* notice = new SheetNotice(SheetNotice::Kind::info, "Spans the card");
    card.addContent(pill);
    card.addContent(notice);
    const QImage image = render(card, ColorScheme::dark, QSize(300, 120));
    const auto& dark = DesignTokens::dark();
    EXPECT_EQ(pill->geometry().topLeft(), QPoint(12, 12));
    EXPECT_EQ(pill->size(), pill->sizeHint());  // hugs the left edge at its natural width
    EXPECT_EQ(notice->geometry().left(), 12);
    // QRect::bottom is the last row inside the pill, so + 1 is the first row below it and + 10 is
    // the spacing between contents.
    EXPECT_EQ(notice->geometry().top(), pill->geometry().bottom() + 1 + 10);
    // The full width less 12 on each side: 276 of 300.
    EXPECT_EQ(notice->width(), 300 - 24);
    EXPECT_TRUE(near(image.pixelColor(150, 0), dark.border.qcolor(), 6));  // the stroke along the top
    // x = 6 lies inside the 12-point padding and y = 110 near the bottom, so no content covers the
    // panel there.
    EXPECT_TRUE(near(image.pixelColor(6, 110), dark.panel.qcolor()));
    EXPECT_TRUE(near(image.pixelColor(0, 0), dark.canvas.qcolor()));  // outside the rounded corner
}

// The label keeps the text as given and shows an upper-case copy. The sharp s proves that full
// Unicode case mapping is used, since it grows into two letters.
TEST(SheetSectionLabelTest, ShowsMixedCaseTextInUpperCaseAndFaintColour) {
    SheetSectionLabel label("Build Settings straße", QString("info.circle"));
    render(label, ColorScheme::light);
    EXPECT_EQ(label.label()->text().toStdString(), "BUILD SETTINGS STRASSE");
    // The getter returns the original, so reading the text and setting it again loses nothing.
    EXPECT_EQ(label.text().toStdString(), "Build Settings straße");
    EXPECT_EQ(textColorOf(*label.label()), DesignTokens::light().textFaint.qcolor());
    EXPECT_NEAR(label.label()->font().letterSpacing(), 0.6, 0.01);
    // The type matters as much as the number: with QFont::PercentageSpacing, 0.6 would mean 0.6
    // percent of the normal advance instead of 0.6 pixels.
    EXPECT_EQ(label.label()->font().letterSpacingType(), QFont::AbsoluteSpacing);
    ASSERT_NE(label.symbol(), nullptr);
    EXPECT_EQ(label.label()->geometry().left() - label.symbol()->geometry().right() - 1, 5);
    // Without a symbol the widget still exists, only hidden, so symbol() can be used without a
    // null check and one can be set later.
    EXPECT_TRUE(SheetSectionLabel("Plain").symbol()->isHidden());
}

// The colours are pointers to palette members, not colours, so a case names a role and the test
// looks it up in whichever palette it renders with.
struct NoticeCase {
    SheetNotice::Kind kind;
    const char* symbol;
    DesignTokens::ColorRole color;
    DesignTokens::ColorRole background;
};

class SheetNoticeKindTest : public ::testing::TestWithParam<NoticeCase> {};

// Checks the static lookups first and then a rendered notice, so the mapping and its use by the
// widget cannot drift apart.
TEST_P(SheetNoticeKindTest, UsesTheKindsSymbolAndColours) {
    const auto& c = GetParam();
    EXPECT_EQ(SheetNotice::defaultSymbol(c.kind).toStdString(), c.symbol);
    EXPECT_EQ(SheetNotice::symbolColorRole(c.kind), c.color);
    EXPECT_EQ(SheetNotice::backgroundRole(c.kind), c.background);
    SheetNotice notice(c.kind, "Text");
    const QImage image = render(notice, ColorScheme::light, QSize(200, 40));
    const auto& light = DesignTokens::light();
    // With 10 points of right padding the label ends at 189, so x = 190 is background only. The
    // soft colours are composited over the canvas before comparing.
    EXPECT_TRUE(near(image.pixelColor(190, 20),
                     testing::composite((light.*c.background).qcolor(), light.canvas.qcolor())));
    EXPECT_EQ(notice.symbol()->symbol().toStdString(), c.symbol);
}

// One case for each kind tested; a kind added later needs its own line here to have its symbol and
// colours checked.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SheetNoticeKindTest,
    ::testing::Values(NoticeCase{SheetNotice::Kind::info, "info.circle", &DesignTokens::Palette::info,
                                 &DesignTokens::Palette::infoSoft},
                      NoticeCase{SheetNotice::Kind::warning, "exclamationmark.triangle.fill",
                                 &DesignTokens::Palette::warning, &DesignTokens::Palette::warningSoft},
                      NoticeCase{SheetNotice::Kind::danger, "xmark.octagon.fill",
                                 &DesignTokens::Palette::danger, &DesignTokens::Palette::dangerSoft},
                      NoticeCase{SheetNotice::Kind::success, "checkmark.circle.fill",
                                 &DesignTokens::Palette::success, &DesignTokens::Palette::successSoft}));

// Wrapping makes the height depend on the width, so each notice is rendered at the height it
// reports for 300 points.
TEST(SheetNoticeTest, LongTextWrapsAndGrowsWhileTheSymbolStaysOnTop) {
    const QString longText = QString("Export compliance is not declared for this build yet. ").repeated(4);
    SheetNotice shortNotice(SheetNotice::Kind::warning, "One line.");
    SheetNotice longNotice(SheetNotice::Kind::warning, longText, QString("info.circle"));
    render(shortNotice, ColorScheme::light, QSize(300, shortNotice.heightForWidth(300)));
    render(longNotice, ColorScheme::light, QSize(300, longNotice.heightForWidth(300)));
    // Compared with the height of a one-line label, so the check holds for any font size.
    EXPECT_GT(longNotice.height(), 3 * shortNotice.label()->height());
    EXPECT_EQ(longNotice.symbol()->geometry().topLeft(), QPoint(10, 10));
    EXPECT_EQ(longNotice.symbol()->symbol().toStdString(), "info.circle");  // its own symbol, kind's colour
    EXPECT_EQ(longNotice.label()->geometry().top(), 10);
    // The symbol's right edge, + 1 for QRect's inclusive edge, + 8 for the gap.
    EXPECT_EQ(longNotice.label()->geometry().left(), longNotice.symbol()->geometry().right() + 1 + 8);
    EXPECT_EQ(longNotice.label()->geometry().right(), 300 - 10 - 1);
    EXPECT_TRUE(longNotice.label()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // The kind colours the symbol and the background only; the text keeps the primary text colour.
    EXPECT_EQ(textColorOf(*longNotice.label()), DesignTokens::light().text.qcolor());
}

// The value takes the colour of its tone, with neutral as the exception: it uses the primary text
// colour so that plain counts stay readable. The caption below is dim whatever the tone.
TEST(SheetStatTest, NeutralValueIsPrimaryTextUnlikeANeutralPill) {
    SheetStat neutral("Builds", "12", StateTone::neutral);
    SheetStat live("Valid", "11", StateTone::live);
    render(neutral, ColorScheme::dark);
    render(live, ColorScheme::dark);
    const auto& dark = DesignTokens::dark();
    EXPECT_EQ(textColorOf(*neutral.valueLabel()), dark.text.qcolor());
    EXPECT_EQ(textColorOf(*live.valueLabel()), dark.success.qcolor());
    EXPECT_EQ(textColorOf(*live.label()), dark.textDim.qcolor());
    EXPECT_EQ(live.label()->geometry().top() - live.valueLabel()->geometry().bottom() - 1, 1);
}

// The circle has a fixed size, so a two-digit number must not widen it; otherwise the texts of a
// list of steps would not line up.
TEST(SheetStepRowTest, OneAndTwoDigitStepsShareTheTwentyPointCircle) {
    SheetStepRow one(1, "First");
    SheetStepRow twelve(12,
                        "Twelfth step with a text long enough to wrap onto a second line in a narrow row");
    const QImage image = render(one, ColorScheme::light, QSize(240, 24));
    // The second row wraps, so it needs the height it reports for this width, while the first fits
    // into 24 points.
    render(twelve, ColorScheme::light, QSize(240, twelve.heightForWidth(240)));
    EXPECT_EQ(one.indexCircle()->geometry(), QRect(0, 0, 20, 20));
    EXPECT_EQ(twelve.indexCircle()->geometry(), QRect(0, 0, 20, 20));
    // The 20-point circle and a gap of 10.
    EXPECT_EQ(one.label()->geometry().left(), 30);
    // At least two lines, with two pixels of slack for rounding between the font height and the
    // laid-out lines.
    EXPECT_GT(twelve.label()->height(), 2 * one.label()->fontMetrics().height() - 2);
    const auto& light = DesignTokens::light();
    // (10, 2) is near the top of the circle, above the digit. Pixel (1, 1) is about 12 from the
    // centre at (10, 10), beyond the radius of 10, so the canvas shows there.
    EXPECT_TRUE(near(image.pixelColor(10, 2), light.chip.qcolor(), 6));
    EXPECT_TRUE(near(image.pixelColor(1, 1), light.canvas.qcolor(), 6));  // outside the circle
    EXPECT_EQ(textColorOf(*one.label()), light.textDim.qcolor());
}

// The scheme travels in the palette: setting it on the parent must reach the value label, which
// then has to resolve its token again instead of keeping the light colour.
TEST(SheetChromeTest, SwitchingTheSchemeRecoloursTheText) {
    SheetStat stat("Label", "Value", StateTone::review);
    render(stat, ColorScheme::light);
    EXPECT_EQ(textColorOf(*stat.valueLabel()), DesignTokens::light().info.qcolor());
    stat.setPalette(schemePalette(ColorScheme::dark));
    // Delivers queued events before the colours are read.
    QApplication::processEvents();
    EXPECT_EQ(textColorOf(*stat.valueLabel()), DesignTokens::dark().info.qcolor());
    EXPECT_EQ(colorScheme(*stat.valueLabel()), ColorScheme::dark);
}

// Runs each setter on widgets that are already laid out and shown, since a setter must update the
// text or colour and also the size hint, so that the layout makes room.
TEST(SheetSettersTest, ChangeAShownPieceInPlace) {
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    auto* header = new SheetHeader("info.circle", "Title", std::nullopt);
    auto* notice = new SheetNotice(SheetNotice::Kind::info, "Short.");
    auto* stat = new SheetStat("Builds", "1", StateTone::neutral);
    auto* step = new SheetStepRow(1, "One");
    auto* section = new SheetSectionLabel("Build");
    auto* pill = new StatePill("Live", StateTone::live);
    for (QWidget* piece : std::initializer_list<QWidget*>{header, notice, stat, step, section, pill}) {
        // Aligned left, a piece gets the width of its hint instead of the whole column, which is
        // what makes the pill's final width a real check.
        layout->addWidget(piece, 0, Qt::AlignLeft);
    }
    render(holder, ColorScheme::light, QSize(300, 500));
    holder.show();
    QApplication::processEvents();
    const auto& light = DesignTokens::light();

    const int headerHeight = header->sizeHint().height();
    header->setTitle("Submit for Review");
    header->setContext(QString("Pocket Ledger \u00B7 iOS \u00B7 v2.4 \u00B7 Next"));
    header->setSystemImage("paperplane.fill");
    EXPECT_EQ(header->titleLabel()->text(), "Submit for Review");
    EXPECT_FALSE(header->contextLabel()->isHidden());
    // The same as not lower than before: the header may keep its height when the tile is taller
    // than the two lines.
    EXPECT_GT(header->sizeHint().height(), headerHeight - 1);
    // A null string takes the context away again, as it does in the constructor.
    header->setContext(QString());
    EXPECT_TRUE(header->contextLabel()->isHidden());

    // Both measurements use the same width, so only the new text can make the second one larger.
    const int noticeHeight = notice->heightForWidth(276);
    notice->setText("A much longer text that cannot stay on one line in a notice this narrow, so it wraps.");
    notice->setKind(SheetNotice::Kind::danger);
    EXPECT_GT(notice->heightForWidth(276), noticeHeight);
    EXPECT_EQ(notice->symbol()->symbol(), SheetNotice::defaultSymbol(SheetNotice::Kind::danger));
    // From here on the notice has a symbol of its own, which outranks the default of its kind.
    notice->setSystemImage(QString("bolt.fill"));
    EXPECT_EQ(notice->symbol()->symbol(), "bolt.fill");
    notice->setKind(SheetNotice::Kind::success);
    EXPECT_EQ(notice->symbol()->symbol(), "bolt.fill");  // its own symbol stays, in the new kind's colour

    stat->setValue("1,204");
    stat->setTone(StateTone::rejected);
    stat->setLabel("Failed");
    EXPECT_EQ(textColorOf(*stat->valueLabel()), light.danger.qcolor());
    EXPECT_EQ(stat->label()->text(), "Failed");

    step->setIndex(12);
    step->setText("Twelfth");
    EXPECT_EQ(step->label()->text(), "Twelfth");

    section->setText("Steps to go");
    section->setSystemImage(QString("info.circle"));
    EXPECT_EQ(section->label()->text(), "STEPS TO GO");
    EXPECT_FALSE(section->symbol()->isHidden());

    const int pillWidth = pill->sizeHint().width();
    pill->setText("Pending Developer Release");
    pill->setTone(StateTone::waiting);
    EXPECT_GT(pill->sizeHint().width(), pillWidth);

    // Drawn again, each piece shows its new state.
    QApplication::processEvents();
    const QImage image = holder.grab().toImage();
    // Three points in from the left edge at half height: left of the symbol, which starts at 10,
    // and away from the rounded corners.
    const QPoint noticeCorner = notice->geometry().topLeft() + QPoint(3, notice->height() / 2);
    EXPECT_TRUE(
        near(image.pixelColor(noticeCorner), composite(light.successSoft.qcolor(), light.canvas.qcolor())))
        << image.pixelColor(noticeCorner).name().toStdString();
    // The layout has followed the new hint; a pill left at its old width would cut the longer
    // text.
    EXPECT_GE(pill->width(), pill->sizeHint().width());
}

// Names must follow later changes as well, so pill and dot are each read, changed and read again.
TEST(AccessibleNamesTest, PillsDotsAndSymbolButtonsAreNamed) {
    StatePill pill("In Review", StateTone::review);
    EXPECT_EQ(pill.accessibleName(), "In Review");
    pill.setText("Live");
    EXPECT_EQ(pill.accessibleName(), "Live");
    // A dot has no text, so its name comes from the tone.
    StateDot dot(StateTone::rejected);
    EXPECT_EQ(dot.accessibleName(), "Rejected");
    dot.setTone(StateTone::review);
    EXPECT_EQ(dot.accessibleName(), "In review");
    ChipInput chips({"alpha"}, "");
    // Found by its object name, which this test therefore relies on; the chip's own text goes into
    // the button's accessible name.
    auto* remove = chips.chips().at(0)->findChild<QAbstractButton*>("remove");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->accessibleName(), "Remove alpha");
    // Icon-only buttons of the toolkit too, once the style has polished them.
    QToolButton tool;
    tool.setIcon(symbolIcon("trash"));
    // Polished before the tooltip is set, so the name has to follow a tooltip that arrives
    // afterwards.
    tool.ensurePolished();
    tool.setToolTip("Delete the draft");
    EXPECT_EQ(tool.accessibleName(), "Delete the draft");
    QPushButton labelled("Delete");
    labelled.ensurePolished();
    labelled.setToolTip("Delete the draft");
    EXPECT_EQ(labelled.accessibleName(), "");  // its text names it
}

// An error body that is HTML must show as the text it is, not as markup.
TEST(TokenLabelTest, ShowsOutsideTextAsPlainText) {
    // QLabel's default Qt::AutoText would take a string like this for rich text and show only the
    // bold words.
    const QString html = QStringLiteral("<html><b>Bad Gateway</b></html>");
    TokenLabel label(html, QFont(), &DesignTokens::Palette::text);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    SheetNotice notice(SheetNotice::Kind::danger, html);
    EXPECT_EQ(notice.label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(notice.label()->text(), html);
}

}  // namespace
}  // namespace vantrel::app
