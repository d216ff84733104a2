// The Metadata tab's widgets offscreen: the status banner, the grid over its model (width, clicks,
// Enter, tooltips, scroll kept across pulls) and the matrix's three faces.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHelpEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/SymbolButton.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Metadata/MetadataMatrixModel.hpp"
#include "Vantrel/Metadata/Views/MatrixCellDelegate.hpp"
#include "Vantrel/Metadata/Views/MatrixEmptyState.hpp"
#include "Vantrel/Metadata/Views/MatrixLoadingPlaceholder.hpp"
#include "Vantrel/Metadata/Views/MetadataMatrix.hpp"
#include "Vantrel/Metadata/Views/MetadataMatrixView.hpp"
#include "Vantrel/Metadata/Views/MetadataStatusBanner.hpp"

namespace vantrel::app {
namespace {

using Status = MetadataSnapshot::CellStatus;

// Drives the tab's widgets with simulated clicks, keys and events, and checks the geometry, texts
// and signals that come back. The grid tests put snapshots from filled into the fixture's model,
// where each locale has a cell for every field type, then read the view that shares that model.
// Events are processed between a change and a measurement where the layout has to settle first.
// The banner, faces and empty-state tests build their own widgets, and the last two tests call
// static layout helpers without showing a widget.
MetadataSnapshot filled(const std::vector<std::string>& locales) {
    std::map<std::string, std::map<FieldType, MetadataSnapshot::Cell>> cells;
    for (const auto& locale : locales) {
        // The count of 12 is fixed and does not follow the text, while the limit is the field's
        // own. The text carries the locale, so a test can tell which column it came from.
        for (FieldType field : kAllFieldTypes)
            cells[locale][field] = {Status::ok, 12, maxLength(field), "Text of " + locale, {}};
    }
    return MetadataSnapshot(locales, std::move(cells));
}

// A banner without content must be hidden, not merely empty, so that the widget under it starts at
// the very top.
TEST(MetadataStatusBannerTest, IdleTakesNoHeight) {
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    // The spacing gives the check below its force: a visible banner of zero height would still
    // push the next widget down to 12, while a hidden one costs no spacing either.
    layout->setSpacing(12);
    auto* banner = new MetadataStatusBanner(&column);
    auto* below = new QWidget(&column);
    below->setMinimumHeight(50);
    layout->addWidget(banner);
    layout->addWidget(below, 1);
    column.resize(600, 300);
    column.show();
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(below->y(), 0);
    StatusBannerContent busy;
    // Zero is a real fraction and shows a bar standing at 0, unlike a content that sets no
    // fraction at all. The total of zero in the text must come out as "0/0".
    busy.fraction = 0;
    busy.text = StatusBannerContent::progressText(0, 0, QStringLiteral("Translating"));
    busy.elideMiddle = true;
    banner->setContent(busy);
    // The layout hears of the newly shown banner through a posted event, so the lower widget moves
    // only once events are processed.
    QApplication::processEvents();
    EXPECT_GT(below->y(), 0);
    EXPECT_EQ(banner->progressBar()->value(), 0);
    EXPECT_EQ(banner->progressLabel()->text(), "0/0 · Translating");
}

TEST(MetadataStatusBannerTest, ALongProgressTextElidesInItsMiddle) {
    MetadataStatusBanner banner;
    StatusBannerContent busy;
    busy.leading = StatusBannerContent::Leading::symbol;
    busy.symbol = QStringLiteral("arrow.up.to.line");
    busy.fraction = 1;
    // Two hundred letters cannot fit in 500 pixels. The counter at the front and END at the back
    // are the parts that must survive the cut in the middle.
    busy.text =
        StatusBannerContent::progressText(5, 5, QString(200, QLatin1Char('x')) + QStringLiteral("END"));
    busy.elideMiddle = true;
    banner.setContent(busy);
    banner.resize(500, 40);
    banner.show();
    QApplication::processEvents();
    // A fraction of 1 has to land exactly on the bar's maximum, whatever range the bar uses.
    EXPECT_EQ(banner.progressBar()->value(), banner.progressBar()->maximum());
    // The bar's width is capped, which leaves the rest of the row to the text.
    EXPECT_LE(banner.progressBar()->width(), 220);
    const QString shown = banner.progressLabel()->displayedText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("5/5 · ")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("END")));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // The content did not ask for a copy button, so none is offered.
    EXPECT_TRUE(banner.copyButton()->isHidden());
}

