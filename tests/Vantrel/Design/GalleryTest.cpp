// Renders every shared view in both schemes to PNG files, so a person can look at them. The files go
// to VANTREL_RENDER_DIR (the build folder's "design-renders" under CTest), named <view>-<scheme>.png.
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "Vantrel/Design/ButtonStyles.hpp"
#include "Vantrel/Design/ChipInput.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/FlowLayout.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/LocaleFlag.hpp"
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

// One picture to render. It holds a factory rather than a widget, so each scheme gets a newly
// built view that the caller owns.
struct GalleryView {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    // A default QSize has sides of -1 and is invalid. A zero side, as in {220, 0}, is still valid
    // to QSize, so it reaches the renderer as a different request from {}.
    QSize size;  // invalid: the view's own size hint
};

// A plain padded column to show several small views together.
std::unique_ptr<QWidget> column(std::vector<QWidget*> children, int spacing = 8) {
    auto holder = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(holder.get());
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(spacing);
    for (QWidget* child : children) {
        // Adding a child to the layout gives it the holder as parent, so the raw pointers passed
        // in are freed together with the returned widget.
        layout->addWidget(child);
    }
    return holder;
}

// Returns a raw pointer because a row is meant to be nested. It has no parent until the caller
// adds it to a layout or hands it to another widget.
QWidget* row(std::vector<QWidget*> children, int spacing = 8) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* child : children) {
        layout->addWidget(child);
    }
    // The stretch takes the spare width, so the children stay packed at the left instead of
    // spreading out.
    layout->addStretch(1);
    return holder;
}

