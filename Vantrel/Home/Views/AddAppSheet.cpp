/*
 * Builds the window-modal dialog that adds an app, either from an import list or through a form
 * filled in by hand. The form is a view of AddAppSheetModel: typing goes into the model through
 * edit(), and the model's signals bring fields, lookup status and creation state back to the
 * widgets through showFields(), showLookup() and showState(). The sheet itself keeps just the
 * mode, the last creation error and the duplicate found. Creating ends in the onCreate_ callback
 * followed by accept(). The form's widgets must exist before a show method or setMode() runs,
 * which fixes the order of the constructor.
 */
#include "Vantrel/Home/Views/AddAppSheet.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "Core/Foundation/Paths.hpp"
#include "Core/Foundation/Text.hpp"
#include "Vantrel/Design/ActivityIndicator.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Home/Views/ImportAppsView.hpp"

namespace vantrel::app {

namespace {

using Fields = AddAppSheetModel::Fields;
using LookupState = AddAppSheetModel::LookupState;

// std::string is read as UTF-8 here and written as UTF-8 by str(), so a text that goes to the
// model and back compares equal in showText().
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

std::string str(const QString& text) {
    return text.toStdString();
}

// The parent owns the label. Wrapping lets a long explanation grow in height instead of widening
// the form.
TokenLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new TokenLabel(text, designFont(11), &DesignTokens::Palette::textDim, parent);
    label->setWordWrap(true);
    return label;
}

QLineEdit* field(const QString& placeholder, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    return edit;
}

// Sets the text unless it is already shown, so typing keeps its cursor.
void showText(QLineEdit& edit, const std::string& text) {
    if (edit.text() != qs(text))
        edit.setText(qs(text));
}

}  // namespace