TEST(MetadataStatusBannerTest, TheFailureIsSelectableAndCopiedWhole) {
    MetadataStatusBanner banner;
    StatusBannerContent failed;
    failed.leading = StatusBannerContent::Leading::symbol;
    failed.symbol = QStringLiteral("exclamationmark.triangle.fill");
    failed.text = QStringLiteral("Pushed 1 · 1 failed.\nFirst error: ENTITY_ERROR");
    failed.selectable = true;
    failed.copyButton = true;
    failed.tint = StatusBannerContent::Tint::danger;
    banner.setContent(failed);
    banner.show();
    // The clipboard starts with other text, so the comparison below can hold only if the click
    // really wrote to it.
    QApplication::clipboard()->setText(QStringLiteral("something else"));
    QTest::mouseClick(banner.copyButton(), Qt::LeftButton);
    // The copied text includes the line break and the second line, not just the part before it.
    EXPECT_EQ(QApplication::clipboard()->text(), failed.text);
    EXPECT_TRUE(banner.messageLabel()->wordWrap());
    EXPECT_TRUE(banner.messageLabel()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_EQ(banner.copyButton()->toolTip(), "Copy error to clipboard");
}

// The view is declared after the model and so destroyed before it, which keeps the view's model
// pointer valid for its whole life. The sizes expected in the tests follow from the 1000 pixel
// width set in SetUp.
class MatrixGridTest : public ::testing::Test {
protected:
    MetadataMatrixModel model;
    MetadataMatrixView view;
    void SetUp() override {
        view.setPalette(schemePalette(ColorScheme::light));
        view.setMatrixModel(&model);
        view.resize(1000, 860);
    }
};

TEST_F(MatrixGridTest, ColumnsShareTheWidthAndClicksNameTheirCell) {
    model.setState(filled({"en-US"}), {}, "en-US");
    view.show();
    QApplication::processEvents();
    // The 200 pixel row header leaves about 800 for columns. A single locale does not take all of
    // it but stops at 320.
    EXPECT_EQ(view.columnWidth(0), 320);
    EXPECT_EQ(view.verticalHeader()->width(), 200);
    EXPECT_EQ(view.rowHeight(2), 192);  // 180 and the gap
    model.setState(filled({"en-US", "de-DE", "fr-FR", "ja", "ko", "it", "es-ES", "pt-BR"}), {}, "en-US");
    QApplication::processEvents();
    // Eight locales would get about 100 pixels each from the same 800. They are held at 200
    // instead, so the grid becomes wider than its viewport and scrolls.
    EXPECT_EQ(view.columnWidth(7), 200);

    QSignalSpy activated(&view, &MetadataMatrixView::cellActivated);
    // Rows are fields and columns are locales: column 1 is de-DE, the second code in the list, and
    // row 5 is keywords.
    const QRect cell = view.visualRect(model.index(5, 1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.at(0).at(0).value<std::string>(), "de-DE");
    EXPECT_EQ(activated.at(0).at(1).value<FieldType>(), FieldType::keywords);
    // Moving the current cell must not activate it by itself. The count reaches 2 only through the
    // Return key.
    view.setCurrentIndex(model.index(0, 0));
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(activated.size(), 2);
    EXPECT_EQ(activated.at(1).at(1).value<FieldType>(), FieldType::name);
}

// Four different events are each tried against a freshly hovered cell, and each must leave no
// hovered cell behind. After that the keyboard and the pointer take turns.
TEST_F(MatrixGridTest, OneCellAtMostLooksHoveredAndOnlyWhileThePointerIsOnIt) {
    model.setState(filled({"en-US", "de-DE"}), {}, "en-US");
    view.show();
    view.activateWindow();
    // The view starts out as the active window because one of the cases takes that activation away
    // by opening a dialog.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // The event goes straight to the viewport instead of moving the real cursor, so the result
    // does not hang on where the platform's pointer happens to be.
    const auto moveTo = [&](const QModelIndex& index) {
        QMouseEvent move(QEvent::MouseMove, QPointF(view.visualRect(index).center()),
                         view.viewport()->mapToGlobal(QPointF(view.visualRect(index).center())), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &move);
    };
    const auto leave = [&] {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(view.viewport(), &event);
    };
    // Held outside the lambda so that the dialog is still open when the hover is checked after it
    // returns.
    std::unique_ptr<QDialog> sheet;
    const auto sheetOver = [&] {
        sheet = std::make_unique<QDialog>(&view);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    };
    // The cells can shift under a pointer that has not moved, so the old hover no longer holds.
    const auto resize = [&] { view.resize(view.width() - 40, view.height()); };
    const auto click = [&] {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(1, 0)).center());
    };
    // The name is printed with a failed check, since all four cases run through the same lines.
    const std::pair<const char*, std::function<void()>> clearings[] = {
        {"leave", leave}, {"sheet", sheetOver}, {"resize", resize}, {"click", click}};
    for (const auto& [name, clears] : clearings) {
        moveTo(model.index(1, 0));
        EXPECT_EQ(view.hoveredIndex(), model.index(1, 0)) << name;
        clears();
        EXPECT_FALSE(view.hoveredIndex().isValid()) << name;
        // Closes the dialog before the next case, because a window-modal dialog blocks input to
        // the view. For the other cases the pointer is already empty and this does nothing.
        sheet.reset();
    }

    // The keyboard's current cell stands in for the pointer until the pointer moves again.
    view.setCurrentIndex(model.index(0, 0));
    // From row 0, column 0, the Right key leads to column 1 of the same row, and that cell is then
    // reported as hovered though no pointer is on it.
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(view.hoveredIndex(), model.index(0, 1));
    moveTo(model.index(2, 0));
    EXPECT_EQ(view.hoveredIndex(), model.index(2, 0));
}

