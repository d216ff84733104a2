/*
 * Builds the App Store Connect settings pane and keeps it in step with one ASCSettingsViewModel.
 * The constructor creates the widgets; after that the model's signals lead to refresh(), which
 * rewrites texts, visibility and enabled states from the model and the flag editing_. Input goes
 * the other way: typed text, key files and button clicks are handed to the model, whose signals
 * then redraw the pane. editing_ keeps the key form in place of the summary although a key is
 * saved, and awaitingVerify_ marks that the next finished check belongs to the form's verify
 * button. Each flag is set before the step that depends on it.
 */
#include "Vantrel/Settings/Views/ASCSettingsView.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Core/Client/ASCClient.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Settings/Views/ASCKeyGuideSheet.hpp"
#include "Vantrel/Settings/Views/GuideMarker.hpp"
#include "Vantrel/Settings/Views/SettingsForm.hpp"

namespace vantrel::app {

namespace {

using P = DesignTokens::Palette;
using Kind = ASCSettingsViewModel::ValidationStatus::Kind;

QString hostOf(const std::string& address) {
    const QUrl url(QString::fromStdString(address));
    return url.host().isEmpty() ? QString::fromStdString(address) : url.host();
}

// The callers pass a null parent, because the row that will hold the field does not exist yet; the
// block lambda in the constructor adopts it.
QLineEdit* monospacedField(const QString& placeholder, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setFont(designFont(designBodyPoints, QFont::Normal, FontDesign::monospaced));
    return field;
}

// Ties a field to one text of the model in both directions, given as member pointers so that the
// Issuer ID and the Key ID share the code. The field starts with the model's text, typing goes to
// the write method, and the changed signal brings the model's text back. The model must outlive
// the field's use, since the lambdas hold it by reference.
void bindField(QLineEdit* field, ASCSettingsViewModel& model,
               const QString& (ASCSettingsViewModel::*read)() const,
               void (ASCSettingsViewModel::*write)(const QString&), void (ASCSettingsViewModel::*changed)()) {
    field->setText((model.*read)());
    // textEdited is emitted for the user's edits but not for setText(), so text that comes from
    // the model is not written back to it.
    QObject::connect(field, &QLineEdit::textEdited, &model,
                     [&model, write](const QString& text) { (model.*write)(text); });
    // The comparison matters while typing: the model signals the very text just entered, and
    // calling setText() then would move the cursor to the end after each key pressed in the
    // middle.
    QObject::connect(&model, changed, field, [field, &model, read] {
        if (field->text() != (model.*read)())
            field->setText((model.*read)());
    });
}

}  // namespace

// The outcome of the last check or file import, drawn from the model's status.
class KeyStatusLine : public QWidget {
public:
    explicit KeyStatusLine(QWidget* parent) : QWidget(parent) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        spinner_ = new QProgressBar(this);
        // A range of 0 to 0 turns the bar into a busy indicator without a percentage, since the
        // length of a check is unknown.
        spinner_->setRange(0, 0);
        spinner_->setTextVisible(false);
        spinner_->setFixedSize(28, 8);
        symbol_ = new SymbolView(QStringLiteral("checkmark.circle.fill"), 13, &P::success, this);
        text_ = formLabel({}, calloutPoints, QFont::Normal, &P::text, this, true);
        text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(spinner_, 0, Qt::AlignVCenter);
        layout->addWidget(symbol_, 0, Qt::AlignTop);
        layout->addWidget(text_, 1);
    }