// makeModel() reads deps_, so deps_ has to be declared before model_ in the class: members are
// initialised in the order of declaration, not of this list. The body then builds both pages,
// connects the model, draws its present state once and picks the first mode last.
AddAppSheet::AddAppSheet(Dependencies dependencies, OnCreate onCreate, QWidget* parent)
    : QDialog(parent), deps_(std::move(dependencies)), onCreate_(std::move(onCreate)), model_(makeModel()) {
    setObjectName(QStringLiteral("addAppSheet"));
    setWindowTitle(QStringLiteral("Add App"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(620, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* picker = new QWidget(this);
    picker->setObjectName(QStringLiteral("modePicker"));
    picker->setAccessibleName(QStringLiteral("Mode"));
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(18, 14, 18, 6);
    pickerRow->setSpacing(0);
    modes_ = new QButtonGroup(this);
    modes_->setExclusive(true);
    const std::pair<Mode, QString> segments[] = {
        {Mode::importFromASC, QStringLiteral("Import from App Store Connect")},
        {Mode::manual, QStringLiteral("Add manually")}};
    for (const auto& [mode, title] : segments) {
        auto* segment = new QPushButton(title, picker);
        segment->setCheckable(true);
        segment->setAutoDefault(false);  // a focused segment leaves Return to the mode's action
        setButtonStyle(*segment, ButtonStyleKind::primaryGradient);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The button's id is the Mode value itself, which lets idClicked and setMode() convert
        // between the two with a plain cast.
        modes_->addButton(segment, static_cast<int>(mode));
        pickerRow->addWidget(segment);
    }
    // idClicked comes from a click and not from setChecked(), so the check that setMode() sets
    // does not call setMode() again. A click on the segment already chosen does arrive here, and
    // starts the import list anew.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) { setMode(static_cast<Mode>(id)); });
    layout->addWidget(picker);

    auto* contentHolder = new QWidget(this);
    content_ = new QStackedLayout(contentHolder);
    // This holder is a lasting page of the stack. setMode() deletes and rebuilds just the
    // ImportAppsView inside it, so the stack keeps its two pages whichever mode is shown.
    importHolder_ = new QWidget(contentHolder);
    auto* importLayout = new QVBoxLayout(importHolder_);
    importLayout->setContentsMargins(0, 0, 0, 0);
    content_->addWidget(importHolder_);
    manual_ = makeForm();
    content_->addWidget(manual_);
    layout->addWidget(contentHolder, 1);

    // An edit can change whether the form may be submitted, so the state is drawn along with the
    // fields; otherwise the Create button would keep its old enabled state.
    connect(model_.get(), &AddAppSheetModel::fieldsChanged, this, [this] {
        showFields();
        showState();
    });
    connect(model_.get(), &AddAppSheetModel::lookupStatusChanged, this, &AddAppSheet::showLookup);
    connect(model_.get(), &AddAppSheetModel::creatingChanged, this, &AddAppSheet::showState);
    // The tick for pulling is read when the app has been created, not when Create was pressed. The
    // callback runs before accept() closes the sheet.
    connect(model_.get(), &AddAppSheetModel::created, this, [this](const ManagedApp& app) {
        onCreate_(app.id, model_->fields().pullOnCreate);
        accept();
    });
    // Takes the failures that arrive by signal; those thrown by startCreate() are caught in
    // create(). duplicate_ was cleared by create(), so this error shows without the button that
    // opens an existing app.
    connect(model_.get(), &AddAppSheetModel::createFailed, this, [this](const QString& message) {
        creationError_ = message;
        showState();
    });
    // Signals report changes only, so the first state has to be drawn by hand. Without these calls
    // the error section and the activity indicators would not be hidden to match the model.
    showFields();
    showLookup();
    showState();
    // Import is the opening mode when there is a global key, the form when there is none. This
    // comes after makeForm(), because setMode() ends by using the default button, which can be the
    // form's.
    setMode(deps_.hasGlobalKey ? Mode::importFromASC : Mode::manual);

    // Return is the sheet's before the focused control's: where the desktop lets Return press a
    // focused button or tick box, a focused row of the import list would flip its tick instead.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Key_Return is the main key and Key_Enter the one on the keypad, so each needs its own
        // shortcut.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &AddAppSheet::pressDefault);
    }
}

std::unique_ptr<AddAppSheetModel> AddAppSheet::makeModel() const {
    return std::make_unique<AddAppSheetModel>(deps_.keychain, deps_.lookupClients, deps_.pool);
}

// Switches the page and moves the default button with it. It is safe to call for the mode already
// shown, but in import mode that throws away the current list and its ticks.
void AddAppSheet::setMode(Mode mode) {
    mode_ = mode;
    modes_->button(static_cast<int>(mode))->setChecked(true);
    if (mode == Mode::importFromASC) {
        // The list starts anew each time it is shown; the form keeps its values.
        delete importView_;
        // The factory holds copies of these and a pointer to the pool rather than the sheet
        // itself, so it does not depend on the sheet's members. The pool has to outlive the
        // factory.
        auto keychain = deps_.keychain;
        auto clients = deps_.lookupClients;
        TaskPool* pool = &deps_.pool;
        auto forms = [keychain, clients, pool] {
            return std::make_unique<AddAppSheetModel>(keychain, clients, *pool);
        };
        // The import view gets the same onCreate_ callback as the form, and a second callback
        // through which it can reject the whole sheet. The holder is its parent, yet setMode()
        // deletes it earlier whenever the mode is set.
        importView_ = new ImportAppsView(
            std::make_unique<ImportAppsModel>(deps_.importClient, forms, deps_.apps, deps_.store, deps_.pool),
            onCreate_, [this] { reject(); }, importHolder_);
        importHolder_->layout()->addWidget(importView_);
        content_->setCurrentWidget(importHolder_);
    } else {
        delete importView_;
        // The pointer must be cleared here, as the next setMode() deletes whatever it holds. The
        // import branch needs no such line because it assigns a new view straight away.
        importView_ = nullptr;
        content_->setCurrentWidget(manual_);
    }
    defaultButton()->setDefault(true);
}

// The one place that decides what Return means; setMode() and pressDefault() both ask it. Without
// an import view it falls back to Create.
QPushButton* AddAppSheet::defaultButton() const {
    return mode_ == Mode::importFromASC && importView_ ? importView_->importButton() : createButton_;
}

void AddAppSheet::keyPressEvent(QKeyEvent* event) {
    // The dialog's own default moves to whichever button last had the focus, and back to the first
    // default it had, which may be the hidden mode's: Return always means the shown mode's action.
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter arrives with KeypadModifier set, so that bit is masked out before the test for
    // no modifiers. Shift+Return keeps its modifier, fails the test and goes on to QDialog.
    if (isReturn && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        pressDefault();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Uses click(), so Return takes the same path as the mouse. With the button disabled nothing
// happens, and keyPressEvent() still accepts the key, which keeps QDialog from pressing another
// button.
void AddAppSheet::pressDefault() {
    if (QPushButton* button = defaultButton(); button->isEnabled())
        button->click();
}

// Creates the form's widgets and connects them, but fills in no values; showFields(), showLookup()
// and showState() do that and rely on the pointers set here. The page is a scroll area with the
// sections, then the error section and the footer, which stay outside the scrolled part.
QWidget* AddAppSheet::makeForm() {
    auto* page = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent on purpose of ownership: setWidget() at the end of the sections hands
    // it to the scroll area.
    auto* form = new QWidget;
    auto* sections = new QVBoxLayout(form);
    sections->setContentsMargins(18, 8, 18, 8);
    sections->setSpacing(12);

    // Identity.
    auto* identity = new QGroupBox(QStringLiteral("Identity"), form);
    auto* identityRows = new QFormLayout(identity);
    displayName_ = field(QStringLiteral("e.g. Quillora"), identity);
    identityRows->addRow(QStringLiteral("Display name"), displayName_);
    bundleId_ = field(QStringLiteral("e.g. com.example.app"), identity);
    identityRows->addRow(QStringLiteral("Bundle ID"), bundleId_);
    auto* idRow = new QHBoxLayout;
    appStoreId_ = field(QStringLiteral("Numeric ID \u2014 auto-fills from bundle ID"), identity);
    idRow->addWidget(appStoreId_, 1);
    lookUp_ =
        new QPushButton(symbolIcon(QStringLiteral("arrow.clockwise")), QStringLiteral("Look up"), identity);
    lookUp_->setObjectName(QStringLiteral("lookUp"));
    idRow->addWidget(lookUp_);
    identityRows->addRow(QStringLiteral("App Store ID"), idRow);
    auto* status = new QWidget(identity);
    status->setObjectName(QStringLiteral("lookupStatus"));
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(6);
    lookupBusy_ = new ActivityIndicator(14, status);
    statusRow->addWidget(lookupBusy_);
    lookupIcon_ = new SymbolView({}, 14, &DesignTokens::Palette::textDim, status);
    statusRow->addWidget(lookupIcon_);
    lookupText_ = new TokenLabel({}, designFont(calloutPoints), &DesignTokens::Palette::textDim, status);
    lookupText_->setObjectName(QStringLiteral("lookupText"));
    // The text can contain an app name or an error message, so it is shown literally; a "<" in it
    // must not be taken for markup.
    lookupText_->setTextFormat(Qt::PlainText);
    lookupText_->setMaximumLines(3);
    statusRow->addWidget(lookupText_, 1);
    identityRows->addRow(status);
    sections->addWidget(identity);

    // The call returns nothing used here: the outcome is drawn by showLookup() when the model
    // signals a new lookup status.
    const auto lookUp = [this] { model_->lookUpAppStoreID(); };
    connect(lookUp_, &QPushButton::clicked, this, lookUp);
    connect(bundleId_, &QLineEdit::returnPressed, this, lookUp);
    // textEdited fires for the user's typing and not for setText(). That is why showFields() can
    // write to these line edits without its text coming back as another edit; textChanged would
    // break this.
    connect(displayName_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_->edit([&](Fields& f) { f.displayName = str(text); }); });
    connect(bundleId_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_->edit([&](Fields& f) { f.bundleId = str(text); }); });
    connect(appStoreId_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_->edit([&](Fields& f) { f.appStoreId = str(text); }); });

    // The app's own key.
    auto* key = new QGroupBox(QStringLiteral("App Store Connect API key"), form);
    auto* keyLayout = new QVBoxLayout(key);
    ownKey_ = new QCheckBox(QStringLiteral("Use a different ASC API key for this app"), key);
    ownKey_->setObjectName(QStringLiteral("ownKey"));
    keyLayout->addWidget(ownKey_);
    keyLayout->addWidget(
        caption(QStringLiteral("Default is the global key from Settings \u2192 ASC. Turn this on when "
                               "the app belongs to a different team / client."),
                key));
    // The credentials sit in a widget of their own so that showFields() can hide or show them all
    // with one call.
    ownKeyRows_ = new QWidget(key);
    auto* keyRows = new QFormLayout(ownKeyRows_);
    keyRows->setContentsMargins(0, 4, 0, 0);
    keyID_ = field(QStringLiteral("e.g. ABCD123EFG"), ownKeyRows_);
    keyRows->addRow(QStringLiteral("Key ID"), keyID_);
    issuerID_ = field(QStringLiteral("UUID-style issuer identifier"), ownKeyRows_);
    keyRows->addRow(QStringLiteral("Issuer ID"), issuerID_);
    auto* fileRow = new QHBoxLayout;
    keySeal_ = new SymbolView(QStringLiteral("checkmark.seal.fill"), 14, &DesignTokens::Palette::success,
                              ownKeyRows_);
    fileRow->addWidget(keySeal_);
    keyFile_ = new TokenLabel({}, designFont(designBodyPoints), &DesignTokens::Palette::textDim, ownKeyRows_);
    keyFile_->setObjectName(QStringLiteral("keyFile"));
    // The cast relies on keyFile_ being created as a TokenLabel just above. Eliding in the middle
    // keeps both the start of a long file name and its extension in view.
    static_cast<TokenLabel*>(keyFile_)->setElideMode(Qt::ElideMiddle);
    fileRow->addWidget(keyFile_, 1);
    fileRow->addSpacing(8);
    chooseKey_ = new QPushButton(ownKeyRows_);
    chooseKey_->setObjectName(QStringLiteral("chooseKey"));
    connect(chooseKey_, &QPushButton::clicked, this, &AddAppSheet::choosePrivateKeyFile);
    fileRow->addWidget(chooseKey_);
    keyRows->addRow(QStringLiteral("Private key (.p8)"), fileRow);
    // Holds the model's message about the chosen key file; showFields() hides the row's text when
    // that message is empty.
    keyProblem_ =
        TokenLabel::paragraph({}, designFont(calloutPoints), &DesignTokens::Palette::danger, ownKeyRows_);
    keyProblem_->setObjectName(QStringLiteral("keyProblem"));
    keyRows->addRow(keyProblem_);
    vendor_ = field(QStringLiteral("e.g. 90123456 \u2014 needed for the Revenue tab only"), ownKeyRows_);
    vendor_->setToolTip(
        QStringLiteral("Find this in App Store Connect \u2192 Payments and Financial Reports footer "
                       "(\"Vendor #\"). The bundle-id "
                       "lookup, Pull, Push, and TestFlight all work without it; only the Revenue tab needs "
                       "it to fetch Sales & "
                       "Trends."));
    keyRows->addRow(QStringLiteral("Vendor number (optional)"), vendor_);
    keyRows->addRow(
        caption(QStringLiteral("These credentials are saved for this app only. You can edit them later "
                               "in this app's Settings tab."),
                ownKeyRows_));
    keyLayout->addWidget(ownKeyRows_);
    sections->addWidget(key);
    // Changes the flag alone and leaves the key fields as they are. Unlike textEdited, toggled
    // also fires for setChecked(), so showFields() has to block it.
    connect(ownKey_, &QCheckBox::toggled, this,
            [this](bool on) { model_->edit([&](Fields& f) { f.useCustomCredentials = on; }); });
    connect(keyID_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_->edit([&](Fields& f) { f.customKeyID = str(text); }); });
    connect(issuerID_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_->edit([&](Fields& f) { f.customIssuerID = str(text); }); });
    connect(vendor_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_->edit([&](Fields& f) { f.customVendorNumber = str(text); });
    });

    // The metadata folder.
    auto* folder = new QGroupBox(QStringLiteral("Metadata folder"), form);
    auto* folderRows = new QFormLayout(folder);
    auto* folderBox = new QVBoxLayout;
    folderBox->setSpacing(6);
    folderPath_ = new TokenLabel({}, designFont(calloutPoints, QFont::Normal, FontDesign::monospaced),
                                 &DesignTokens::Palette::textDim, folder);
    folderPath_->setObjectName(QStringLiteral("folderPath"));
    folderPath_->setTextFormat(Qt::PlainText);
    folderPath_->setWordWrap(true);
    folderPath_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folderBox->addWidget(folderPath_);
    auto* folderButtons = new QHBoxLayout;
    auto* chooseFolder = new QPushButton(QStringLiteral("Choose\u2026"), folder);
    chooseFolder->setObjectName(QStringLiteral("chooseFolder"));
    connect(chooseFolder, &QPushButton::clicked, this, &AddAppSheet::chooseFolder);
    folderButtons->addWidget(chooseFolder);
    useDefault_ = new QPushButton(QStringLiteral("Use default"), folder);
    // Clearing the picked folder is enough: showFields() then shows the model's default folder and
    // hides this button.
    connect(useDefault_, &QPushButton::clicked, this,
            [this] { model_->edit([](Fields& f) { f.pickedFolderURL.reset(); }); });
    folderButtons->addWidget(useDefault_);
    folderButtons->addStretch(1);
    folderBox->addLayout(folderButtons);
    folderRows->addRow(QStringLiteral("Folder"), folderBox);
    pull_ = new QCheckBox(QStringLiteral("Pull current metadata after create"), folder);
    pull_->setToolTip(
        QStringLiteral("After creating the app, run Pull against App Store Connect so you don't have "
                       "to click it manually. Requires ASC credentials to be configured."));
    connect(pull_, &QCheckBox::toggled, this,
            [this](bool on) { model_->edit([&](Fields& f) { f.pullOnCreate = on; }); });
    folderRows->addRow(pull_);
    sections->addWidget(folder);

    sections->addStretch(1);
    // The scroll area takes ownership of the form here, after its sections have been added to its
    // layout.
    scroll->setWidget(form);
    pageLayout->addWidget(scroll, 1);

    // The error of the last create, under the form rather than at its end, so it and its button show
    // however far the form is scrolled.
    errorSection_ = new QWidget(page);
    errorSection_->setObjectName(QStringLiteral("creationError"));
    auto* errorLayout = new QVBoxLayout(errorSection_);
    errorLayout->setContentsMargins(18, 8, 18, 8);
    auto* errorRow = new QHBoxLayout;
    errorRow->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 14,
                                       &DesignTokens::Palette::danger, errorSection_),
                        0, Qt::AlignTop);
    errorText_ =
        new TokenLabel({}, designFont(designBodyPoints), &DesignTokens::Palette::danger, errorSection_);
    // Error messages are shown literally too, and wrapped, as their length is not known
    // beforehand.
    errorText_->setTextFormat(Qt::PlainText);
    errorText_->setWordWrap(true);
    errorRow->addWidget(errorText_, 1);
    errorLayout->addLayout(errorRow);
    openDuplicate_ = new QPushButton(symbolIcon(QStringLiteral("arrow.turn.down.right")), {}, errorSection_);
    openDuplicate_->setObjectName(QStringLiteral("openDuplicate"));
    // Opens the app that already exists instead of creating one. The callback gets false where a
    // new app passes its pull setting, so no pull is asked for whatever the tick box says. The
    // sheet then closes as accepted, not as cancelled.
    connect(openDuplicate_, &QPushButton::clicked, this, [this] {
        if (!duplicate_)
            return;
        onCreate_(duplicate_->existingID, false);
        accept();
    });
    errorLayout->addWidget(openDuplicate_, 0, Qt::AlignLeft);
    pageLayout->addWidget(errorSection_);

    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    pageLayout->addWidget(line);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    creatingBusy_ = new ActivityIndicator(16, page);
    footer->addWidget(creatingBusy_);
    creatingStep_ = new TokenLabel({}, designFont(calloutPoints), &DesignTokens::Palette::textDim, page);
    creatingStep_->setObjectName(QStringLiteral("creationStep"));
    footer->addWidget(creatingStep_);
    footer->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), page);
    setButtonStyle(*cancel, ButtonStyleKind::primaryGradient);
    cancel->setShortcut(QKeySequence::Cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    createButton_ = new QPushButton(QStringLiteral("Create"), page);
    createButton_->setObjectName(QStringLiteral("create"));
    setButtonStyle(*createButton_, ButtonStyleKind::solid);
    createButton_->setDefault(true);
    connect(createButton_, &QPushButton::clicked, this, &AddAppSheet::create);
    footer->addWidget(createButton_);
    pageLayout->addLayout(footer);
    return page;
}