TEST_F(MatrixGridTest, TheEditedBadgeHasItsOwnTooltip) {
    // "Fotos" has 5 characters and "Bilder" has 6, hence the +1 in the expected tooltips.
    const std::vector<PendingChange> pending{
        PendingChange("de-DE", FieldType::name, "Fotos", "Bilder", false)};
    model.setState(filled({"en-US", "de-DE"}), pending, "en-US");
    view.show();
    QApplication::processEvents();
    const QRect cell = view.visualRect(model.index(0, 1));
    // The badge's place comes from the delegate's own geometry, from cell to card and from card to
    // badge, so the test follows when those measures change.
    const QRect badge = MatrixCellDelegate::editedBadgeRect(MatrixCellDelegate::cardRect(cell));
    // sendEvent returns after the view has handled the event, so the tooltip's text can be read at
    // once.
    auto tooltipAt = [&](QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &help);
        return QToolTip::text();
    };
    EXPECT_EQ(tooltipAt(badge.center()), "Edited locally (Δ +1 chars). Push to update ASC.");
    // A point near the card's lower left corner, away from the badge. Here the edit line is
    // followed by the cell's text from the snapshot, not by the pending new value.
    EXPECT_EQ(tooltipAt(cell.bottomLeft() + QPoint(20, -30)),
              "Edited locally (Δ +1 chars). Push to update ASC.\n\nText of de-DE");
    // The tooltip belongs to the whole application, so it is hidden before the next test.
    QToolTip::hideText();
}

