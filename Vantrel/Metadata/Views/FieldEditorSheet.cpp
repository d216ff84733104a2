// Vantrel/Metadata/Views/FieldEditorSheet.cpp
#include "Vantrel/Metadata/Views/FieldEditorSheet.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/FlowLayout.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/LocaleFlag.hpp"
#include "Vantrel/Design/SheetFooter.hpp"
#include "Vantrel/Design/SheetHeader.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/SymbolButton.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Foundation/Alerts.hpp"
#include "Vantrel/Metadata/FieldEditorModel.hpp"
#include "Vantrel/Metadata/FieldEditorTexts.hpp"
#include "Vantrel/Metadata/KeywordCoverage.hpp"
#include "Vantrel/Metadata/Views/KeywordChip.hpp"
#include "Vantrel/Metadata/Views/SheetParts.hpp"

namespace vantrel::app {

namespace {

QString code(const std::string& locale) {
    return QString::fromStdString(locale);
}

// A pane's label: a symbol and bold callout text in the secondary colour.
QWidget* paneLabel(const QString& symbol, const QString& text, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new SymbolView(symbol, 12, &DesignTokens::Palette::textDim, holder));
    row->addWidget(new TokenLabel(text, designFont(calloutPoints, QFont::Bold),
                                  &DesignTokens::Palette::textDim, holder));
    return holder;
}

// The hairline between the panes, in the scheme's border colour.
class PaneDivider final : public QWidget {
public:
    // Only the width is fixed; the row layout stretches the line to the full height of the panes.
    explicit PaneDivider(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        // The colour is looked up at each paint, so a change of scheme needs no extra step here,
        // unlike the texts, whose colours are written into a style sheet.
        QPainter(this).fillRect(rect(), paletteFor(*this).border.qcolor());
    }
};

// Shared by the source and the target pane, so their labels and texts line up across the divider.
QVBoxLayout* paneLayout(QWidget* pane) {
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    return layout;
}

// The rounded field look of both texts; the border turns red (60 %) past the limit.
QString textLook(const DesignTokens::Palette& palette, bool overLimit) {
    const QColor fill = palette.chip.qcolor();
    // Within the limit the border is transparent but still one pixel wide. Were it left out, the
    // text would shift by a pixel whenever the red border came or went.
    const QColor border = overLimit ? palette.danger.withOpacity(0.6).qcolor() : QColor(Qt::transparent);
    // The colours are written with their alpha part first, because the default form of name()
    // drops it. An opacity of 0.6 becomes 99 in hexadecimal, that is 153 of 255; without it the
    // border would be solid and the transparent one black.
    return QStringLiteral(
               "QPlainTextEdit { background: %1; border: 1px solid "
               "%2; border-radius: 8px; padding: 8px; "
               "color: %3; }")
        .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb),
             palette.text.qcolor().name(QColor::HexArgb));
}

// Right-to-left scripts run from the right edge, so "2026" stays where the sentence puts it.
void followScript(QPlainTextEdit& edit, const std::string& locale) {
    // The direction is set twice for two effects: on the widget it mirrors the frame, including
    // the scroll bar, and on the document it fixes the base direction of the paragraphs. Left to
    // itself, Qt would take the latter from the first letter with a direction, so a text that
    // opens with a Latin name would run the wrong way.
    const Qt::LayoutDirection direction = FieldEditorTexts::textDirection(locale);
    edit.setLayoutDirection(direction);
    // Starts from the document's present option so that its other settings, such as wrapping, are
    // kept.
    QTextOption option = edit.document()->defaultTextOption();
    option.setTextDirection(direction);
    // Leading means the side where reading begins: the left for English, the right for Arabic.
    option.setAlignment(Qt::AlignLeading);
    edit.document()->setDefaultTextOption(option);
}

}  // namespace