// Builds a full sheet from the shared pieces. The outer layout has no margins or spacing, so
// header and footer reach the edges, and only the body is inset.
std::unique_ptr<QWidget> sampleSheet() {
    auto sheet = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(sheet.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const SheetPlatformContext context{"IOS", "2.4", false, std::nullopt};
    // The pill's words are written by hand but its tone comes from stateTone, which classifies
    // READY_FOR_REVIEW as review.
    layout->addWidget(new SheetHeader("checkmark.circle.fill", "Submit for Review",
                                      SheetHeader::contextLine("Pocket Ledger", context),
                                      new StatePill("Ready for Review", stateTone("READY_FOR_REVIEW"))));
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
    // The number jumps from 2 to 10 so that a two-digit step is drawn under one-digit ones.
    steps->addContent(new SheetStepRow(10, "Submit it to App Review and wait for the answer."));
    bodyLayout->addWidget(steps);
    layout->addWidget(body);
    // Takes up the spare height when the sheet is rendered at 520 by 520, which holds the footer
    // at the bottom edge.
    layout->addStretch(1);
    // The label gets a palette member pointer, not a fixed colour, so the same code can be drawn
    // in either scheme.
    layout->addWidget(new SheetFooter(new TokenLabel("Nothing is sent before you submit.", designFont(11),
                                                     &DesignTokens::Palette::textFaint),
                                      new StatePill("Draft", StateTone::neutral)));
    return sheet;
}

// Every style in its plain, pressed and disabled look, then the control sizes of the ship style.
std::unique_ptr<QWidget> buttonGallery() {
    const std::vector<std::pair<const char*, ButtonStyleKind>> styles{
        {"Ship", ButtonStyleKind::ship},
        {"Primary", ButtonStyleKind::primaryGradient},
        {"Ghost", ButtonStyleKind::ghost},
        {"Solid", ButtonStyleKind::solid}};
    std::vector<QWidget*> rows;
    for (const auto& [name, kind] : styles) {
        auto* plain = new QPushButton(name);
        auto* pressed = new QPushButton(QString(name) + " pressed");
        // Gives the pressed look without a mouse event, and the button stays that way while it is
        // rendered.
        pressed->setDown(true);
        auto* disabled = new QPushButton(QString(name) + " disabled");
        disabled->setEnabled(false);
        QWidget* line = row({plain, pressed, disabled}, 14);
        // The style is set once on the row that holds the three buttons, not on each button. The
        // size samples below set it on the button itself, so both ways appear in the picture.
        setButtonStyle(*line, kind);
        rows.push_back(line);
    }
    std::vector<QWidget*> sizes;
    for (const auto size : {ControlSize::mini, ControlSize::small, ControlSize::regular, ControlSize::large,
                            ControlSize::extraLarge}) {
        auto* button = new QPushButton("Size");
        setButtonStyle(*button, ButtonStyleKind::ship);
        setControlSize(*button, size);
        sizes.push_back(button);
    }
    auto* sizeRow = row(sizes, 14);
    // With one argument, setAlignment applies to the layout as a whole within its widget; it does
    // not align the single buttons.
    sizeRow->layout()->setAlignment(Qt::AlignTop);
    rows.push_back(sizeRow);
    return column(rows, 16);
}

// A sheet as the screens build one: the shared pieces around the native controls, with a dialog's
// own buttons in the footer.
std::unique_ptr<QWidget> sampleDialog() {
    auto dialog = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(dialog.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        new SheetHeader("key.fill", "App Store Connect Key", std::optional<QString>("Pocket Ledger")));
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(18, 14, 18, 14);
    bodyLayout->setSpacing(10);
    bodyLayout->addWidget(new SheetNotice(
        SheetNotice::Kind::info, "The key stays in the desktop keyring; only its ID is shown here."));
    bodyLayout->addWidget(new SheetSectionLabel("Key", QStringLiteral("key.fill")));
    auto* form = new QFormLayout;
    auto* keyID = new QLineEdit("2X9R4HXF34");
    form->addRow("Key ID", keyID);
    auto* issuer = new QLineEdit;
    // The field is left empty so that the placeholder is drawn, next to a field above that shows
    // entered text.
    issuer->setPlaceholderText("57246542-96fe-1a63-e053-0824d011072a");
    form->addRow("Issuer ID", issuer);
    auto* role = new QComboBox;
    role->addItems({"Admin", "App Manager", "Developer"});
    form->addRow("Role", role);
    auto* notes = new QTextEdit;
    notes->setPlainText("Keys are kept in the desktop keyring.\nThe file is never copied.");
    // A text edit expands into whatever height it is offered, so a fixed height keeps the form
    // compact.
    notes->setFixedHeight(56);
    form->addRow("Notes", notes);
    // One box is checked and the next is not, so both looks of the indicator are drawn. The empty
    // row label keeps them in the field column.
    auto* remember = new QCheckBox("Use for every app");
    remember->setChecked(true);
    form->addRow("", remember);
    auto* off = new QCheckBox("Send usage reports");
    form->addRow("", off);
    auto* progress = new QProgressBar;
    // The default range is 0 to 100, so 62 shows both the filled and the empty part of the bar.
    progress->setValue(62);
    form->addRow("Checking", progress);
    bodyLayout->addLayout(form);
    auto* tabs = new QTabWidget;
    auto* table = new QTableWidget(3, 3);
    table->setHorizontalHeaderLabels({"Locale", "Title", "State"});
    const char* cells[3][3] = {{"en-US", "Pocket Ledger", "Live"},
                               {"de-DE", "Taschenbuch", "Draft"},
                               {"fr-FR", "Grand livre", "Live"}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The table takes ownership of each item, so nothing here deletes them.
            table->setItem(r, c, new QTableWidgetItem(cells[r][c]));
        }
    }
    // Selects the middle row, so the selection is drawn with a plain row above and below it.
    table->selectRow(1);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    tabs->addTab(table, "Locales");
    auto* list = new QListWidget;
    for (int i = 1; i <= 12; ++i) {
        list->addItem(QStringLiteral("Build %1").arg(i));
    }
    list->setCurrentRow(2);
    // The first tab added stays current, so the picture shows the table; of this list only the tab
    // title is seen.
    tabs->addTab(list, "Builds");
    tabs->setFixedHeight(130);
    bodyLayout->addWidget(tabs);
    // Twenty rows in a height of 64 cannot all fit, so this list shows how overflowing content is
    // drawn, which the list in the hidden tab cannot.
    auto* scrolled = new QListWidget;
    for (int i = 1; i <= 20; ++i) {
        scrolled->addItem(QStringLiteral("Keyword %1").arg(i));
    }
    scrolled->setFixedHeight(64);
    bodyLayout->addWidget(scrolled);
    bodyLayout->addWidget(new ChipInput({"Pocket Ledger", "budget"}, "Add a protected term"));
    // Here the body itself has the stretch factor and takes the spare height, unlike the sample
    // sheet, which puts an empty stretch before the footer.
    layout->addWidget(body, 1);
    // The button box works outside a QDialog as an ordinary widget. No signals are connected,
    // since the buttons are only there to be drawn.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    auto* reset = new QPushButton("Reset");
    // Reset and the test button get shared styles, while OK and Cancel keep the look the dialog
    // box gives them, so the footer shows both side by side.
    setButtonStyle(*reset, ButtonStyleKind::ghost);
    auto* test = new QPushButton(symbolIcon("checkmark.seal.fill"), "Test key");
    setButtonStyle(*test, ButtonStyleKind::solid);
    layout->addWidget(new SheetFooter(
        row({new StatePill("Draft", StateTone::neutral), new StateDot(StateTone::live), reset, test}),
        buttons));
    return dialog;
}

// The menu is never opened as a popup; it is rendered like any other widget. Its entries cover an
// icon, a separator, a checked item and a disabled one. Returning it as a QWidget pointer works
// because QWidget has a virtual destructor.
std::unique_ptr<QWidget> sampleMenu() {
    auto menu = std::make_unique<QMenu>();
    menu->addAction(symbolIcon("doc.on.doc"), "Copy");
    menu->addAction(symbolIcon("square.and.arrow.up"), "Export…");
    menu->addSeparator();
    auto* checked = menu->addAction("Follow the desktop");
    checked->setCheckable(true);
    checked->setChecked(true);
    menu->addAction(symbolIcon("trash"), "Delete")->setEnabled(false);
    return menu;
}