TEST_F(MatrixGridTest, APullKeepsTheScrollPosition) {
    model.setState(filled({"en-US", "de-DE", "fr-FR", "ja", "ko", "it", "es-ES", "pt-BR"}), {}, "en-US");
    view.show();
    QApplication::processEvents();
    // A scroll bar clamps to its range, so the events above must have laid out the grid first.
    // Eight columns of 200 make 1600 pixels in a viewport of about 800, which leaves room for 300.
    view.horizontalScrollBar()->setValue(300);
    view.verticalScrollBar()->setValue(40);
    // A ninth locale changes the set of columns, so the grid cannot simply keep its old layout,
    // yet both offsets must survive.
    auto next = filled({"en-US", "de-DE", "fr-FR", "ja", "ko", "it", "es-ES", "pt-BR", "zh-Hans"});
    model.setState(next, {}, "en-US");
    QApplication::processEvents();
    EXPECT_EQ(view.horizontalScrollBar()->value(), 300);
    EXPECT_EQ(view.verticalScrollBar()->value(), 40);
}

// With no locales the matrix shows the empty state, or the loading face while a pull runs. With
// locales it shows the grid even during a pull. The test calls refresh after each change before it
// looks at the face.
TEST(MetadataMatrixFacesTest, FacesFollowTheSnapshotAndThePull) {
    MetadataMatrixModel model;
    MetadataMatrix matrix(&model);
    matrix.resize(1000, 700);
    matrix.show();
    matrix.refresh(false, QString(), std::nullopt);
    EXPECT_EQ(matrix.currentWidget(), matrix.emptyState());
    EXPECT_EQ(matrix.emptyState()->description(),
              "Pull your current App Store Connect metadata to populate the grid.");
    EXPECT_TRUE(matrix.emptyState()->pullButton()->isEnabled());
    QSignalSpy pulls(&matrix, &MetadataMatrix::pullRequested);
    QTest::mouseClick(matrix.emptyState()->pullButton(), Qt::LeftButton);
    EXPECT_EQ(pulls.size(), 1);
    // The third argument replaces the standard description. The pull button stays enabled, so the
    // user can try again.
    matrix.refresh(false, QString(), QStringLiteral("Metadata folder bookmark could not be resolved."));
    EXPECT_EQ(matrix.emptyState()->description(), "Metadata folder bookmark could not be resolved.");
    EXPECT_TRUE(matrix.emptyState()->pullButton()->isEnabled());

    // An empty progress text falls back to the standard loading line; a given one is shown as it
    // is.
    matrix.refresh(true, QString(), std::nullopt);
    EXPECT_EQ(matrix.currentWidget(), matrix.loading());
    EXPECT_EQ(matrix.loading()->lineText(), "Fetching your metadata…");
    EXPECT_TRUE(matrix.loading()->isShimmering());
    matrix.refresh(true, QStringLiteral("Pulling iOS 2.1…"), std::nullopt);
    EXPECT_EQ(matrix.loading()->lineText(), "Pulling iOS 2.1…");

    model.setState(filled({"en-US"}), {}, "en-US");
    matrix.refresh(true, QStringLiteral("Pulling"), std::nullopt);
    EXPECT_EQ(matrix.currentWidget(), matrix.grid());
    EXPECT_FALSE(matrix.loading()->isShimmering());  // stopped while hidden
}

