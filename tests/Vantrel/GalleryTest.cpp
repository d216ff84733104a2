// Renders every shared view in both schemes to PNG files, so a person can look at them. The files go
// to VANTREL_RENDER_DIR (the build folder's "design-renders" under CTest), named <view>-<scheme>.png.
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Design/AppearanceMenu.hpp"
#include "Design/ChipInput.hpp"
#include "Design/FlowLayout.hpp"
#include "Design/Fonts.hpp"
#include "Design/LocaleFlag.hpp"
#include "Design/SheetCard.hpp"
#include "Design/SheetFooter.hpp"
#include "Design/SheetHeader.hpp"
#include "Design/SheetNotice.hpp"
#include "Design/SheetSectionLabel.hpp"
#include "Design/SheetStat.hpp"
#include "Design/SheetStepRow.hpp"
#include "Design/StatePill.hpp"
#include "Design/StyledButton.hpp"
#include "Design/Symbols.hpp"
#include "Design/TokenLabel.hpp"
#include "Support.hpp"

namespace vantrel::app {
namespace {

// Builds sample widgets from the shared design views and saves a picture of each in the light and
// in the dark scheme. galleryViews() lists the samples as a name, a factory and a size, and the
// test at the end runs each factory once per scheme. Children are created with plain new and get
// their owner when a layout or a containing view takes them in, so deleting the outermost widget
// ends the whole tree. The checks cover only that an image came out and was saved; how it looks is
// left to the person.
struct GalleryView {
    const char* name;
    // Called again for each scheme, so it must return a new widget every time and keep nothing
    // between calls.
    std::function<std::unique_ptr<QWidget>()> make;
    // QSize{} is -1 by -1 and therefore invalid, while {220, 0} counts as valid although it is
    // empty, so the two reach render() as different requests.
    QSize size;  // invalid: the view's own size hint
};

// A plain padded column to show several small views together.
std::unique_ptr<QWidget> column(std::vector<QWidget*> children, int spacing = 8) {
    // The unique_ptr owns the holder, the holder owns its layout, and addWidget() makes the holder
    // the parent of each child. The children must therefore come in without another owner.
    auto holder = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(holder.get());
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(spacing);
    for (QWidget* child : children) {
        layout->addWidget(child);
    }
    return holder;
}

// Returns a plain pointer to a widget that has no parent yet. The caller must hand it to a layout
// or a card, as column() and sampleSheet() do, or nothing deletes it.
QWidget* row(std::vector<QWidget*> children, int spacing = 8) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    // No margins, because a row usually sits inside column() or a card, which brings its own
    // padding; with margins here it would stand further in than its neighbours.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* child : children) {
        layout->addWidget(child);
    }
    // The stretch takes the spare width, so the children stay together at the left instead of
    // being spread over the row.
    layout->addStretch(1);
    return holder;
}