// Builds the widgets from the model's item, connects them and ends with a refresh(). The model
// must not be null, as it is used from the first statement on.
FieldEditorSheet::FieldEditorSheet(FieldEditorModel* model, const QString& appName,
                                   std::vector<TrackedKeyword> trackedKeywords, Alerts& alerts,
                                   QWidget* parent)
    : QDialog(parent), model_(model), alerts_(alerts) {
    // Makes the sheet the owner of the model: Qt deletes it with the sheet, so the caller must not
    // delete it as well or use it afterwards.
    model_->setParent(this);
    const auto& item = model_->item();
    // Picked once for the target locale. refreshCoverage() works from this list, so keywords
    // tracked while the sheet is open do not appear in it.
    keywords_ = KeywordCoverage::coverageKeywords(trackedKeywords, item.targetLocale);
    setObjectName(QStringLiteral("fieldEditor"));
    setWindowTitle(FieldEditorTexts::fieldLabel(item.field));
    setMinimumSize(FieldEditorTexts::minimumSize(item.field));
    setSizeGripEnabled(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // header, with the status at its end
    auto* status = new QWidget;
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(6);
    // The progress and the error share the end of the header. refresh() shows one of them or
    // neither, since each belongs to a different kind of status.
    progress_ = new QWidget(status);
    auto* progressRow = new QHBoxLayout(progress_);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(6);
    spinner_ = new Spinner(12, &DesignTokens::Palette::textDim, progress_);
    progressRow->addWidget(spinner_);
    progressRow->addWidget(new TokenLabel(QStringLiteral("Re-translating…"), designFont(calloutPoints),
                                          &DesignTokens::Palette::textDim, progress_));
    statusRow->addWidget(progress_);
    errorSymbol_ = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12,
                                  &DesignTokens::Palette::danger, status);
    statusRow->addWidget(errorSymbol_);
    error_ = new TokenLabel(QString(), designFont(calloutPoints), &DesignTokens::Palette::danger, status);
    error_->setObjectName(QStringLiteral("fieldEditorError"));
    error_->setMaximumWidth(320);
    error_->setMaximumLines(2);
    // The message is shown as it stands; with automatic detection, a reason that contains tags
    // would be rendered as rich text.
    error_->setTextFormat(Qt::PlainText);
    statusRow->addWidget(error_);
    header_ = new SheetHeader(
        QStringLiteral("pencil.line"),
        FieldEditorTexts::title(item.field, localeFlagEmoji(code(item.targetLocale)), item.targetLocale),
        FieldEditorTexts::contextLine(appName, item.sourceLocale, item.targetLocale, item.field), status);
    column->addWidget(header_);

    // body
    auto* body = new QWidget;
    auto* bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    // When source and target are the same locale there is nothing to compare, so the sheet has one
    // pane, labelled "Text". No source_ is created then, which is why later code tests it before
    // use.
    if (!isSourceLocale()) {
        auto* sourcePane = new QWidget(body);
        auto* sourceLayout = paneLayout(sourcePane);
        sourceLayout->addWidget(paneLabel(QStringLiteral("doc.plaintext"),
                                          QStringLiteral("Source · ") + code(item.sourceLocale), sourcePane));
        source_ = new QPlainTextEdit(sourcePane);
        source_->setObjectName(QStringLiteral("fieldEditorSource"));
        source_->setReadOnly(true);
        source_->setFont(designFont(designBodyPoints));
        source_->setPlaceholderText(QStringLiteral("(empty)"));
        source_->setPlainText(QString::fromStdString(model_->sourceText()));
        followScript(*source_, item.sourceLocale);
        // Must follow setReadOnly(), which sets these flags itself. It adds selection by keyboard,
        // so the source can be copied without a mouse.
        source_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        sourceLayout->addWidget(source_, 1);
        bodyRow->addWidget(sourcePane, 1);
        bodyRow->addWidget(new PaneDivider(body));
    }
    auto* targetPane = new QWidget(body);
    auto* targetLayout = paneLayout(targetPane);
    auto* targetTop = new QHBoxLayout;
    targetTop->setSpacing(4);
    targetTop->addWidget(
        paneLabel(QStringLiteral("doc.text"),
                  (isSourceLocale() ? QStringLiteral("Text · ") : QStringLiteral("Target · ")) +
                      code(item.targetLocale),
                  targetPane));
    targetTop->addStretch(1);
    counterSymbol_ = new SymbolView(QStringLiteral("character.cursor.ibeam"), 10,
                                    &DesignTokens::Palette::textDim, targetPane);
    counter_ = new TokenLabel(QString(), designFont(calloutPoints, QFont::Normal, FontDesign::monospaced),
                              &DesignTokens::Palette::textDim, targetPane);
    counter_->setObjectName(QStringLiteral("fieldEditorCounter"));
    targetTop->addWidget(counterSymbol_);
    targetTop->addWidget(counter_);
    targetLayout->addLayout(targetTop);
    editor_ = new QPlainTextEdit(targetPane);
    editor_->setObjectName(QStringLiteral("fieldEditorText"));
    editor_->setFont(designFont(designBodyPoints));
    // Filled before textChanged is connected further down, so opening the sheet does not count as
    // an edit.
    editor_->setPlainText(QString::fromStdString(model_->targetText()));
    followScript(*editor_, item.targetLocale);
    // Tab moves on to the next control instead of typing a tab character into the text.
    editor_->setTabChangesFocus(true);
    // Routes the editor's key presses through eventFilter(), which decides what Return does in
    // fields of a single line.
    editor_->installEventFilter(this);
    targetLayout->addWidget(editor_, 1);
    lineBreakNotice_ = new TokenLabel(FieldEditorTexts::lineBreakRefused(item.field), designFont(11),
                                      &DesignTokens::Palette::danger, targetPane);
    lineBreakNotice_->setObjectName(QStringLiteral("fieldEditorLineBreak"));
    lineBreakNotice_->setWordWrap(true);
    targetLayout->addWidget(lineBreakNotice_);

    coverage_ = new QWidget(targetPane);
    coverage_->setObjectName(QStringLiteral("keywordCoverage"));
    auto* coverageColumn = new QVBoxLayout(coverage_);
    coverageColumn->setContentsMargins(0, 4, 0, 0);
    coverageColumn->setSpacing(6);
    auto* coverageTop = new QHBoxLayout;
    coverageTop->setSpacing(6);
    coverageTop->addWidget(
        new SymbolView(QStringLiteral("tag.circle.fill"), 11, &DesignTokens::Palette::info, coverage_));
    QFont caption = designFont(10, QFont::DemiBold);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    coverageTop->addWidget(new TokenLabel(QStringLiteral("KEYWORD COVERAGE"), caption,
                                          &DesignTokens::Palette::textFaint, coverage_));
    coverageSummary_ = new TokenLabel(QString(), designFont(10, QFont::Normal, FontDesign::monospaced),
                                      &DesignTokens::Palette::textDim, coverage_);
    coverageTop->addWidget(coverageSummary_);
    coverageTop->addStretch(1);
    coverageColumn->addLayout(coverageTop);
    chips_ = new QWidget(coverage_);
    // Starts empty; refreshCoverage() puts the chips in and replaces them as the text changes.
    chipsLayout_ = new FlowLayout(6, 8, chips_);
    chipsLayout_->setContentsMargins(0, 0, 0, 0);
    coverageColumn->addWidget(chips_);
    targetLayout->addWidget(coverage_);
    bodyRow->addWidget(targetPane, 1);
    column->addWidget(body, 1);

    // footer
    auto* leading = new QWidget;
    auto* leadingRow = new QHBoxLayout(leading);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    leadingRow->setSpacing(6);
    retranslate_ = new QPushButton(symbolIcon(QStringLiteral("arrow.triangle.2.circlepath")),
                                   QStringLiteral("Re-translate"), leading);
    reset_ = new QPushButton(symbolIcon(QStringLiteral("arrow.uturn.backward")),
                             QStringLiteral("Reset to App Store Connect"), leading);
    for (QPushButton* button : {retranslate_, reset_}) {
        setButtonStyle(*button, ButtonStyleKind::ghost);
        // Keeps Return from pressing a footer button by accident; saving by keyboard goes through
        // the shortcuts and the event filter instead.
        button->setAutoDefault(false);
        leadingRow->addWidget(button);
    }
    auto* actions = new QWidget;
    auto* actionsRow = new QHBoxLayout(actions);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->setSpacing(8);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), actions);
    setButtonStyle(*cancel_, ButtonStyleKind::primaryGradient);
    save_ = new QPushButton(symbolIcon(QStringLiteral("checkmark")), QStringLiteral("Save"), actions);
    setButtonStyle(*save_, ButtonStyleKind::solid);
    save_->setToolTip(QStringLiteral("Save (Ctrl+Return)"));
    for (QPushButton* button : {cancel_, save_}) {
        button->setAutoDefault(false);
        actionsRow->addWidget(button);
    }
    column->addWidget(new SheetFooter(leading, actions));

    // Return and the keypad's Enter are different keys to Qt, so each needs its own shortcut. Both
    // run pressSave(), as the button does.
    auto* saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    auto* saveKeyPad = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    connect(saveKey, &QShortcut::activated, this, &FieldEditorSheet::pressSave);
    connect(saveKeyPad, &QShortcut::activated, this, &FieldEditorSheet::pressSave);
    connect(cancel_, &QPushButton::clicked, this, &FieldEditorSheet::reject);
    connect(save_, &QPushButton::clicked, this, &FieldEditorSheet::pressSave);
    connect(retranslate_, &QPushButton::clicked, this, &FieldEditorSheet::pressRetranslate);
    connect(reset_, &QPushButton::clicked, this, &FieldEditorSheet::pressReset);

    // This handler and the next one join editor and model in both directions, and the comparison
    // in each stops the loop. Typing "a" stores "a" in the model; when the model reports the
    // change, the editor already holds "a" and is not touched, so the cursor stays where it is.
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        const std::string text = editedText(*editor_).toStdString();
        if (text != model_->targetText())
            model_->setTargetText(text);
    });
    connect(model_, &FieldEditorModel::targetTextChanged, this, [this] {
        const QString text = QString::fromStdString(model_->targetText());
        // Differs when the change began in the model, for example after a reset. setPlainText()
        // then fires the handler above, which finds the two texts equal and stops there.
        if (editedText(*editor_) != text)
            editor_->setPlainText(text);
        refresh();
    });
    // The list deduces a single type from its elements, so each signal in it must have the same
    // signature. One with other parameters needs a connect of its own.
    for (auto changed : {&FieldEditorModel::statusChanged, &FieldEditorModel::initialTargetTextChanged,
                         &FieldEditorModel::remoteTextChanged, &FieldEditorModel::availabilityChanged,
                         &FieldEditorModel::sourceTextChanged}) {
        connect(model_, changed, this, &FieldEditorSheet::refresh);
    }
    // A second connection to the same signal: the loop above updates the status and buttons, and
    // this one replaces the shown source when that pane exists.
    connect(model_, &FieldEditorModel::sourceTextChanged, this, [this] {
        if (source_)
            source_->setPlainText(QString::fromStdString(model_->sourceText()));
    });
    editor_->setFocus();
    refresh();
}