// Copies the model's fields into the widgets and never the other way. It runs for each
// fieldsChanged, also while the user is typing, so it must not disturb the cursor or cause further
// edits.
void AddAppSheet::showFields() {
    const Fields& f = model_->fields();
    showText(*displayName_, f.displayName);
    showText(*bundleId_, f.bundleId);
    showText(*appStoreId_, f.appStoreId);
    showText(*keyID_, f.customKeyID);
    showText(*issuerID_, f.customIssuerID);
    showText(*vendor_, f.customVendorNumber);
    {
        // setChecked() would emit toggled and send the value back through edit() in the middle of
        // this update. The braces end the blocking right after the call, so the user's next click
        // is heard.
        const QSignalBlocker quiet(ownKey_);
        ownKey_->setChecked(f.useCustomCredentials);
    }
    {
        const QSignalBlocker quiet(pull_);
        pull_->setChecked(f.pullOnCreate);
    }
    ownKeyRows_->setVisible(f.useCustomCredentials);
    // The seal and the button go by the key's contents, the label by the file name. A name without
    // contents therefore shows the name but no seal, and the button still reads "Choose…".
    const bool hasKey = !f.customPrivateKeyPEM.empty();
    keySeal_->setVisible(hasKey);
    keyFile_->setText(f.customPrivateKeyFileName.empty() ? QStringLiteral("No file chosen")
                                                         : qs(f.customPrivateKeyFileName));
    chooseKey_->setText(hasKey ? QStringLiteral("Replace\u2026") : QStringLiteral("Choose\u2026"));
    keyProblem_->setText(qs(f.customPrivateKeyProblem));
    keyProblem_->setVisible(!f.customPrivateKeyProblem.empty());
    // Shows the folder that applies at present: the picked one, or the model's default when
    // nothing was picked.
    folderPath_->setText(qs(paths::abbreviatingHome(f.pickedFolderURL.value_or(model_->defaultFolderURL()))));
    useDefault_->setVisible(f.pickedFolderURL.has_value());
    // A lookup needs a bundle ID, so the trimmed text is tested and not the raw input.
    lookUp_->setEnabled(!text::trimmedHorizontal(f.bundleId).empty());
}

