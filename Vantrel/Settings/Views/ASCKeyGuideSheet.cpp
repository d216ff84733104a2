/*
 * Shows a window-modal sheet that explains how to create an App Store Connect API key. The sheet
 * is a fixed frame of header, scrolling guide and footer; the guide stacks a painted sketch of the
 * web page, the steps from a constant table and a notice. Steps and sketch are tied together only
 * by the marker numbers 1 to 3 and by the sample IDs, which are written out in both places and
 * have to be changed together. The content is static: the sheet reads no settings, and its one
 * outward action is opening the keys page in the browser.
 */
#include "Vantrel/Settings/Views/ASCKeyGuideSheet.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SheetFooter.hpp"
#include "Vantrel/Design/SheetHeader.hpp"
#include "Vantrel/Design/SheetNotice.hpp"
#include "Vantrel/Settings/Views/GuideMarker.hpp"
#include "Vantrel/Settings/Views/SettingsForm.hpp"

namespace vantrel::app {

namespace {

using P = DesignTokens::Palette;

// The strings are literals, so the pointers stay valid for the whole run. The title is shown as
// plain text, the body as Markdown.
struct Step {
    int marker;  // 0: a plain dot
    const char* title;
    const char* body;
};

// Shown in this order. A marker above 0 must equal the number PageSketch paints at the matching
// place: 1 at the Issuer ID, 2 at the Key ID, 3 at the download link.
constexpr Step steps[] = {
    {0, "Open the page",
     "**Users and Access** → **Integrations** tab → **App Store Connect API** in the left column → **Team "
     "Keys**. "
     "The first time, the Account Holder clicks Request Access."},
    {0, "Generate a key",
     "**Generate API Key** (or **+**), any name. Access: **App Manager** covers metadata, screenshots, "
     "builds and "
     "Submit. Choose **Admin** if you also want the Revenue tab — sales reports need Admin, Finance or "
     "Sales."},
    {1, "Copy the Issuer ID",
     "Above the table of keys, with a Copy button. It looks like 57246542-96fe-1a63-e053-0824d011072a and is "
     "the "
     "same for every key on the team."},
    {2, "Copy the Key ID", "In the new key's row — ten characters, like 2X9AB7C4DE."},
    {3, "Download the .p8 — once",
     "**Download API Key**, same row. Apple allows one download and keeps no copy, so store it safely. The "
     "file is "
     "AuthKey_<Key ID>.p8 — choose it in Vantrel and the Key ID fills itself in."},
};

// The 6-point dot of a step without a marker, centred in the marker's 20-point box.
class StepDot : public QWidget {
public:
    // The same size as the numbered marker, so the texts of all steps start at the same x.
    explicit StepDot(QWidget* parent) : QWidget(parent) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(paletteFor(*this).borderStrong.qcolor());
        // (20 - 6) / 2 = 7 leaves equal space on all sides.
        painter.drawEllipse(QRectF(7, 7, 6, 6));
    }
};

// Lays out one step as marker or dot on the left and title over body on the right. Both markers
// are aligned to the top, so they stay beside the title however many lines the body wraps to.
QWidget* stepRow(const Step& step, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    if (step.marker > 0) {
        layout->addWidget(new GuideMarker(step.marker, 20, row), 0, Qt::AlignTop);
    } else {
        layout->addWidget(new StepDot(row), 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(formLabel(QString::fromUtf8(step.title), 13, QFont::DemiBold, &P::text, row));
    // "<Key ID>" is text, not a tag.
    QString markdown = QString::fromUtf8(step.body);
    // Unescaped, Markdown would take "<Key ID>" for HTML and drop it from the text. The second
    // replacement cannot damage the first, as "&lt;" contains no ">". An ampersand is not escaped,
    // so one in a body could be read as the start of an entity.
    markdown.replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
    auto* body = new TokenLabel(markdown, designFont(12.5), &P::textDim, row);
    // Has to be set explicitly: a label's automatic detection recognises HTML but not Markdown,
    // and the asterisks would show.
    body->setTextFormat(Qt::MarkdownText);
    body->setWordWrap(true);
    // Lets the user select and copy names and sample values from the step.
    body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(body);
    layout->addLayout(column, 1);
    return row;
}

// The drawn sketch of the API keys page with the three marked places.
class PageSketch : public QWidget {
public:
    explicit PageSketch(QWidget* parent) : QWidget(parent) {
        setMinimumHeight(200);
        // Takes whatever width the layout offers, while the height stays at the hint's 200, for
        // which the vertical positions in paintEvent are laid out.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Painted text is invisible to screen readers, so the name describes the three marked
        // places in words.
        setAccessibleName(QStringLiteral(
            "Diagram of App Store Connect, Users and Access, Integrations, Team Keys. 1: the Issuer ID above "
            "the "
            "keys table. 2: the Key ID in the key's row. 3: the Download API Key link in the same row."));
    }
    // 664 is the sheet's 700 less the guide's margins of 18 on either side. The real width is
    // smaller, because the scroll bar takes its share.
    QSize sizeHint() const override { return {664, 200}; }

protected:
    // Paints from the background forwards, area by area from top to bottom. Most positions are
    // fixed distances from the left edge; only the bars, the rules and the "Generate API Key" link
    // follow the widget's width.
    void paintEvent(QPaintEvent*) override {
        const auto& p = paletteFor(*this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen 1 wide is centred on its path, so the half-point inset puts the outline on whole
        // pixels: at 664 wide it runs from 0.5 to 663.5.
        const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(outline, 10, 10);
        // The fills below are plain rectangles; the clip keeps them from covering the rounded
        // corners.
        painter.setClipPath(shape);
        painter.fillRect(rect(), p.panel.qcolor());

        // Address bar.
        painter.fillRect(QRectF(0, 0, width(), 26), p.chip.qcolor());
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.borderStrong.qcolor());
        for (int i = 0; i < 3; ++i)
            painter.drawEllipse(QRectF(12 + i * 14, 9, 8, 8));
        // Starts after the three dots, which are 14 apart: 12 + 42 + 6 = 60.
        text(painter, QPointF(12 + 3 * 14 + 6, 13),
             QString::fromLatin1(ASCKeyGuideSheet::webHost) + QStringLiteral("  ›  Users and Access"),
             designFont(10.5, QFont::Normal, FontDesign::monospaced), p.textFaint);

        // Tabs.
        double x = 14;
        for (const char* tab : {"People", "Sandbox", "Integrations", "Shared Secret"}) {
            const bool selected = QLatin1String(tab) == QLatin1String("Integrations");
            const QFont font = designFont(11.5, selected ? QFont::DemiBold : QFont::Normal);
            // Measured in the font actually used, since the selected tab is bolder and therefore
            // wider.
            const double w = QFontMetricsF(font).horizontalAdvance(QString::fromLatin1(tab));
            text(painter, QPointF(x, 44), QString::fromLatin1(tab), font, selected ? p.text : p.textFaint);
            if (selected)
                painter.fillRect(QRectF(x, 55, w, 2), p.info.qcolor());
            // A tab 40 wide at x 14 puts the next one at 72.
            x += w + 18;
        }
        painter.fillRect(QRectF(0, 57, width(), 1), p.border.qcolor());

        // Left column.
        const double top = 58;
        text(painter, QPointF(12, top + 18), QStringLiteral("KEYS"),
             tracked(designFont(9, QFont::DemiBold), 0.6), p.textFaint);
        const QString selectedItem = QStringLiteral("App Store Connect API");
        // The column is narrow: the selected item keeps to it.
        double itemPoints = 11;
        // The text may be 168 - 24 - 14 = 130 wide: the column less 12 on each side and the chip's
        // own padding of 14. The size drops from 11 in steps of 0.5 and stops at 8 even if the
        // text is still too wide, so the loop ends with any font.
        while (itemPoints > 8 &&
               QFontMetricsF(designFont(itemPoints, QFont::DemiBold)).horizontalAdvance(selectedItem) >
                   168 - 24 - 14)
            itemPoints -= 0.5;
        const QFont itemFont = designFont(itemPoints, QFont::DemiBold);
        const QRectF item(12, top + 28, QFontMetricsF(itemFont).horizontalAdvance(selectedItem) + 14, 22);
        QPainterPath chip;
        chip.addRoundedRect(item, 5, 5);
        painter.fillPath(chip, p.chip.qcolor());
        text(painter, QPointF(item.left() + 7, item.center().y()), selectedItem, itemFont, p.text);
        // 19 is the chip's left edge of 12 plus its inner 7, so the unselected items line up with
        // the selected one.
        text(painter, QPointF(19, top + 68), QStringLiteral("In-App Purchase"), designFont(11), p.textFaint);
        text(painter, QPointF(19, top + 88), QStringLiteral("Xcode Cloud"), designFont(11), p.textFaint);
        painter.fillRect(QRectF(168, top, 1, height() - top), p.border.qcolor());

        // Main area.
        const double left = 181;
        // From here on y is the vertical centre of the current row, not a baseline; text and
        // marked both expect that. With top at 58 the rows fall at 78, 108, 134 and 162.
        double y = top + 20;
        const QFont switchBold = designFont(11.5, QFont::DemiBold);
        text(painter, QPointF(left, y), QStringLiteral("Team Keys"), switchBold, p.text);
        const double teamWidth = QFontMetricsF(switchBold).horizontalAdvance(QStringLiteral("Team Keys"));
        text(painter, QPointF(left + teamWidth + 14, y), QStringLiteral("Individual Keys"), designFont(11.5),
             p.textFaint);
        const QFont generateFont = designFont(10.5, QFont::Medium);
        const QString generate = QStringLiteral("Generate API Key  +");
        // Right-aligned by subtracting the measured width, leaving 12 to the edge.
        text(painter, QPointF(width() - 12 - QFontMetricsF(generateFont).horizontalAdvance(generate), y),
             generate, generateFont, p.info);

        y += 30;
        const QFont small = designFont(10.5);
        const QFont mono = designFont(10.5, QFont::Normal, FontDesign::monospaced);
        text(painter, QPointF(left, y), QStringLiteral("Issuer ID"), small, p.textFaint);
        const double issuerX = left + QFontMetricsF(small).horizontalAdvance(QStringLiteral("Issuer ID")) + 8;
        const QString issuer = QStringLiteral("57246542-96fe-1a63-e053-0824d011072a");
        const double issuerWidth = QFontMetricsF(mono).horizontalAdvance(issuer);
        const QFont copyFont = designFont(10);
        const double copyWidth = QFontMetricsF(copyFont).horizontalAdvance(QStringLiteral("Copy"));
        // The box is painted before its content because it is filled and would cover text drawn
        // earlier. The width passed is that of the ID, a gap of 6 and "Copy"; marked adds the
        // padding itself.
        const QRectF issuerBox = marked(painter, QPointF(issuerX, y), issuerWidth + 6 + copyWidth, 1);
        text(painter, QPointF(issuerBox.left() + 6, y), issuer, mono, p.text);
        text(painter, QPointF(issuerBox.left() + 6 + issuerWidth + 6, y), QStringLiteral("Copy"), copyFont,
             p.info);

        // Keys table.
        y += 26;
        const QFont header = tracked(designFont(9, QFont::DemiBold), 0.5);
        // Column widths of 84, 116 and 92 with gaps of 8, which puts the columns at 181, 273, 397
        // and 497.
        const double columns[] = {left, left + 84 + 8, left + 84 + 116 + 16, left + 84 + 116 + 92 + 24};
        text(painter, QPointF(columns[0], y), QStringLiteral("NAME"), header, p.textFaint);
        text(painter, QPointF(columns[1], y), QStringLiteral("KEY ID"), header, p.textFaint);
        text(painter, QPointF(columns[2], y), QStringLiteral("ACCESS"), header, p.textFaint);
        painter.fillRect(QRectF(left, y + 10, width() - left - 12, 1), p.border.qcolor());
        y += 28;
        text(painter, QPointF(columns[0], y), QStringLiteral("Vantrel"), small, p.textDim);
        const QString keyID = QStringLiteral("2X9AB7C4DE");
        const QRectF keyBox =
            marked(painter, QPointF(columns[1], y), QFontMetricsF(mono).horizontalAdvance(keyID), 2);
        text(painter, QPointF(keyBox.left() + 6, y), keyID, mono, p.text);
        text(painter, QPointF(columns[2], y), QStringLiteral("App Manager"), small, p.textDim);
        const QFont linkFont = designFont(10.5, QFont::Medium);
        const QString download = QStringLiteral("Download API Key");
        const QRectF downloadBox =
            marked(painter, QPointF(columns[3], y), QFontMetricsF(linkFont).horizontalAdvance(download), 3);
        text(painter, QPointF(downloadBox.left() + 6, y), download, linkFont, p.info);

        // The clip runs along the middle of the outline and would cut off its outer half, so it is
        // lifted before the outline is drawn over the fills.
        painter.setClipping(false);
        painter.setPen(QPen(p.border.qcolor(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }

private:
    // Works on its own copy of the font, so the caller's stays as it was.
    static QFont tracked(QFont font, double spacing) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        return font;
    }
    // Draws `value` with its vertical centre at `origin.y()`.
    static void text(QPainter& painter, QPointF origin, const QString& value, const QFont& font,
                     const TokenColor& color) {
        // Font and pen are set on every call, so it does not matter what marked or an earlier text
        // left in the painter.
        painter.setFont(font);
        painter.setPen(color.qcolor());
        const QFontMetricsF metrics(font);
        // drawText takes a baseline, so the centre is converted. With an ascent of 10 and a
        // descent of 2 the baseline lies 4 below the centre, and the text reaches 6 above it and 6
        // below.
        painter.drawText(QPointF(origin.x(), origin.y() + (metrics.ascent() - metrics.descent()) / 2), value);
    }
    // The marked box around content `contentWidth` wide centred on `origin.y()`, with its marker over the
    // top-left corner; returns the box.
    QRectF marked(QPainter& painter, QPointF origin, double contentWidth, int number) {
        const auto& p = paletteFor(*this);
        // Content starts 6 inside the box, and callers add that 6 to the returned left edge.
        // Content 100 wide at x 181 gives a box from 181 to 293 with its text from 187.
        const QRectF box(origin.x(), origin.y() - 10, contentWidth + 12, 20);
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        painter.fillPath(path, p.shipSoft.qcolor());
        painter.setPen(QPen(p.ship.qcolor(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        // Painted last so that it lies over the border. It reaches 8 to the left of the box and 9
        // above it, so callers need that much room around a box.
        paintGuideMarker(painter, QRectF(box.left() - 8, box.top() - 9, 15, 15), number, *this);
        return box;
    }
};

}  // namespace

ASCKeyGuideView::ASCKeyGuideView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(16);
    auto* sketchColumn = new QVBoxLayout;
    sketchColumn->setSpacing(4);
    sketchColumn->addWidget(new PageSketch(this));
    sketchColumn->addWidget(
        formLabel(QStringLiteral("A sketch of Apple's page — the labels are theirs, the layout may shift."),
                  10.5, QFont::Normal, &P::textFaint, this),
        0, Qt::AlignRight);
    layout->addLayout(sketchColumn);
    auto* stepList = new QVBoxLayout;
    stepList->setSpacing(12);
    for (const auto& step : steps)
        stepList->addWidget(stepRow(step, this));
    layout->addLayout(stepList);
    layout->addWidget(new SheetNotice(
        SheetNotice::Kind::info,
        QStringLiteral(
            "Switching to another team's key? Apps you already imported belong to the old team and will "
            "stop syncing. Import that team's apps after saving — or give a single app its own key under "
            "the app's Settings tab."),
        std::nullopt, this));
    // Takes up spare height, so the content stays together at the top.
    layout->addStretch(1);
}

// desktop is kept by reference in a click handler and must outlive the sheet.
ASCKeyGuideSheet::ASCKeyGuideSheet(DesktopServices& desktop, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ascKeyGuide"));
    setWindowTitle(QStringLiteral("Get your App Store Connect API key"));
    // Blocks only the parent window and its ancestors, not the application's other windows.
    setWindowModality(Qt::WindowModal);
    setFixedSize(700, 740);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SheetHeader(
        QStringLiteral("key.horizontal.fill"), QStringLiteral("Get your App Store Connect API key"),
        QStringLiteral(
            "About two minutes on Apple's site. You need the Admin or Account Holder role on the team."),
        nullptr, this));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The guide follows the viewport's width, so its texts wrap and the sketch adapts; with
    // horizontal scrolling off, wider content would simply be cut.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport's width, and with it the line breaks,
    // independent of the content's height.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(new ASCKeyGuideView(scroll));
    layout->addWidget(scroll, 1);

    open_ = formButton(QStringLiteral("Open App Store Connect"), QStringLiteral("arrow.up.right.square"),
                       ButtonStyleKind::solid, nullptr);
    done_ = formButton(QStringLiteral("Done"), {}, ButtonStyleKind::primaryGradient, nullptr);
    // Return closes the sheet unless another auto-default button has the focus.
    done_->setDefault(true);
    done_->setAutoDefault(true);
    layout->addWidget(new SheetFooter(open_, done_, this));
    // Leaves the sheet open, so the steps can be read alongside the browser.
    connect(open_, &QPushButton::clicked, this,
            [&desktop] { desktop.openURL(QString::fromLatin1(ASCKeyGuideSheet::keysPageURL)); });
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace vantrel::app
