/*
 * Builds an app's settings page: brand voice and glossary, the app's own App Store Connect key,
 * and the build switches. The three blocks save differently. Brand voice, source locale, protected
 * terms and build switches are handed over as soon as they change; the key fields fill an
 * AppKeyBlockModel that waits for the Save button; the glossary runs through its own model and
 * binding. reload() reads the stored state when the tab is built and when it is shown, and the
 * refresh methods copy it into the widgets. filling_ marks such copying, so that the text editors'
 * handlers do not take it for typing.
 */
#include "Vantrel/Settings/Views/AppSettingsTab.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Core/Metadata/AppleLocales.hpp"
#include "Vantrel/Coachmarks/Views/CoachmarkAnchors.hpp"
#include "Vantrel/Design/ChipInput.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/SheetNotice.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Metadata/GlossaryBinding.hpp"
#include "Vantrel/Metadata/GlossaryEditorModel.hpp"
#include "Vantrel/Metadata/Views/GlossaryEditor.hpp"
#include "Vantrel/Settings/Views/ASCKeyGuideSheet.hpp"
#include "Vantrel/Settings/Views/SettingsForm.hpp"

namespace vantrel::app {

namespace {

using P = DesignTokens::Palette;
using Switch = BuildAutomationSettings::Switch;

constexpr double captionPoints = 11;
// The key block's one control, named by the texts that point at it.
constexpr const char* ownKeyControl = "Use a key of its own for this app";

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// The shown widgets work with Qt strings and the settings models with std::string, so lists are
// converted at this border in both directions; order and duplicates are kept.
std::vector<std::string> toStd(const QStringList& list) {
    std::vector<std::string> result;
    for (const auto& item : list)
        result.push_back(item.toStdString());
    return result;
}

QStringList toQt(const std::vector<std::string>& list) {
    QStringList result;
    for (const auto& item : list)
        result << fromStd(item);
    return result;
}

// The card every block is: the chip colour faintly, a hairline outline, rounded.
RoundedPanel* blockCard(QWidget* parent) {
    auto* card = new RoundedPanel(&P::chip, 0.45, RoundedPanel::Outline{&P::border, 0.5, 1}, 10, parent);
    // With the Maximum policy a card does not grow beyond its natural height; spare room goes to
    // the stretch at the end of the page instead of pulling the cards apart.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return card;
}

// The stretch between the title and the optional trailing widget pushes that widget to the right
// edge. The row takes it over as a child, so a caller may create it without a parent.
QWidget* blockHeader(const QString& symbol, const QString& title, QWidget* parent,
                     QWidget* trailing = nullptr) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(new SymbolView(symbol, 14, &P::ship, row));
    layout->addWidget(formLabel(title, calloutPoints, QFont::DemiBold, &P::text, row));
    layout->addStretch(1);
    if (trailing) {
        trailing->setParent(row);
        layout->addWidget(trailing);
    }
    return row;
}

// The line sits in a holder because the inset is a left margin of the holder's layout. An inset of
// 0 runs across the card, and 16 starts the line where the rows' text starts.
QWidget* divider(QWidget* parent, int inset) {
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(inset, 0, 0, 0);
    auto* line = new RoundedPanel(&P::border, 1, std::nullopt, 0, holder);
    line->setFixedHeight(1);
    layout->addWidget(line);
    return holder;
}

// Starts hidden so that a block without an error leaves no empty line; showError() decides from
// then on. The parent may be null when settingRow() will adopt the label.
TokenLabel* errorLabel(QWidget* parent) {
    auto* label = formLabel({}, captionPoints, QFont::Normal, &P::danger, parent, true);
    label->hide();
    return label;
}

// No error empties the label and hides it, so a message disappears as soon as a later change
// succeeds.
void showError(TokenLabel* label, const std::optional<std::string>& error) {
    label->setText(fromStd(error.value_or("")));
    label->setVisible(error.has_value());
}

// A setting of the brand voice card: its title and help over the control, then its error line.
QWidget* settingRow(const QString& title, const QString& help, QWidget* control, TokenLabel* error,
                    QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(6);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(3);
    labels->addWidget(formLabel(title, calloutPoints, QFont::Medium, &P::text, row));
    if (!help.isEmpty())
        labels->addWidget(formLabel(help, captionPoints, QFont::Normal, &P::textDim, row, true));
    layout->addLayout(labels);
    control->setParent(row);
    layout->addWidget(control);
    // The error line is optional; the glossary row passes null because it has no such label here.
    if (error) {
        error->setParent(row);
        layout->addWidget(error);
    }
    return row;
}

QLineEdit* keyField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setFont(designFont(calloutPoints, QFont::Normal, FontDesign::monospaced));
    return field;
}