// Decides the form of the whole sheet: one pane when both locales are the same, two otherwise.
bool FieldEditorSheet::isSourceLocale() const {
    return model_->item().sourceLocale == model_->item().targetLocale;
}

// Copies the model's state into the widgets. It runs for each of the connected signals, so a
// keystroke that changes the text passes through here too.
void FieldEditorSheet::refresh() {
    const auto& status = model_->status();
    const bool translating = status.kind == FieldEditorModel::Status::Kind::translating;
    // Hiding this row hides the spinner inside it, so the spinner needs no hide() of its own when
    // the translation ends.
    progress_->setVisible(translating);
    const bool failed = status.kind == FieldEditorModel::Status::Kind::error;
    errorSymbol_->setVisible(failed);
    error_->setVisible(failed);
    error_->setText(QString::fromStdString(status.message));
    if (translating)
        spinner_->show();
    // Locks out typing while a translation runs, since the result would replace it. Text set by
    // the program still gets in, so the translation can be shown.
    editor_->setReadOnly(translating);

    const bool over = model_->isOverLimit();
    // Shows the used and the allowed length, so 31 characters with a limit of 30 read "31/30".
    counter_->setText(QStringLiteral("%1/%2").arg(model_->characterCount()).arg(model_->limit()));
    counter_->setColorRole(over ? &DesignTokens::Palette::danger : &DesignTokens::Palette::textDim);
    counterSymbol_->setSymbol(over ? QStringLiteral("exclamationmark.triangle.fill")
                                   : QStringLiteral("character.cursor.ibeam"));
    counterSymbol_->setColorRole(over ? &DesignTokens::Palette::danger : &DesignTokens::Palette::textDim);
    // Setting a style sheet makes Qt work out the widget's style again, so it is done only when
    // the limit is crossed. With a limit of 30, going from 30 to 31 characters turns the border
    // red, while going from 31 to 32 changes only the counter.
    if (over != overLimitShown_) {
        overLimitShown_ = over;
        applyEditorLook();
    }

    retranslate_->setEnabled(model_->canRetranslate());
    const auto& remote = model_->remoteText();
    // Needs both a snapshot and a difference: without a pulled value there is nothing to return
    // to, and with equal texts the reset would change nothing. An empty snapshot still counts as a
    // value.
    reset_->setEnabled(remote && *remote != model_->targetText());
    reset_->setToolTip(remote
                           ? QStringLiteral("Replace the text with the last-pulled App Store Connect value")
                           : QStringLiteral("No App Store Connect snapshot — pull first."));
    lineBreakNotice_->setVisible(model_->hasRefusedLineBreak());
    // pressSave() relies on this state, so the button, the shortcuts and Return all follow the
    // same rule.
    save_->setEnabled(model_->canSave());
    refreshCoverage();
}