    // Draws one status and sets the line's own visibility; idle hides the whole line and leaves
    // the old text in it unseen. It hides the inherited QWidget::show(), so on a KeyStatusLine
    // pointer the call takes a status. Symbol, colours and text are all set again for each
    // outcome, because the same labels serve a failure and then a success.
    void show(const ASCSettingsViewModel::ValidationStatus& status) {
        setVisible(status.kind != Kind::idle);
        spinner_->setVisible(status.kind == Kind::validating);
        symbol_->setVisible(status.kind == Kind::valid || status.kind == Kind::invalid);
        switch (status.kind) {
            case Kind::idle:
                break;
            case Kind::validating:
                text_->setColorRole(&P::textDim);
                text_->setText(QStringLiteral("Validating…"));
                break;
            case Kind::valid:
                symbol_->setSymbol(QStringLiteral("checkmark.circle.fill"));
                symbol_->setColorRole(&P::success);
                text_->setColorRole(&P::text);
                // The bundle id is optional: with "com.example.app" the line ends in that id, and
                // without one the key still counts as accepted, for a team that has no apps.
                text_->setText(status.sampleBundleId
                                   ? QStringLiteral("Works — Apple returned ") + *status.sampleBundleId
                                   : QStringLiteral("Works — key accepted (no apps on this team yet)"));
                break;
            case Kind::invalid:
                symbol_->setSymbol(QStringLiteral("exclamationmark.triangle.fill"));
                symbol_->setColorRole(&P::danger);
                text_->setColorRole(&P::text);
                text_->setText(status.message);
                break;
        }
    }

    TokenLabel* text() const { return text_; }

private:
    QProgressBar* spinner_;
    SymbolView* symbol_;
    TokenLabel* text_;
};