std::unique_ptr<QWidget> flowGallery() {
    auto holder = std::make_unique<QWidget>();
    auto* flow = new FlowLayout(6, 6, holder.get());
    // With the width of 220 set in the view table, margins of 12 leave 196 for the pills, so the
    // seventeen words need several rows.
    flow->setContentsMargins(12, 12, 12, 12);
    for (const char* word : {"Every", "child", "keeps", "its", "ideal", "size;", "rows", "wrap", "at", "the",
                             "right", "edge", "like", "words", "in", "a", "paragraph."}) {
        flow->addWidget(new StatePill(word, StateTone::review));
    }
    return holder;
}

// Lists the views as name, factory and size. The name becomes part of the file name, so it must be
// unique, or a later view would overwrite the picture of an earlier one. No widget is built until
// a factory is called.
std::vector<GalleryView> galleryViews() {
    return {
        {"buttons", buttonGallery, {}},
        {"flow-layout", flowGallery, {220, 0}},
        {"chip-input",
         [] {
             // The second input has no chips, so its empty state is drawn below the filled one.
             return column(
                 {new ChipInput({"Pocket Ledger", "Ledger", "budget", "finance tracker", "expenses"},
                                "Add a protected term"),
                  new ChipInput({}, "Add a protected term")},
                 20);
         },
         {320, 200}},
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
             // One dot for each tone used in the pills, then live again at 14 to show that the
             // size can vary.
             return column({row({new StateDot(StateTone::live), new StateDot(StateTone::waiting),
                                 new StateDot(StateTone::rejected), new StateDot(StateTone::review),
                                 new StateDot(StateTone::neutral), new StateDot(StateTone::live, 14)})});
         },
         {}},
        {"sheet-notices",
         [] {
             // One notice of each kind used here. At a width of 420 the warning is too long for
             // one line, which shows the notice growing in height.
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
             // The unique_ptr is written out because a lambda returning a bare SheetHeader pointer
             // would not convert to it: that constructor is explicit. The long context line in a
             // width of 340 shows what happens when the text does not fit.
             return std::unique_ptr<QWidget>(new SheetHeader(
                 "info.circle", "Release",
                 "A Very Long Application Name For Testing · iOS · v12.4.1 · Pending Developer Release"));
         },
         {340, 60}},
        {"sheet", sampleSheet, {520, 520}},
        {"dialog-native-controls", sampleDialog, {520, 0}},
        {"menu", sampleMenu, {}},
        {"symbols",
         [] {
             auto holder = std::make_unique<QWidget>();
             auto* flow = new FlowLayout(10, 10, holder.get());
             flow->setContentsMargins(16, 16, 16, 16);
             // Walks the whole list of known symbols, so a newly added one appears in the picture
             // without a change here.
             for (const auto name : knownSymbols()) {
                 // Builds the name from pointer and length, so it does not rely on a terminating
                 // null character.
                 auto* symbol = new SymbolView(QString::fromUtf8(name.data(), static_cast<int>(name.size())),
                                               20, &DesignTokens::Palette::text);
                 symbol->setToolTip(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
                 flow->addWidget(symbol);
             }
             return holder;
         },
         {640, 0}},
        {"locale-flags",
         [] {
             QString text;
             // The codes cover several shapes: language with region, language alone as in ja and
             // eu, a script instead of a region as in zh-Hans, and a numeric region as in es-419.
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

// Writes one PNG per view and scheme, 26 for the 13 views, with names such as buttons-light.png.
// Nothing is compared with a stored picture: the test fails only if the folder cannot be made, an
// image is null or a file cannot be saved.
TEST(GalleryTest, RendersEveryViewInBothSchemes) {
    const QString folder =
        qEnvironmentVariable("VANTREL_RENDER_DIR", QDir::temp().filePath("vantrel-design-renders"));
    // mkpath creates missing parent folders and also succeeds when the folder already exists, so
    // repeated runs replace the earlier pictures.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& view : galleryViews()) {
        for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            // Built again for each scheme, so no palette or layout state carries over from the
            // light picture to the dark one.
            auto widget = view.make();
            const QImage image = testing::render(*widget, scheme, view.size);
            const QString file = QDir(folder).filePath(
                QStringLiteral("%1-%2.png")
                    .arg(QString::fromLatin1(view.name), scheme == ColorScheme::dark ? "dark" : "light"));
            // A null image ends the whole test, because there is nothing to save. A failed save
            // below is only recorded, and the remaining views are still rendered.
            ASSERT_FALSE(image.isNull()) << view.name;
            EXPECT_TRUE(image.save(file)) << file.toStdString();
        }
    }
}

}  // namespace
}  // namespace vantrel::app