// Draws one lookup status. The spinner belongs to looking and the icon to the four states with a
// result or a hint; idle shows neither, with an empty text. Found and failed use the normal text
// colour, the others the dim one.
void AddAppSheet::showLookup() {
    const auto& status = model_->lookupStatus();
    lookupBusy_->setVisible(status.state == LookupState::looking);
    lookupIcon_->setVisible(status.state != LookupState::idle && status.state != LookupState::looking);
    QString text;
    bool secondary = true;
    switch (status.state) {
        case LookupState::idle:
            break;
        case LookupState::looking:
            text = QStringLiteral("Looking up bundle ID in App Store Connect\u2026");
            break;
        case LookupState::found:
            // Symbol and colour are set in each case that shows the icon, because the view still
            // holds those of the previous status.
            lookupIcon_->setSymbol(QStringLiteral("checkmark.circle.fill"));
            lookupIcon_->setColorRole(&DesignTokens::Palette::success);
            // A match without a display name falls back to "app", which reads "Found app — App
            // Store ID" followed by the number.
            text = QStringLiteral("Found ") + qs(status.displayName.value_or("app")) +
                   QStringLiteral(" \u2014 App Store ID ") + qs(status.appStoreId);
            secondary = false;
            break;
        case LookupState::notFound:
            lookupIcon_->setSymbol(QStringLiteral("questionmark.circle"));
            lookupIcon_->setColorRole(&DesignTokens::Palette::warning);
            text =
                QStringLiteral("No app matched this bundle ID \u2014 enter App Store ID manually if needed.");
            break;
        case LookupState::failed:
            lookupIcon_->setSymbol(QStringLiteral("exclamationmark.triangle.fill"));
            lookupIcon_->setColorRole(&DesignTokens::Palette::danger);
            text = qs(status.message);
            secondary = false;
            break;
        case LookupState::unconfigured:
            lookupIcon_->setSymbol(QStringLiteral("info.circle"));
            lookupIcon_->setColorRole(&DesignTokens::Palette::textDim);
            text = QStringLiteral("Add ASC credentials in Settings to auto-fill the App Store ID.");
            break;
    }
    lookupText_->setText(text);
    lookupText_->setColorRole(secondary ? &DesignTokens::Palette::textDim : &DesignTokens::Palette::text);
}