// Lays out four sections from top to bottom, then connects the model and draws the first state.
// The file picker and the desktop services are kept as references, so both must outlive the pane.
ASCSettingsView::ASCSettingsView(ASCSettingsViewModel::Dependencies dependencies, FilePicker& files,
                                 DesktopServices& desktop, QWidget* parent)
    : QWidget(parent), files_(files), desktop_(desktop) {
    setObjectName(QStringLiteral("ascSettings"));
    setMinimumWidth(520);
    // Copied before the dependencies are moved into the model on the next line; the storage note
    // at the end of the constructor still needs the address.
    const std::string baseURL = dependencies.baseURL;
    model_ = new ASCSettingsViewModel(std::move(dependencies), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(18);

    // 1. The key in use.
    auto* summary = new SettingsSection(
        QStringLiteral("API Key"),
        QStringLiteral("Your current key keeps working until a new one has been verified."), this);
    // The member is a plain QWidget, enough for showing and hiding; the local pointer keeps the
    // SettingsSection type that addRow() needs.
    summary_ = summary;
    {
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        summarySeal_ = new SymbolView(QStringLiteral("checkmark.seal.fill"), 20, &P::success, row);
        rowLayout->addWidget(summarySeal_, 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(3);
        summaryHeading_ = formLabel({}, designBodyPoints, QFont::DemiBold, &P::text, row);
        summaryHeading_->setObjectName(QStringLiteral("summaryHeading"));
        column->addWidget(summaryHeading_);
        summaryLine_ = new TokenLabel({}, designFont(calloutPoints, QFont::Normal, FontDesign::monospaced),
                                      &P::textDim, row);
        summaryLine_->setTextFormat(Qt::PlainText);
        summaryLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(summaryLine_);
        summaryFile_ =
            new TokenLabel({}, designFont(11, QFont::Normal, FontDesign::monospaced), &P::textFaint, row);
        summaryFile_->setTextFormat(Qt::PlainText);
        column->addWidget(summaryFile_);
        rowLayout->addLayout(column, 1);
        summary->addRow(row);

        auto* buttons = new QWidget;
        auto* buttonLayout = new QHBoxLayout(buttons);
        buttonLayout->setContentsMargins(0, 0, 0, 0);
        test_ = formButton(QStringLiteral("Test connection"), {}, std::nullopt, buttons);
        differentKey_ = formButton(QStringLiteral("Use a different key…"), {}, std::nullopt, buttons);
        summaryStatus_ = new KeyStatusLine(buttons);
        buttonLayout->addWidget(test_);
        buttonLayout->addWidget(differentKey_);
        buttonLayout->addStretch(1);
        buttonLayout->addWidget(summaryStatus_, 2);
        summary->addRow(buttons);
    }
    layout->addWidget(summary_);

    // 2. The form of a first or replacement key.
    auto* form = new SettingsSection(
        {}, QStringLiteral("Vantrel asks Apple for one app with the key. Only a key that works is saved."),
        this);
    form_ = form;
    formHeader_ = formLabel({}, 13, QFont::DemiBold, &P::text, form);
    // The section is created without a title because refresh() changes this heading. Inserting at
    // index 0 puts it above the rows, and the cast relies on SettingsSection having a QVBoxLayout
    // as its layout.
    static_cast<QVBoxLayout*>(form->layout())->insertWidget(0, formHeader_);
    {
        auto* intro = new QWidget;
        auto* introLayout = new QHBoxLayout(intro);
        introLayout->setContentsMargins(0, 0, 0, 0);
        introLayout->setSpacing(10);
        introLayout->addWidget(
            new SymbolView(QStringLiteral("questionmark.circle.fill"), 16, &P::ship, intro), 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        formTitle_ = formLabel({}, calloutPoints, QFont::DemiBold, &P::text, intro, true);
        column->addWidget(formTitle_);
        column->addWidget(formLabel(
            QStringLiteral("Issuer ID, Key ID and the .p8 file — the guide shows where each one is."), 11,
            QFont::Normal, &P::textDim, intro, true));
        introLayout->addLayout(column, 1);
        auto* guide = formButton(QStringLiteral("Show me where…"), {}, ButtonStyleKind::solid, intro);
        setControlSize(*guide, ControlSize::small);
        introLayout->addWidget(guide, 0, Qt::AlignVCenter);
        // exec() runs an event loop of its own and returns when the sheet is closed, which is why
        // the sheet can be a local object here.
        connect(guide, &QPushButton::clicked, this, [this] {
            ASCKeyGuideSheet sheet(desktop_, window());
            sheet.exec();
        });
        form->addRow(intro);

        // Builds one numbered row of the form and hands three widgets back through its reference
        // parameters: the help line, the hint's text and the hint's row. Help and hint lie one
        // under the other, and refresh() shows one of the two. The numbers 1 to 3 match the
        // markers in the key guide, so both must change together.
        auto block = [this, form](int number, const QString& title, QWidget* input, TokenLabel*& help,
                                  TokenLabel*& hintText, QWidget*& hint, const QString& helpText) {
            auto* row = new QWidget;
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 2, 0, 0);
            rowLayout->setSpacing(10);
            rowLayout->addWidget(new GuideMarker(number, 18, row), 0, Qt::AlignTop);
            auto* column = new QVBoxLayout;
            column->setSpacing(4);
            column->addWidget(formLabel(title, calloutPoints, QFont::Medium, &P::text, row));
            input->setParent(row);
            column->addWidget(input);
            help = formLabel(helpText, 11, QFont::Normal, &P::textDim, row, true);
            column->addWidget(help);
            // Created without a parent and then passed to symbolTextRow(), which builds the row
            // shown in its place in the column; the label is kept as well so that refresh() can
            // change its words.
            hintText = formLabel({}, 11, QFont::Normal, &P::text, nullptr, true);
            hint = symbolTextRow(QStringLiteral("exclamationmark.triangle.fill"), &P::warning, hintText, row);
            column->addWidget(hint);
            rowLayout->addLayout(column, 1);
            form->addRow(row);
            (void)this;
        };
        issuerField_ = monospacedField(QStringLiteral("e.g. 57246542-96fe-1a63-e053-0824d011072a"), nullptr);
        block(1, QStringLiteral("Issuer ID"), issuerField_, issuerHelp_, issuerHintText_, issuerHint_,
              QStringLiteral("Above the table of keys, with a Copy button. Same for every key on the team."));
        keyField_ = monospacedField(QStringLiteral("e.g. 2X9AB7C4DE"), nullptr);
        // The help text is empty here because refresh() chooses between two sentences, depending
        // on where the Key ID came from.
        block(2, QStringLiteral("Key ID"), keyField_, keyHelp_, keyHintText_, keyHint_, {});

        // Takes a key file dropped on the row. A drop of the import kind goes to the model, one of
        // the wrong type becomes an invalid status, and other kinds are ignored. With the
        // extension "pdf" the message starts "That's a .pdf file".
        auto* fileRow = new KeyFileDropZone(
            [this](const KeyFileDrop& drop) {
                if (drop.kind == KeyFileDrop::Kind::import) {
                    // Comes before the import so that a redraw set off by the import's signals
                    // already finds editing_ set.
                    enteringDuringRead();
                    model_->importPrivateKey(drop.path);
                } else if (drop.kind == KeyFileDrop::Kind::wrongType) {
                    model_->setStatus(ASCSettingsViewModel::ValidationStatus::invalid(
                        QStringLiteral("That's a .") + drop.extension +
                        QStringLiteral(" file — drop the .p8 Apple gave you.")));
                }
            },
            false, nullptr);
        // dropFiles() finds the zone by this name and uses the result without a null check, so the
        // two strings must stay the same.
        fileRow->setObjectName(QStringLiteral("keyFileRow"));
        auto* fileLayout = new QHBoxLayout(fileRow);
        fileLayout->setContentsMargins(0, 0, 0, 0);
        fileLayout->setSpacing(6);
        fileSeal_ = new SymbolView(QStringLiteral("checkmark.seal.fill"), 14, &P::success, fileRow);
        fileName_ = new TokenLabel({}, designFont(calloutPoints, QFont::Normal, FontDesign::monospaced),
                                   &P::textDim, fileRow);
        fileName_->setTextFormat(Qt::PlainText);
        // Cutting in the middle keeps both ends of a long name readable, such as the "AuthKey_" at
        // the start and the ".p8" at the end.
        fileName_->setElideMode(Qt::ElideMiddle);
        fileButton_ = formButton({}, {}, std::nullopt, fileRow);
        fileLayout->addWidget(fileSeal_);
        fileLayout->addWidget(fileName_, 1);
        fileLayout->addSpacing(8);
        fileLayout->addWidget(fileButton_);
        connect(fileButton_, &QPushButton::clicked, this, &ASCSettingsView::chooseFile);
        TokenLabel* fileHelp = nullptr;
        TokenLabel* unusedHint = nullptr;
        QWidget* noHint = nullptr;
        block(3, QStringLiteral("Private key (.p8)"), fileRow, fileHelp, unusedHint, noHint,
              QStringLiteral("AuthKey_<Key ID>.p8 from “Download API Key”. Apple lets you download it once — "
                             "if it's gone, "
                             "generate a new key."));
        // The lambda makes a hint for each row, but the file row has no hint text and refresh()
        // does not touch this one. Left visible, it would be a warning sign with no words.
        noHint->hide();

        auto* buttons = new QWidget;
        auto* buttonLayout = new QHBoxLayout(buttons);
        buttonLayout->setContentsMargins(0, 0, 0, 0);
        // In a button's text "&&" shows as one "&"; a single one would turn the next character
        // into a keyboard shortcut. refresh() sets the same text again and needs the doubling too.
        verify_ = formButton(QStringLiteral("Verify && save"), {}, ButtonStyleKind::solid, buttons);
        verify_->setDefault(true);
        cancel_ = formButton(QStringLiteral("Cancel"), {}, std::nullopt, buttons);
        rowStatus_ = new KeyStatusLine(buttons);
        buttonLayout->addWidget(verify_);
        buttonLayout->addWidget(cancel_);
        buttonLayout->addStretch(1);
        buttonLayout->addWidget(rowStatus_, 2);
        form->addRow(buttons);
        // A line of its own below the buttons for failures, whose messages can be long; rowStatus_
        // beside the buttons shows the other states. refresh() decides which of the two gets the
        // status.
        formStatus_ = new KeyStatusLine(nullptr);
        form->addRow(formStatus_);
    }
    layout->addWidget(form_);

    // 3. Sales reports.
    auto* sales = new SettingsSection(QStringLiteral("Sales reports"), {}, this);
    {
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(
            formLabel(QStringLiteral("Vendor #"), designBodyPoints, QFont::Normal, &P::text, row));
        vendorField_ = new QLineEdit(row);
        vendorField_->setPlaceholderText(QStringLiteral("e.g. 1234567"));
        rowLayout->addWidget(vendorField_, 1);
        sales->addRow(row);
        vendorNotice_ = symbolTextRow(
            QStringLiteral("arrow.triangle.2.circlepath"), &P::warning,
            formLabel(
                QStringLiteral(
                    "The previous Vendor # belonged to the old team, so it was removed. Enter this team's "
                    "number to get the Revenue tab and proceeds on Home."),
                11, QFont::Normal, &P::warning, nullptr, true),
            nullptr);
        sales->addRow(vendorNotice_);
        sales->addRow(formLabel(
            QStringLiteral("Required for the Revenue tab. Find this in App Store Connect → Payments and "
                           "Financial Reports — the footer lists 'Vendor #'. It's a team-wide id (not "
                           "per-app) so you only set it once."),
            11, QFont::Normal, &P::textDim, nullptr, true));
        sales->addRow(formLabel(
            QStringLiteral("Sales reports also require the API key role to be Account Holder, Admin, "
                           "Finance, or Sales. App Manager / Developer keys can pull metadata but Apple "
                           "refuses sales reports with NOT_AUTHORIZED."),
            11, QFont::Normal, &P::textDim, nullptr, true));
    }
    layout->addWidget(sales);

    // 4. Where the credentials live.
    auto* storage = new SettingsSection({}, {}, this);
    storage->addRow(formLabel(
        QStringLiteral("The private key is kept in your desktop keyring; credentials are only sent to ") +
            hostOf(baseURL) + u'.',
        11, QFont::Normal, &P::textDim, nullptr, true));
    layout->addWidget(storage);
    layout->addStretch(1);

    // Bound before refresh() is connected to the same signals further down, so the fields already
    // hold the new text when the rest of the pane is redrawn.
    bindField(issuerField_, *model_, &ASCSettingsViewModel::issuerID, &ASCSettingsViewModel::setIssuerID,
              &ASCSettingsViewModel::issuerIDChanged);
    bindField(keyField_, *model_, &ASCSettingsViewModel::keyID, &ASCSettingsViewModel::setKeyID,
              &ASCSettingsViewModel::keyIDChanged);
    // Typing counts as entering a new key, but text set by the model does not, since textEdited
    // stays silent for it. This slot runs after the one in bindField(), because Qt calls slots in
    // the order of connection.
    for (auto* field : {issuerField_, keyField_})
        connect(field, &QLineEdit::textEdited, this, &ASCSettingsView::enteringDuringRead);
    // Filled before textChanged is connected, so opening the pane does not save. Later the path is
    // a circle: the model's change sets the field, the field's change sets and saves the number.
    // The comparison below ends it once both hold the same text.
    vendorField_->setText(model_->vendorNumber());
    connect(model_, &ASCSettingsViewModel::vendorNumberChanged, vendorField_, [this] {
        if (vendorField_->text() != model_->vendorNumber())
            vendorField_->setText(model_->vendorNumber());
    });
    // Every change of the text after the first, the model's own included, saves the number.
    connect(vendorField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_->setVendorNumber(text);
        model_->saveVendorNumber();
    });

    // Uses the same model call as the verify button but leaves awaitingVerify_ alone, so the
    // outcome changes the status shown and not editing_.
    connect(test_, &QPushButton::clicked, this, [this] { model_->validateAndSave(); });
    // With a key saved, editing_ is what makes refresh() swap the summary for the form. The focus
    // is set last, when the form and its first field are already shown.
    connect(differentKey_, &QPushButton::clicked, this, [this] {
        model_->clearForNewKey();
        editing_ = true;
        refresh();
        issuerField_->setFocus(Qt::OtherFocusReason);
    });
    // The flag is set first, so that an outcome signalled from within validateAndSave() is still
    // recognised as the answer to this click.
    connect(verify_, &QPushButton::clicked, this, [this] {
        awaitingVerify_ = true;
        model_->validateAndSave();
    });
    // Gives up the entries by loading the stored key again, clears the status shown, and then lets
    // the summary return. If the status change is signalled while a verify is awaited,
    // statusChanged() drops awaitingVerify_ as well.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        model_->load();
        model_->setStatus(ASCSettingsViewModel::ValidationStatus::idle());
        editing_ = false;
        refresh();
    });
    // The signals can stand in one list because they have the same type. One change of the model
    // may emit several of them; the repeated redraws do no harm, since refresh() sets everything
    // from the current state.
    for (auto signal : {&ASCSettingsViewModel::keyIDChanged, &ASCSettingsViewModel::issuerIDChanged,
                        &ASCSettingsViewModel::privateKeyFileNameChanged,
                        &ASCSettingsViewModel::hasPrivateKeyChanged, &ASCSettingsViewModel::stateChanged})
        connect(model_, signal, this, &ASCSettingsView::refresh);
    connect(model_, &ASCSettingsViewModel::statusChanged, this, &ASCSettingsView::statusChanged);
    refresh();
}