// Puts a small caption over a control and takes the control over as its child, which lets the
// fields be created without a parent.
QWidget* labelled(const QString& label, QWidget* control, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(formLabel(label, captionPoints, QFont::Bold, &P::textDim, column));
    control->setParent(column);
    layout->addWidget(control);
    return column;
}

// Markdown-like lines of our own with outside text escaped inside them.
QString escaped(const std::string& text) {
    // Needed wherever a name or an id from outside goes into a rich text label: an app called "A
    // <b> C" must appear letter for letter and not switch the rest to bold.
    return fromStd(text).toHtmlEscaped();
}

QString codeSpan(const std::string& text) {
    return QStringLiteral("<code>") + escaped(text) + QStringLiteral("</code>");
}

}  // namespace

// build_ takes the bundle id from brandVoiceSettings_, which in turn is built from deps_. Members
// are initialised in the order of their declaration in the class, so these three must stay
// declared in that order. If the app is not found, the bundle id is empty. The parameter has been
// moved from, so everything after the first initialiser reads deps_.
AppSettingsTab::AppSettingsTab(Dependencies dependencies, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(dependencies)),
      brandVoiceSettings_(deps_.key.store, deps_.appID, deps_.clock),
      build_(BuildConfigStore(*deps_.settings, deps_.buildMirror),
             brandVoiceSettings_.app() ? brandVoiceSettings_.app()->bundleId : std::string()) {
    setObjectName(QStringLiteral("appSettingsTab"));
    key_ = new AppKeyBlockModel(deps_.appID, deps_.key, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A scroll bar that is always there keeps the width of the content the same when blocks open
    // or close and the page's height changes.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("appSettingsContent"));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(24, 24, 24, 16);
    auto* column = new QVBoxLayout;
    column->setSpacing(22);
    auto* columnHolder = new QWidget(content);
    // The column takes the window's width up to 780; beyond that the stretch added after it takes
    // the rest, which keeps the blocks at the left.
    columnHolder->setMaximumWidth(780);
    columnHolder->setLayout(column);
    column->setContentsMargins(0, 0, 0, 0);
    // The make methods also set the widget pointers that the refresh methods use without a null
    // check, so all four must run before the first refresh.
    column->addWidget(makeHeader());
    column->addWidget(makeBrandVoiceBlock());
    column->addWidget(makeKeyBlock());
    column->addWidget(makeBuildBlock());
    column->addStretch(1);
    row->addWidget(columnHolder, 1);
    row->addStretch(0);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Connected when the blocks exist, since refreshKey() writes to their widgets. The reload()
    // that follows fills the page for the first time.
    connect(key_, &AppKeyBlockModel::changed, this, &AppSettingsTab::refreshKey);
    reload();
}

// Defined in this file, where GlossaryEditorModel and GlossaryBinding are complete types, as
// deleting them through the unique_ptr members requires.
AppSettingsTab::~AppSettingsTab() = default;

QWidget* AppSettingsTab::makeHeader() {
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("appSettingsHeader"));
    auto* layout = new QVBoxLayout(header_);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(6);
    name_ = new TokenLabel({}, designFont(17, QFont::DemiBold), &P::text, header_);
    // The app's name is outside text; as plain text, characters that look like markup are shown as
    // they are.
    name_->setTextFormat(Qt::PlainText);
    layout->addWidget(name_);
    // The sentence spells out the checkbox's label itself and does not use ownKeyControl, so a
    // change of that constant has to be made here too.
    auto* intro = new TokenLabel(
        QStringLiteral(
            "Per-app credentials and build behavior. By default this app uses the global App Store "
            "Connect key from <b>Settings → App Store Connect</b> — tick <b>Use a key of its own for "
            "this app</b> below to give it its own key."),
        designFont(calloutPoints), &P::textDim, header_);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    coachmarkAnchor(header_, CoachmarkStep::settings);
    return header_;
}