// Puts the separate sheet pieces together as one full sheet: header, padded body with two cards,
// and footer. It shows spacing between the pieces, which their single pictures cannot.
std::unique_ptr<QWidget> sampleSheet() {
    auto sheet = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(sheet.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const SheetPlatformContext context{"IOS", "2.4", false, std::nullopt};
    layout->addWidget(new SheetHeader("checkmark.circle.fill", "Submit for Review",
                                      SheetHeader::contextLine("Pocket Ledger", context),
                                      new StatePill("Ready for Review", stateTone("READY_FOR_REVIEW"))));
    // The outer layout has no margins so that header and footer reach the edges. Only the body is
    // inset, which is why it is a widget with a layout of its own.
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(18, 14, 18, 14);
    bodyLayout->setSpacing(12);
    bodyLayout->addWidget(new SheetSectionLabel("Build", QStringLiteral("info.circle")));
    auto* card = new SheetCard;
    card->addContent(
        row({new SheetStat("Builds", "12", StateTone::neutral), new SheetStat("Valid", "11", StateTone::live),
             new SheetStat("Failed", "1", StateTone::rejected)},
            24));
    card->addContent(new SheetNotice(SheetNotice::Kind::warning,
                                     "Export compliance is not declared for this build yet. It will be "
                                     "declared as exempt before the build is attached to the version."));
    bodyLayout->addWidget(card);
    bodyLayout->addWidget(new SheetSectionLabel("Steps"));
    auto* steps = new SheetCard;
    steps->addContent(new SheetStepRow(1, "Attach the newest valid build to version 2.4."));
    steps->addContent(new SheetStepRow(2, "Add the version to a review submission."));
    // The third step is numbered 10 instead of 3, so that a two-digit number stands under
    // one-digit ones and any shift of the text beside it can be seen.
    steps->addContent(new SheetStepRow(10, "Submit it to App Review and wait for the answer."));
    bodyLayout->addWidget(steps);
    layout->addWidget(body);
    // Takes the height left over when the sheet is rendered at 520 by 520 and so keeps the footer
    // at the bottom edge. It has to be added before the footer.
    layout->addStretch(1);
    layout->addWidget(new SheetFooter(new TokenLabel("Nothing is sent before you submit.", designFont(11),
                                                     &DesignTokens::Palette::textFaint),
                                      new StatePill("Draft", StateTone::neutral)));
    return sheet;
}

// Every style in its plain, pressed and disabled look, then the control sizes of the ship style.
std::unique_ptr<QWidget> buttonGallery() {
    // Each style object is shared by the three buttons of its row, which is why it is held by a
    // shared pointer to const. A further entry here gives a further row.
    const std::vector<std::pair<const char*, std::shared_ptr<const ButtonStyle>>> styles{
        {"Ship", std::make_shared<ShipButtonStyle>()},
        {"Primary", std::make_shared<PrimaryGradientButtonStyle>()},
        {"Ghost", std::make_shared<GhostButtonStyle>()},
        {"Solid", std::make_shared<SolidButtonStyle>()}};
    std::vector<QWidget*> rows;
    for (const auto& [name, style] : styles) {
        auto* plain = new StyledButton(name, style);
        // name is a plain character pointer, and two of those cannot be added, so one side has to
        // become a QString first.
        auto* pressed = new StyledButton(QString(name) + " pressed", style);
        // Puts the button in its held-down state without a mouse event, so the pressed look can be
        // rendered in a still picture.
        pressed->setDown(true);
        auto* disabled = new StyledButton(QString(name) + " disabled", style);
        disabled->setEnabled(false);
        rows.push_back(row({plain, pressed, disabled}, 14));
    }
    std::vector<QWidget*> sizes;
    // The sizes are listed by hand from smallest to largest; a new ControlSize value appears in
    // the picture only once it is added here.
    for (const auto size : {ControlSize::mini, ControlSize::small, ControlSize::regular, ControlSize::large,
                            ControlSize::extraLarge}) {
        auto* button = new StyledButton("Size", std::make_shared<ShipButtonStyle>());
        button->setControlSize(size);
        sizes.push_back(button);
    }
    auto* sizeRow = row(sizes, 14);
    sizeRow->layout()->setAlignment(Qt::AlignTop);
    rows.push_back(sizeRow);
    return column(rows, 16);
}

std::unique_ptr<QWidget> flowGallery() {
    auto holder = std::make_unique<QWidget>();
    // Passing the holder as parent installs the layout on it, so the pills added below become the
    // holder's children.
    auto* flow = new FlowLayout(6, 6, holder.get());
    flow->setContentsMargins(12, 12, 12, 12);
    // Words of different lengths give pills of different widths, so the row ends are ragged. The
    // view is rendered 220 wide, and the margins of 12 on both sides leave 196 for each row.
    for (const char* word : {"Every", "child", "keeps", "its", "ideal", "size;", "rows", "wrap", "at", "the",
                             "right", "edge", "like", "words", "in", "a", "paragraph."}) {
        flow->addWidget(new StatePill(word, StateTone::review));
    }
    return holder;
}

// The one place to register a view: an entry here is rendered in both schemes without further
// code. The name becomes part of the file name, so it must be unique, or the later picture
// overwrites the earlier one.
std::vector<GalleryView> galleryViews() {
    return {
        {"buttons", buttonGallery, {}},
        {"flow-layout", flowGallery, {220, 0}},
        {"chip-input",
         [] {
             // The same input with five terms and with none, so both states can be compared in one
             // picture.
             return column(
                 {new ChipInput({"Pocket Ledger", "Ledger", "budget", "finance tracker", "expenses"},
                                "Add a protected term"),
                  new ChipInput({}, "Add a protected term")},
                 20);
         },
         {320, 200}},
        {"appearance-menu", [] { return column({new AppearanceMenu}); }, {}},
        {"state-pills",
         [] {
             return column({new StatePill("Live", StateTone::live),
                            new StatePill("Waiting", StateTone::waiting),
                            new StatePill("Rejected", StateTone::rejected),
                            new StatePill("In Review", StateTone::review),
                            new StatePill("Prepare for Submission", StateTone::neutral)});
         },
         {}},
        {"state-dots",
         [] {
             // The first five dots take the default size. The sixth repeats the live tone with an
             // explicit 14, to be compared with the first.
             return column({row({new StateDot(StateTone::live), new StateDot(StateTone::waiting),
                                 new StateDot(StateTone::rejected), new StateDot(StateTone::review),
                                 new StateDot(StateTone::neutral), new StateDot(StateTone::live, 14)})});
         },
         {}},
        {"sheet-notices",
         [] {
             // Rendered 420 wide, which leaves 388 for each notice after the column's margins. The
             // short texts stand next to the long warning, so single-line and wrapped notices can
             // be compared.
             return column(
                 {new SheetNotice(SheetNotice::Kind::info, "The build is still processing."),
                  new SheetNotice(SheetNotice::Kind::warning,
                                  "A long warning wraps onto several lines and the notice grows in "
                                  "height, while its symbol stays at the top beside the first line."),
                  new SheetNotice(SheetNotice::Kind::danger, "App Store Connect refused the version."),
                  new SheetNotice(SheetNotice::Kind::success, "Submitted for review.")});
         },
         {420, 0}},
        {"sheet-pieces",
         [] {
             // The steps 1 and 12 stand directly under each other to show whether their texts
             // start at the same place.
             return column({new SheetSectionLabel("Mixed Case Section", QStringLiteral("info.circle")),
                            new SheetStepRow(1, "One-digit step"), new SheetStepRow(12, "Two-digit step"),
                            row({new SheetStat("Neutral", "1,204", StateTone::neutral),
                                 new SheetStat("Live", "3", StateTone::live),
                                 new SheetStat("Waiting", "2", StateTone::waiting)},
                                20)});
         },
         {360, 0}},
        {"sheet-header-long-context",
         [] {
             // The context is given as finished text instead of through contextLine(), and the
             // view is only 340 wide, so the picture shows how the header copes with a long line
             // in little room.
             return std::unique_ptr<QWidget>(new SheetHeader(
                 "info.circle", "Release",
                 "A Very Long Application Name For Testing · iOS · v12.4.1 · Pending Developer Release"));
         },
         {340, 60}},
        {"sheet", sampleSheet, {520, 520}},
        {"symbols",
         [] {
             std::vector<QWidget*> views;
             // Goes through the list that the symbols themselves provide, so a newly known symbol
             // turns up in the picture without a change here.
             for (const auto name : knownSymbols()) {
                 // The length is passed along with the data, so the conversion does not depend on
                 // a terminating zero after the name.
                 views.push_back(new SymbolView(QString::fromUtf8(name.data(), name.size()), 24,
                                                &DesignTokens::Palette::text));
             }
             return column({row(views, 12)});
         },
         {}},
        {"locale-flags",
         [] {
             QString text;
             // The codes differ in form: language with region, language alone, language with
             // script, and language with a numeric area (es-419). Each is printed before its flag,
             // so a wrong or absent one can be traced to its code.
             for (const char* code :
                  {"en-US", "pt-BR", "de-DE", "ja", "zh-Hans", "zh-Hant", "es-419", "eu"}) {
                 text += QString::fromLatin1(code) + QStringLiteral(" ") +
                         localeFlagEmoji(QString::fromLatin1(code)) + QStringLiteral("   ");
             }
             auto* label = new TokenLabel(text, designFont(16), &DesignTokens::Palette::text);
             return column({label});
         },
         {}},
    };
}

TEST(GalleryTest, RendersEveryViewInBothSchemes) {
    // The variable wins when it is set; otherwise the pictures go to a folder under the system's
    // temporary directory, so the test also runs outside CTest.
    const QString folder =
        qEnvironmentVariable("VANTREL_RENDER_DIR", QDir::temp().filePath("vantrel-design-renders"));
    // mkpath() also succeeds when the folder is already there, so repeated runs write over their
    // earlier pictures. Without a folder no picture could be saved, hence the hard stop.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& view : galleryViews()) {
        for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            // Made anew for each scheme, so nothing a view set up while rendering in light can
            // show in its dark picture.
            auto widget = view.make();
            const QImage image = testing::render(*widget, scheme, view.size);
            // The view "buttons" gives buttons-light.png and buttons-dark.png. The suffix also
            // matters to save(), which picks the image format from it.
            const QString file = QDir(folder).filePath(
                QStringLiteral("%1-%2.png")
                    .arg(QString::fromLatin1(view.name), scheme == ColorScheme::dark ? "dark" : "light"));
            // A null image ends the whole test, since there is nothing to save. A failed save is
            // only recorded, and the remaining views are still rendered.
            ASSERT_FALSE(image.isNull()) << view.name;
            EXPECT_TRUE(image.save(file)) << file.toStdString();
        }
    }
}

}  // namespace
}  // namespace vantrel::app