// Ends a verify started from the form. The validating status passes through to refresh() with the
// flag still set; valid then clears editing_, so the summary returns, while invalid keeps the form
// open with what was entered. A finished status that no verify was waiting for just redraws.
void ASCSettingsView::statusChanged() {
    if (awaitingVerify_ && model_->status().kind != Kind::validating) {
        awaitingVerify_ = false;
        if (model_->status().kind == Kind::valid)
            editing_ = false;
    }
    refresh();
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored; they neither reload the key nor move the focus.
void ASCSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // A read under way (the one the pane was built with) brings the stored key already.
    if (!editing_ && !model_->isLoading() && model_->status().kind != Kind::validating &&
        !model_->hasUnsavedChanges())
        model_->load();
    // isVisibleTo() asks whether the form would show once the pane does, so the answer does not
    // depend on the pane's ancestors being on screen yet.
    if (form_->isVisibleTo(this))
        issuerField_->setFocus(Qt::OtherFocusReason);
}

// Redraws the pane from the model and changes neither the model nor the flags, so it may be called
// at any time after construction. It runs on each edit of an ID through the changed signals, and
// leaves the line edits' text to their bindings.
void ASCSettingsView::refresh() {
    const auto& m = *model_;
    // Without a saved key the form shows whatever editing_ says; with one, the summary shows until
    // editing_ is set. Exactly one of the two sections is visible.
    const bool showSummary = m.hasSavedKey() && !editing_;
    summary_->setVisible(showSummary);
    form_->setVisible(!showSummary);
    const bool lastCheckFailed = m.status().kind == Kind::invalid;
    summarySeal_->setSymbol(lastCheckFailed ? QStringLiteral("exclamationmark.triangle.fill")
                                            : QStringLiteral("checkmark.seal.fill"));
    summarySeal_->setColorRole(lastCheckFailed ? &P::danger : &P::success);
    summaryHeading_->setText(lastCheckFailed ? QStringLiteral("Could not connect to App Store Connect")
                                             : QStringLiteral("Connected to App Store Connect"));
    // Shows the saved IDs, not those being typed in the form. Of the issuer the first eight
    // characters are enough to tell teams apart: "12345678-90ab-cdef" appears as "12345678…".
    summaryLine_->setText(QStringLiteral("Key ") + m.savedKeyID() + QStringLiteral("  ·  Issuer ") +
                          m.savedIssuerID().left(8) + QStringLiteral("…"));
    summaryFile_->setText(m.privateKeyFileName());
    summaryFile_->setVisible(!m.privateKeyFileName().isEmpty());
    // Blocked during a read and during a check, so a second check cannot be started from here
    // while one is running.
    test_->setEnabled(!m.isLoading() && m.status().kind != Kind::validating);
    differentKey_->setEnabled(!m.isLoading());
    summaryStatus_->show(m.status());

    formHeader_->setText(m.hasSavedKey() ? QStringLiteral("New API Key") : QStringLiteral("API Key"));
    formTitle_->setText(m.hasSavedKey() ? QStringLiteral("Enter the new key")
                                        : QStringLiteral("You need three things from App Store Connect"));
    // The hint is optional: when there is one it takes the place of the help line, and when there
    // is none its text is emptied and the help returns. The Key ID below follows the same rule.
    const auto issuerHint = m.issuerIDHint();
    issuerHint_->setVisible(issuerHint.has_value());
    issuerHintText_->setText(issuerHint.value_or(QString()));
    issuerHelp_->setVisible(!issuerHint);
    const auto keyHint = m.keyIDHint();
    keyHint_->setVisible(keyHint.has_value());
    keyHintText_->setText(keyHint.value_or(QString()));
    keyHelp_->setVisible(!keyHint);
    keyHelp_->setText(
        m.keyIDCameFromFileName()
            ? QStringLiteral("Filled in from the file name — Apple names the file after the key.")
            : QStringLiteral("Ten characters in the key's row. Or skip it: choosing the .p8 fills it in."));
    // The seal and the button's wording follow hasPrivateKey(), while the label follows the file
    // name; the model is asked for each separately.
    fileSeal_->setVisible(m.hasPrivateKey());
    fileName_->setText(m.privateKeyFileName().isEmpty() ? QStringLiteral("No file selected")
                                                        : m.privateKeyFileName());
    fileButton_->setText(m.hasPrivateKey() ? QStringLiteral("Replace…") : QStringLiteral("Choose…"));
    verify_->setEnabled(m.canValidate());
    verify_->setText(m.status().kind == Kind::validating ? QStringLiteral("Verifying…")
                                                         : QStringLiteral("Verify && save"));
    // Cancel returns to the summary, so it is offered when there is a saved key to return to.
    cancel_->setVisible(m.hasSavedKey());
    cancel_->setEnabled(!m.isLoading());
    // One status, two places: a failure goes to the line under the buttons and everything else to
    // the line beside them. The other line is given idle, which hides it, so an old outcome does
    // not stay behind.
    const bool invalid = m.status().kind == Kind::invalid;
    rowStatus_->show(invalid ? ASCSettingsViewModel::ValidationStatus::idle() : m.status());
    formStatus_->show(invalid ? m.status() : ASCSettingsViewModel::ValidationStatus::idle());
    vendorNotice_->setVisible(m.vendorClearedForNewTeam());
}

// Called for typing, drops and the file button. Once the read brings a saved key, hasSavedKey()
// alone would switch to the summary; editing_ prevents that. When no read is pending the call
// changes nothing.
void ASCSettingsView::enteringDuringRead() {
    // A key typed before the stored one arrived is a new key: the form stays when the read brings one.
    if (model_->isLoading())
        editing_ = true;
}

// The pending read is checked before the picker opens, because it may finish while the user is
// still choosing a file.
void ASCSettingsView::chooseFile() {
    enteringDuringRead();
    chooseKeyFile(files_, *model_);
}

// Sends the addresses through the zone's own drop(), so they are handled by the callback given to
// it in the constructor.
void ASCSettingsView::dropFiles(const QList<QUrl>& urls) {
    findChild<KeyFileDropZone*>(QStringLiteral("keyFileRow"))->drop(urls);
}

}  // namespace vantrel::app