// Draws what depends on the creation: progress, the Create button, and the error with its way out.
// It reads progress from the model but the error and the duplicate from the sheet, so code that
// changes either of those has to call it afterwards.
void AddAppSheet::showState() {
    const bool creating = model_->isCreating();
    creatingBusy_->setVisible(creating);
    creatingStep_->setVisible(creating);
    creatingStep_->setText(qs(model_->creationStep()));
    createButton_->setEnabled(!creating && model_->canSubmit());
    errorSection_->setVisible(creationError_.has_value());
    errorText_->setText(creationError_.value_or(QString()));
    openDuplicate_->setVisible(duplicate_.has_value());
    // The label is set only when there is a duplicate to name; otherwise the button is hidden and
    // its old text does not matter.
    if (duplicate_)
        openDuplicate_->setText(QStringLiteral("Open \"") + qs(duplicate_->existingName) +
                                QStringLiteral("\" instead"));
}

// Starts a creation and returns without waiting for a created app; success and later failures come
// back through the model's signals. The guard repeats the button's condition, so a second call
// while one creation runs does nothing.
void AddAppSheet::create() {
    if (model_->isCreating() || !model_->canSubmit())
        return;
    // Both go before the new attempt. Left in place, an earlier duplicate would offer its app
    // beside an unrelated error.
    creationError_.reset();
    duplicate_.reset();
    try {
        model_->startCreate(deps_.store);
    } catch (const AddAppSheetModel::DuplicateAppError& error) {
        // Keeps the whole error, since the button needs the existing app's ID and name. This
        // handler stays ahead of the general one, which stores just the message.
        duplicate_ = error;
        creationError_ = QString::fromUtf8(error.what());
    } catch (const std::exception& error) {
        creationError_ = QString::fromUtf8(error.what());
    }
    // Needed on success as well as on failure: it removes the error of the previous attempt from
    // view.
    showState();
}

// Passes the picker the parent of the folder now shown: for /data/apps/one that is /data/apps. A
// cancelled picker returns nothing and leaves the fields untouched.
void AddAppSheet::chooseFolder() {
    const Fields& f = model_->fields();
    const auto shown = f.pickedFolderURL.value_or(model_->defaultFolderURL());
    const auto chosen = deps_.picker.chooseFolder(QStringLiteral("Pick a metadata folder for this app."),
                                                  qs(shown.parent_path().string()));
    if (chosen)
        model_->edit([&](Fields& fields) { fields.pickedFolderURL = std::filesystem::path(str(*chosen)); });
}

// Hands the path to the model, which keeps the key's text, file name and any problem in its fields
// for showFields() to draw. Cancelling keeps the key chosen before.
void AddAppSheet::choosePrivateKeyFile() {
    const auto chosen =
        deps_.picker.chooseFile(QStringLiteral("Pick the .p8 private key file for this team's ASC API key."),
                                QStringLiteral("Private keys (*.p8)"), QStringLiteral("Choose"));
    if (chosen)
        model_->importPrivateKey(std::filesystem::path(str(*chosen)));
}

}  // namespace vantrel::app