void FieldEditorSheet::refreshCoverage() {
    // Without keywords for this locale the whole block is hidden, and the return below skips the
    // work.
    coverage_->setVisible(!keywords_.empty());
    if (keywords_.empty())
        return;
    // Worked out again from the current text, so the chips and the summary follow the typing.
    const auto chips = KeywordCoverage::chips(keywords_, model_->item().field, model_->targetText());
    coverageSummary_->setText(QString::fromStdString(KeywordCoverage::summary(chips)));
    // The chips of the previous text go first. Their widgets must be deleted along with the layout
    // items, or they would remain as children of chips_ under the new ones.
    while (QLayoutItem* item = chipsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& chip : chips)
        chipsLayout_->addWidget(new KeywordChip(chip, chips_));
}

// The colours end up as fixed values in the style sheets, so this has to run again whenever the
// scheme or the limit state changes. The source is never drawn as over the limit, because only the
// target is edited.
void FieldEditorSheet::applyEditorLook() {
    const auto& palette = paletteFor(*this);
    editor_->setStyleSheet(textLook(palette, overLimitShown_));
    if (source_)
        source_->setStyleSheet(textLook(palette, false));
}

void FieldEditorSheet::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The new sheets go to the two text widgets and not to the dialog, so they do not bring the
    // dialog back here with another palette change.
    if (event->type() == QEvent::PaletteChange)
        applyEditorLook();
}