// Each control of this block hands its value to brandVoiceSettings_ on change and then reads
// error() at once, before another setter can replace it, into the error line of its own row.
QWidget* AppSettingsTab::makeBrandVoiceBlock() {
    auto* card = blockCard(this);
    card->setObjectName(QStringLiteral("brandVoiceBlock"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        blockHeader(QStringLiteral("text.quote"), QStringLiteral("Brand voice & translator"), card));
    layout->addWidget(divider(card, 0));

    brandVoice_ = new QPlainTextEdit;
    brandVoice_->setObjectName(QStringLiteral("brandVoiceEditor"));
    brandVoice_->setFont(designFont(calloutPoints));
    brandVoice_->setMinimumHeight(110);
    brandVoice_->setMaximumHeight(200);
    brandVoiceError_ = errorLabel(nullptr);
    layout->addWidget(settingRow(
        QStringLiteral("Brand voice"),
        QStringLiteral(
            "Plain-language description of your tone, audience, and positioning. The translator uses "
            "this for every cell."),
        brandVoice_, brandVoiceError_, card));
    // textChanged also fires for setPlainText(), unlike QLineEdit's textEdited. Without the check
    // of filling_, loading the stored text would store it again.
    connect(brandVoice_, &QPlainTextEdit::textChanged, this, [this] {
        if (filling_)
            return;
        brandVoiceSettings_.setBrandVoice(brandVoice_->toPlainText().toStdString());
        showError(brandVoiceError_, brandVoiceSettings_.error());
    });
    layout->addWidget(divider(card, 16));

    sourceLocale_ = new QComboBox;
    sourceLocale_->setObjectName(QStringLiteral("sourceLocalePicker"));
    sourceLocale_->setMaximumWidth(320);
    // The locale code is stored as the item's data next to the readable text, so the handler and
    // refreshBrandVoice() work with the code and do not depend on how the entry is worded.
    for (const auto code : AppleLocales::all) {
        const std::string text(code);
        sourceLocale_->addItem(
            fromStd(text) + QStringLiteral(" · ") + fromStd(AppleLocales::displayName(code)), fromStd(text));
    }
    sourceLocaleError_ = errorLabel(nullptr);
    auto* pickerRow = new QWidget;
    auto* pickerLayout = new QHBoxLayout(pickerRow);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    sourceLocale_->setParent(pickerRow);
    pickerLayout->addWidget(sourceLocale_, 1);
    pickerLayout->addStretch(0);
    layout->addWidget(settingRow(QStringLiteral("Source locale"),
                                 QStringLiteral("Translations are derived from this locale's text."),
                                 pickerRow, sourceLocaleError_, card));
    // activated is emitted when the user picks an entry, not for setCurrentIndex(), so this
    // handler needs no check of filling_.
    connect(sourceLocale_, &QComboBox::activated, this, [this](int index) {
        brandVoiceSettings_.setSourceLocale(sourceLocale_->itemData(index).toString().toStdString());
        showError(sourceLocaleError_, brandVoiceSettings_.error());
    });
    layout->addWidget(divider(card, 16));

    terms_ = new ChipInput({}, QStringLiteral("Add a term and press Return"));
    terms_->setObjectName(QStringLiteral("protectedTerms"));
    termsError_ = errorLabel(nullptr);
    layout->addWidget(settingRow(
        QStringLiteral("Protected terms"),
        QStringLiteral(
            "Brand names, product names, or anything Kestrio must keep verbatim across every locale."),
        terms_, termsError_, card));
    // The signal carries the complete list of terms, so adding and removing one are handled alike:
    // the stored list is replaced as a whole.
    connect(terms_, &ChipInput::itemsChanged, this, [this](const QStringList& items) {
        brandVoiceSettings_.setProtectedTerms(toStd(items));
        showError(termsError_, brandVoiceSettings_.error());
    });
    layout->addWidget(divider(card, 16));

    // The model comes first because the binding and the editor are both built on it. The binding
    // also connects it with the app's store and change source; deps_.key.changes is dereferenced
    // here and must not be null. The clock is copied into the lambda, so the lambda does not need
    // this tab.
    glossary_ = std::make_unique<GlossaryEditorModel>();
    glossaryBinding_ =
        std::make_unique<GlossaryBinding>(deps_.key.store, *deps_.key.changes, deps_.appID, *glossary_,
                                          [clock = deps_.clock] { return clock->now(); });
    auto* editor = new GlossaryEditor(*glossary_, glossaryBinding_.get());
    layout->addWidget(settingRow(QStringLiteral("Glossary"),
                                 QStringLiteral("Force a specific translation per locale, e.g. \"invoice\" → "
                                                "\"Rechnung\" only in de-DE."),
                                 editor, nullptr, card));
    layout->addWidget(divider(card, 0));

    auto* note = new RoundedPanel(&P::ship, 0.06, std::nullopt, 0, card);
    auto* noteLayout = new QHBoxLayout(note);
    noteLayout->setContentsMargins(16, 10, 16, 10);
    noteLayout->setSpacing(8);
    noteLayout->addWidget(new SymbolView(QStringLiteral("info.circle.fill"), 12, &P::ship, note), 0,
                          Qt::AlignTop);
    noteLayout->addWidget(
        formLabel(
            QStringLiteral("Cache keys hash brand voice + protected terms + glossary + model — any change "
                           "here means the next translation runs fresh."),
            captionPoints, QFont::Normal, &P::textDim, note, true),
        1);
    layout->addWidget(note);
    return card;
}

// Builds the custom form and the default view in the same card; refreshKey() shows one of them,
// depending on the switch. What is typed goes into the public fields of key_ and stays there until
// Save calls key_->save().
QWidget* AppSettingsTab::makeKeyBlock() {
    auto* card = blockCard(this);
    card->setObjectName(QStringLiteral("keyBlock"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Says what ticking it does: unticked, the default key is in use.
    custom_ = new QCheckBox(QString::fromUtf8(ownKeyControl));
    custom_->setObjectName(QStringLiteral("customSwitch"));
    custom_->setFont(designFont(captionPoints));
    auto* header =
        blockHeader(QStringLiteral("key.fill"), QStringLiteral("App Store Connect API key"), card, custom_);
    // The view below brings a top margin of 10 of its own, so the header's bottom margin is
    // dropped; the sides become 14 to line up with that view.
    header->layout()->setContentsMargins(14, 14, 14, 0);
    layout->addWidget(header);
    // clicked comes from the user and not from setChecked(), so refreshKey() can set the box
    // without calling the model again.
    connect(custom_, &QCheckBox::clicked, this, [this](bool on) { key_->setUseCustom(on); });

    customForm_ = new QWidget(card);
    customForm_->setObjectName(QStringLiteral("customForm"));
    auto* form = new QVBoxLayout(customForm_);
    form->setContentsMargins(14, 10, 14, 14);
    form->setSpacing(10);
    customLine_ = new TokenLabel({}, designFont(captionPoints), &P::textDim, customForm_);
    customLine_->setObjectName(QStringLiteral("customLine"));
    customLine_->setTextFormat(Qt::RichText);
    customLine_->setWordWrap(true);
    form->addWidget(customLine_);
    keyNotice_ = new SheetNotice(SheetNotice::Kind::warning, {},
                                 QStringLiteral("exclamationmark.triangle.fill"), customForm_);
    form->addWidget(keyNotice_);
    guide_ = formButton(QStringLiteral("Show me where to find these"),
                        QStringLiteral("questionmark.circle.fill"), ButtonStyleKind::ghost, customForm_);
    setControlSize(*guide_, ControlSize::small);
    form->addWidget(guide_, 0, Qt::AlignLeft);
    // Without desktop services the button does nothing, because the sheet needs them to open the
    // browser. open() returns at once, so the sheet lives on the heap and deletes itself when
    // closed.
    connect(guide_, &QPushButton::clicked, this, [this] {
        if (!deps_.desktop)
            return;
        auto* sheet = new ASCKeyGuideSheet(*deps_.desktop, window());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    keyID_ = keyField(nullptr);
    keyID_->setObjectName(QStringLiteral("keyIDField"));
    form->addWidget(labelled(QStringLiteral("Key ID"), keyID_, customForm_));
    issuerID_ = keyField(nullptr);
    issuerID_->setObjectName(QStringLiteral("issuerIDField"));
    form->addWidget(labelled(QStringLiteral("Issuer ID"), issuerID_, customForm_));
    vendor_ = keyField(nullptr);
    vendor_->setObjectName(QStringLiteral("vendorField"));
    form->addWidget(
        labelled(QStringLiteral("Vendor number (optional, for Revenue tab)"), vendor_, customForm_));
    pem_ = new QPlainTextEdit;
    pem_->setObjectName(QStringLiteral("privateKeyEditor"));
    pem_->setFont(designFont(captionPoints, QFont::Normal, FontDesign::monospaced));
    pem_->setMinimumHeight(110);
    pem_->setMaximumHeight(220);
    form->addWidget(labelled(QStringLiteral(".p8 private key (PEM)"), pem_, customForm_));
    // These are plain assignments that emit no signal, so typing does not set off refreshKey().
    // The model therefore holds the typed text when Save is pressed, with no need to read the
    // fields again.
    connect(keyID_, &QLineEdit::textEdited, this,
            [this](const QString& text) { key_->keyID = text.toStdString(); });
    connect(issuerID_, &QLineEdit::textEdited, this,
            [this](const QString& text) { key_->issuerID = text.toStdString(); });
    connect(vendor_, &QLineEdit::textEdited, this,
            [this](const QString& text) { key_->vendorNumber = text.toStdString(); });
    // The editor offers no signal for user edits alone, so filling_ has to tell the model's own
    // text from typing.
    connect(pem_, &QPlainTextEdit::textChanged, this, [this] {
        if (!filling_)
            key_->pem = pem_->toPlainText().toStdString();
    });

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    save_ = formButton(QStringLiteral("Save"), {}, ButtonStyleKind::solid, customForm_);
    save_->setObjectName(QStringLiteral("keySave"));
    pick_ = formButton(QStringLiteral("Pick .p8 file…"), {}, std::nullopt, customForm_);
    pick_->setObjectName(QStringLiteral("keyPick"));
    status_ = formLabel({}, captionPoints, QFont::Normal, &P::textDim, customForm_, true);
    status_->setObjectName(QStringLiteral("keyStatus"));
    actions->addWidget(save_);
    actions->addWidget(pick_);
    actions->addStretch(1);
    actions->addWidget(status_, 2);
    form->addLayout(actions);
    connect(save_, &QPushButton::clicked, this, [this] { key_->save(); });
    // The file picker is optional like the desktop services; without one a click has no effect.
    connect(pick_, &QPushButton::clicked, this, [this] {
        if (deps_.files)
            key_->pickPrivateKeyFile(*deps_.files);
    });
    layout->addWidget(customForm_);

    // The counterpart of the custom form: it says which default key is in use or, in the warning
    // colour, that there is none. Its status line is separate from the form's because the two are
    // not visible together.
    defaultView_ = new QWidget(card);
    defaultView_->setObjectName(QStringLiteral("defaultView"));
    auto* defaults = new QHBoxLayout(defaultView_);
    defaults->setContentsMargins(14, 10, 14, 14);
    defaults->setSpacing(8);
    defaults->addWidget(
        new SymbolView(QStringLiteral("checkmark.circle.fill"), 14, &P::success, defaultView_), 0,
        Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    defaultSummary_ = new TokenLabel({}, designFont(calloutPoints), &P::text, defaultView_);
    defaultSummary_->setObjectName(QStringLiteral("defaultSummary"));
    defaultSummary_->setTextFormat(Qt::RichText);
    lines->addWidget(defaultSummary_);
    // The label is put together from ownKeyControl, so the help names the checkbox exactly as it
    // is written above.
    auto* help = formLabel(QStringLiteral("Set defaults in Settings → App Store Connect, or tick \u201C") +
                               QString::fromUtf8(ownKeyControl) +
                               QStringLiteral("\u201D above to give this app its own key."),
                           captionPoints, QFont::Normal, &P::textDim, defaultView_, true);
    help->setObjectName(QStringLiteral("defaultHelp"));
    lines->addWidget(help);
    defaultStatus_ = formLabel({}, captionPoints, QFont::Normal, &P::textDim, defaultView_, true);
    defaultStatus_->setObjectName(QStringLiteral("defaultStatus"));
    lines->addWidget(defaultStatus_);
    defaults->addLayout(lines, 1);
    layout->addWidget(defaultView_);
    return card;
}

// Makes one row for each entry of allSwitches. The value of the enumerator is the index into
// buildSwitches_ and buildErrors_, so the values must count up from 0 and stay within those
// arrays.
QWidget* AppSettingsTab::makeBuildBlock() {
    auto* card = blockCard(this);
    card->setObjectName(QStringLiteral("buildBlock"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        blockHeader(QStringLiteral("shippingbox.fill"), QStringLiteral("Build & upload"), card));
    layout->addWidget(divider(card, 0));
    for (const Switch which : BuildAutomationSettings::allSwitches) {
        const auto index = static_cast<std::size_t>(which);
        // The header's own line already stands above the first row, so the switch with value 0
        // gets no divider. This expects that switch to come first in allSwitches.
        if (index > 0)
            layout->addWidget(divider(card, 16));
        auto* row = new QWidget(card);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(16, 12, 16, 12);
        rowLayout->setSpacing(12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        const QString title = BuildAutomationSettings::title(which);
        texts->addWidget(formLabel(title, calloutPoints, QFont::Medium, &P::text, row));
        texts->addWidget(formLabel(BuildAutomationSettings::help(which), captionPoints, QFont::Normal,
                                   &P::textDim, row, true));
        buildErrors_[index] = errorLabel(row);
        texts->addWidget(buildErrors_[index]);
        rowLayout->addLayout(texts, 1);
        auto* toggle = new QCheckBox(row);
        // The checkbox carries no text, as the title is a separate label; without this name a
        // screen reader would have nothing to announce for it.
        toggle->setAccessibleName(title);
        rowLayout->addWidget(toggle, 0, Qt::AlignVCenter);
        buildSwitches_[index] = toggle;
        // The switch is captured by value because the loop variable is gone when the click comes.
        // After set() all rows are drawn again from build_, so the box shows what the settings
        // report and not just what was clicked, and an error shown on another row is brought up to
        // date too.
        connect(toggle, &QCheckBox::clicked, this, [this, which](bool on) {
            build_.set(which, on);
            refreshBuild();
        });
        layout->addWidget(row);
    }
    // The divider and the coloured panel share one widget, so refreshBuild() can show or hide them
    // together and no stray line is left at the bottom of the card.
    buildNotice_ = new QWidget(card);
    buildNotice_->setObjectName(QStringLiteral("buildNotice"));
    auto* noticeLayout = new QVBoxLayout(buildNotice_);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    noticeLayout->setSpacing(0);
    noticeLayout->addWidget(divider(buildNotice_, 0));
    auto* notice = new RoundedPanel(&P::warning, 0.06, std::nullopt, 0, buildNotice_);
    auto* inner = new QHBoxLayout(notice);
    inner->setContentsMargins(16, 10, 16, 10);
    inner->setSpacing(6);
    inner->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12, &P::warning, notice),
                     0, Qt::AlignTop);
    inner->addWidget(formLabel(BuildAutomationSettings::noticeText(), captionPoints, QFont::Normal,
                               &P::warning, notice, true),
                     1);
    noticeLayout->addWidget(notice);
    layout->addWidget(buildNotice_);
    return card;
}

// Reads everything again when the tab comes into view, since the data may have changed elsewhere.
// Show events from the window system, as after restoring a minimised window, are left out, so they
// do not reload the key fields while someone is working in them.
void AppSettingsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        reload();
}

// The three parts are refreshed in different ways: the brand voice is read directly, the key block
// is redrawn through the model's changed signal, and the build switches need the explicit
// refreshBuild() after loading.
void AppSettingsTab::reload() {
    refreshBrandVoice();
    key_->load();
    build_.load();
    refreshBuild();
}

// If the app cannot be found, the widgets keep what they show. The glossary is not handled here,
// as it has its own binding.
void AppSettingsTab::refreshBrandVoice() {
    const auto app = brandVoiceSettings_.app();
    if (!app)
        return;
    filling_ = true;
    name_->setText(fromStd(app->displayName));
    // Setting the text puts the cursor at the start and clears the undo history, so it is done
    // only when the stored text differs from what the editor holds.
    if (brandVoice_->toPlainText() != fromStd(app->brandVoice))
        brandVoice_->setPlainText(fromStd(app->brandVoice));
    // findData() gives -1 for a code that is not in the list, and setCurrentIndex(-1) then leaves
    // the picker without a selection instead of showing a wrong locale.
    sourceLocale_->setCurrentIndex(sourceLocale_->findData(fromStd(app->sourceLocale)));
    if (terms_->items() != toQt(app->protectedTerms))
        terms_->setItems(toQt(app->protectedTerms));
    filling_ = false;
}

// Runs on each changed signal of the key model and copies its state into both views, including the
// one that is hidden, so that flipping the switch shows current text.
void AppSettingsTab::refreshKey() {
    const auto& m = *key_;
    const bool custom = m.useCustom();
    custom_->setChecked(custom);
    customForm_->setVisible(custom);
    defaultView_->setVisible(!custom);

    const auto app = brandVoiceSettings_.app();
    // This label is rich text, so the app's name and the storage name are escaped before they are
    // joined with the tags. An app that is not found gives an empty name.
    customLine_->setText(QStringLiteral("Editing custom credentials for <b>") +
                         escaped(app ? app->displayName : std::string()) +
                         QStringLiteral("</b>. These overrides are stored under ") + codeSpan(m.nameSpace()) +
                         QStringLiteral("; the private key is kept in your desktop keyring."));
    keyNotice_->setText(fromStd(m.notice().value_or("")));
    keyNotice_->setVisible(m.notice().has_value());
    // Of the four fields only the PEM editor reacts to being filled, because the others listen to
    // textEdited; the flag is for its handler. The comparisons keep the cursor in place in fields
    // whose text has not changed.
    filling_ = true;
    if (keyID_->text() != fromStd(m.keyID))
        keyID_->setText(fromStd(m.keyID));
    if (issuerID_->text() != fromStd(m.issuerID))
        issuerID_->setText(fromStd(m.issuerID));
    if (vendor_->text() != fromStd(m.vendorNumber))
        vendor_->setText(fromStd(m.vendorNumber));
    if (pem_->toPlainText() != fromStd(m.pem))
        pem_->setPlainText(fromStd(m.pem));
    filling_ = false;
    // A placeholder is visible only while the editor is empty. It tells the user that an empty
    // editor does not mean that no key is stored.
    pem_->setPlaceholderText(
        m.hasStoredPrivateKey()
            ? QStringLiteral("A private key is stored for this app. Paste another to replace it.")
            : QString());
    status_->setText(fromStd(m.saveStatus().value_or("")));
    status_->setVisible(m.saveStatus().has_value());

    // The colour is set in both branches, because the label is reused: a default key added after
    // the warning was shown must bring the normal colour back.
    if (m.defaultKeyID()) {
        defaultSummary_->setText(QStringLiteral("Using default — Key ID ") + codeSpan(*m.defaultKeyID()));
        defaultSummary_->setColorRole(&P::text);
    } else {
        defaultSummary_->setText(QStringLiteral("No default ASC credentials configured."));
        defaultSummary_->setColorRole(&P::warning);
    }
    defaultStatus_->setText(fromStd(m.defaultStatus().value_or("")));
    defaultStatus_->setVisible(m.defaultStatus().has_value());
}

// Brings the switches in line with build_ after a load or a click. setChecked() emits no clicked,
// so this does not call build_.set() again.
void AppSettingsTab::refreshBuild() {
    for (const Switch which : BuildAutomationSettings::allSwitches) {
        const auto index = static_cast<std::size_t>(which);
        buildSwitches_[index]->setChecked(build_.isOn(which));
        // At most one switch matches, and with no error reported none does. error() is
        // dereferenced just for that row, which relies on build_ holding a message whenever
        // errorSwitch() names a switch; the other rows are emptied and hidden.
        const bool failed = build_.errorSwitch() == which;
        buildErrors_[index]->setText(failed ? *build_.error() : QString());
        buildErrors_[index]->setVisible(failed);
    }
    buildNotice_->setVisible(build_.showsNotice());
}

}  // namespace vantrel::app