// The empty grid's text read "Pull your current": the centring layout gave it one line at the width of
// its hint. It wraps whole at every width the tab takes.
TEST(MatrixEmptyStateTest, TheDescriptionIsShownWholeAtEveryWidth) {
    for (const int width : {1000, 460, 320}) {
        // A new widget for each width, so no layout from a wider pass carries over.
        MatrixEmptyState state;
        state.resize(width, 500);
        state.show();
        QCoreApplication::processEvents();
        TokenLabel* description = nullptr;
        // The label is found by the text it shows, and the null check below stops the test if none
        // matches.
        for (auto* label : state.findChildren<TokenLabel*>())
            if (label->text() == state.description())
                description = label;
        ASSERT_NE(description, nullptr);
        EXPECT_TRUE(description->isParagraph());
        // heightForWidth is the height the wrapped text needs at the width it really got; anything
        // less would cut off lines.
        EXPECT_GE(description->height(), description->heightForWidth(description->width())) << width;
        EXPECT_LE(description->width(), width);
        if (width == 320) {  // narrower than the sentence: it takes more than one line
            // One line is about 1 font height and two are about 2, so 1.5 separates them without
            // depending on exact line spacing.
            EXPECT_GT(description->height(), 1.5 * QFontMetrics(description->font()).height());
        }
    }
}

// Hebrew and Arabic paragraphs run from the right, Latin ones from the left, each by its own text.
TEST(MatrixCellTextTest, EachParagraphTakesItsDirectionFromItsText) {
    const QFont font = QApplication::font();
    struct Case {
        QString text;
        std::vector<Qt::LayoutDirection> directions;
    };
    const std::vector<Case> cases{
        {QString::fromUtf8("כתבו לפני שזה נעלם."), {Qt::RightToLeft}},
        {QString::fromUtf8("اكتبها قبل أن تضيع."), {Qt::RightToLeft}},
        {QStringLiteral("Write it down."), {Qt::LeftToRight}},
        // A paragraph starting with a brand name is a Latin one; the next paragraph decides for itself.
        {QString::fromUtf8("Notes 2.0\nחדש: תיקיות."), {Qt::LeftToRight, Qt::RightToLeft}},
        {QString::fromUtf8("2024: מהדורה חדשה"), {Qt::RightToLeft}},  // digits are no strong letter
    };
    for (const auto& c : cases) {
        // At 600 pixels each of these paragraphs should fit on one line, so the result has one
        // direction per paragraph. Comparing whole vectors also catches a line too many or too
        // few.
        const auto lines = MatrixCellDelegate::wrappedLines(c.text, font, 600, 6);
        std::vector<Qt::LayoutDirection> directions;
        for (const auto& line : lines)
            directions.push_back(line.direction);
        EXPECT_EQ(directions, c.directions) << c.text.toStdString();
    }

    // Wrapped and cut to two lines, the last one elided, in the paragraph's direction.
    const QString longHebrew = QString::fromUtf8("כתבו לפני שזה נעלם. ").repeated(12);
    // Twelve repeats are far more than two lines of 160 pixels can hold, so the limit of 2 takes
    // effect.
    const auto lines = MatrixCellDelegate::wrappedLines(longHebrew, font, 160, 2);
    // Stops here on a wrong count, as the next lines index the second entry.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].direction, Qt::RightToLeft);
    // The ellipsis is last in reading order, which a right-to-left line displays at its left end.
    EXPECT_TRUE(lines[1].text.endsWith(QChar(0x2026))) << lines[1].text.toStdString();
}

TEST(MatrixSkeletonTest, TallRowsCarryTheExtraBars) {
    // A plain row has 3 + 3 × 3 = 12 bars and a tall one 3 + 3 × 5 = 18.
    EXPECT_EQ(MatrixSkeleton::rowBars(104, false).size(), 3U + 3U * 3U);
    const auto tall = MatrixSkeleton::rowBars(180, true);
    ASSERT_EQ(tall.size(), 3U + 3U * 5U);
    // The top edge is 180 - 12 - 9 = 159, so a bar 9 high ends 12 above the row's lower edge.
    EXPECT_EQ(tall[2], QRectF(18, 180 - 12 - 9, 56, 9));  // the limit bar sits at the bottom
    EXPECT_EQ(tall[6].width(), 160);
}

}  // namespace
}  // namespace vantrel::app