// Gives Return a new meaning in fields of a single line and leaves other fields to the editor. It
// sees key presses only; a pasted line break reaches the model through textChanged, and the notice
// under the editor appears if the model refused it.
bool FieldEditorSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress &&
        FieldEditorModel::isSingleLine(model_->item().field)) {
        // The cast relies on the event type tested above.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Ctrl+Return is the save shortcut's; Shift+Return would type a line break too.
        if (isReturn && !key->modifiers().testFlag(Qt::ControlModifier)) {
            // Plain Return saves. With Shift it does nothing, but both are swallowed by the return
            // below, so the editor never inserts the line break, even when saving is not possible.
            if (!key->modifiers().testFlag(Qt::ShiftModifier))
                pressSave();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Answers whether the sheet may close. A text without unsaved changes gives true at once;
// otherwise the user's answer to the question is the result.
bool FieldEditorSheet::mayDiscard() {
    if (!model_->isDirty())
        return true;
    return alerts_.ask(QStringLiteral("Discard your changes?"),
                       QStringLiteral("The text you typed has not been saved."), QStringLiteral("Discard"),
                       QStringLiteral("Keep Editing"), Alerts::Role::destructive);
}

void FieldEditorSheet::pressSave() {
    // The shortcuts and the event filter call this directly, past the button, so its disabled
    // state has to be checked here.
    if (!save_->isEnabled())
        return;
    // If the model does not save, the sheet stays open with the text in place.
    if (model_->save()) {
        // Set before accept(), so a reject() that arrives while the sheet closes does not ask
        // about the text again.
        closing_ = true;
        accept();
    }
}

// Asks only when typed text would be lost, and leaves everything as it is if the user keeps
// editing.
void FieldEditorSheet::pressRetranslate() {
    if (!model_->canRetranslate())
        return;
    if (model_->isDirty() && !alerts_.ask(QStringLiteral("Replace your unsaved text?"),
                                          QStringLiteral("Re-translating replaces the text you typed "
                                                         "with a fresh translation."),
                                          QStringLiteral("Re-translate"), QStringLiteral("Keep Editing"),
                                          Alerts::Role::destructive)) {
        return;
    }
    // Nothing is returned here; the progress, the new text and an error come back through the
    // signals connected in the constructor.
    model_->retranslate();
}

void FieldEditorSheet::pressReset() {
    // Does nothing without a snapshot. The text is set in the model, whose change signal then
    // updates the editor. The sheet stays open, so the user can still edit or cancel.
    if (const auto& remote = model_->remoteText())
        model_->setTargetText(*remote);
}

// Cancel, Escape and the window's close button all lead here in a QDialog, so the question about
// unsaved text has a single place. Returning early leaves the sheet open.
void FieldEditorSheet::reject() {
    if (!closing_ && !mayDiscard())
        return;
    // Once the user has agreed, a further reject() during closing passes without a second
    // question.
    closing_ = true;
    QDialog::reject();
}

}  // namespace vantrel::app
