/*
 * Shows a GlossaryEditorModel as widgets and sends what is typed or clicked back to it by entry
 * id. Edits go from the line edits into the model, and its signals bring changes back:
 * draftChanged to the add row, entriesReset to a full rebuild of the table, clashesChanged to the
 * warnings under the rows. The optional binding feeds only the error notice. The constructor
 * builds the fixed widgets first, then connects, then refreshes by hand, because the refresh
 * methods write to those widgets. The widgets in table_ and the pointers in rows_ describe the
 * same rows, so a rebuild replaces both together.
 */
#include "Vantrel/Metadata/Views/GlossaryEditor.hpp"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Core/Metadata/AppleLocales.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SheetNotice.hpp"
#include "Vantrel/Design/SymbolButton.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

using DesignTokens::Palette;

namespace {

// Stacks a small dim caption over `control` and returns the column holding both. The caller
// creates the control without a parent; the column adopts it here and deletes it along with
// itself.
QWidget* captioned(const QString& caption, QWidget* control, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new TokenLabel(caption, designFont(10.5), &Palette::textDim, column));
    control->setParent(column);
    layout->addWidget(control);
    return column;
}

}  // namespace

GlossaryEditor::GlossaryEditor(GlossaryEditorModel& model, const GlossaryBinding* binding, QWidget* parent)
    : QWidget(parent), model_(model), binding_(binding) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* addRow = new QWidget(this);
    auto* addLayout = new QHBoxLayout(addRow);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->setSpacing(8);
    locale_ = new QComboBox;
    // The list is filled before currentTextChanged is connected below, so the selection of the
    // first item on insertion does not reach the model as a choice of the user.
    for (const auto code : AppleLocales::all)
        locale_->addItem(QString::fromUtf8(code.data(), qsizetype(code.size())));
    locale_->setFixedWidth(130);
    source_ = new QLineEdit;
    source_->setPlaceholderText(QStringLiteral("e.g. invoice"));
    target_ = new QLineEdit;
    target_->setPlaceholderText(QStringLiteral("e.g. Rechnung"));
    addLayout->addWidget(captioned(QStringLiteral("Target locale"), locale_, addRow), 0, Qt::AlignTop);
    addLayout->addWidget(captioned(QStringLiteral("Source phrase"), source_, addRow), 1, Qt::AlignTop);
    addLayout->addWidget(captioned(QStringLiteral("Target phrase"), target_, addRow), 1, Qt::AlignTop);
    auto* addColumn = new QWidget(addRow);
    auto* addColumnLayout = new QVBoxLayout(addColumn);
    addColumnLayout->setContentsMargins(0, 0, 0, 0);
    // Empty space where the neighbouring columns have their caption, so that the button lines up
    // with the fields and not with the captions.
    addColumnLayout->addSpacing(16);
    add_ = new QPushButton(QStringLiteral("Add"), addColumn);
    // In a dialog a push button is auto-default, and Return in a line edit could press it. Return
    // adds an entry through the target phrase's own connection instead.
    add_->setAutoDefault(false);
    addColumnLayout->addWidget(add_, 0, Qt::AlignHCenter);
    addLayout->addWidget(addColumn, 0, Qt::AlignTop);
    layout->addWidget(addRow);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(divider);

    empty_ = new TokenLabel(QStringLiteral("No glossary entries yet."), designFont(calloutPoints),
                            &Palette::textDim, this);
    layout->addWidget(empty_);
    table_ = new QWidget(this);
    tableLayout_ = new QVBoxLayout(table_);
    tableLayout_->setContentsMargins(0, 0, 0, 0);
    tableLayout_->setSpacing(6);
    layout->addWidget(table_);
    error_ = new SheetNotice(SheetNotice::Kind::danger, QString(), std::nullopt, this);
    layout->addWidget(error_);
    layout->addStretch(1);

    // currentTextChanged also fires when code changes the selection, which is why refreshDraft
    // blocks it. The textEdited signals below fire for typing only, so setText there needs no such
    // guard.
    connect(locale_, &QComboBox::currentTextChanged, this,
            [this](const QString& code) { model_.setDraftLocale(code.toStdString()); });
    connect(source_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setDraftSource(text.toStdString()); });
    connect(target_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setDraftTarget(text.toStdString()); });
    connect(target_, &QLineEdit::returnPressed, this, [this] { model_.add(); });
    connect(add_, &QPushButton::clicked, this, [this] { model_.add(); });
    connect(&model_, &GlossaryEditorModel::draftChanged, this, &GlossaryEditor::refreshDraft);
    connect(&model_, &GlossaryEditorModel::entriesReset, this, &GlossaryEditor::rebuildRows);
    connect(&model_, &GlossaryEditorModel::clashesChanged, this, &GlossaryEditor::refreshClashes);
    if (binding_)
        connect(binding_, &GlossaryBinding::errorChanged, this, &GlossaryEditor::refreshError);

    // The signals report later changes only, so the state the model and binding already have is
    // read once here.
    refreshDraft();
    rebuildRows();
    refreshError();
}

void GlossaryEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // showEvent comes on every show, not just the first, so this call is repeated each time the
    // editor reappears.
    model_.loadIfNeeded();
}

// Brings the add row in line with the model's draft. A phrase is written only when it differs,
// because setText moves the cursor to the end and would disturb someone typing in the middle of
// it.
void GlossaryEditor::refreshDraft() {
    const QString locale = QString::fromStdString(model_.draftLocale());
    if (locale_->currentText() != locale) {
        // Without the blocker, showing the model's locale would send it straight back through
        // setDraftLocale. A locale missing from the list leaves the selection of this non-editable
        // combo as it was.
        const QSignalBlocker quiet(locale_);
        locale_->setCurrentText(locale);
    }
    if (source_->text().toStdString() != model_.draftSource())
        source_->setText(QString::fromStdString(model_.draftSource()));
    if (target_->text().toStdString() != model_.draftTarget())
        target_->setText(QString::fromStdString(model_.draftTarget()));
    add_->setEnabled(model_.canAdd());
}

// Without a binding there is no message, so the notice stays hidden.
void GlossaryEditor::refreshError() {
    const auto message = binding_ ? binding_->error() : std::nullopt;
    error_->setText(message.value_or(QString()));
    error_->setVisible(message.has_value());
}

// Discards the whole table and builds it again from the model's entries. Focus and cursor position
// go with the old line edits, so lighter changes such as clashes have their own refresh.
void GlossaryEditor::rebuildRows() {
    // The raw pointers go first, since the widgets they point to are deleted just below.
    rows_.clear();
    // takeAt hands over the layout item but not its widget, so both are deleted. Deleting a block
    // takes its line edits, button and warning with it; the header row is in the same layout and
    // goes the same way.
    while (QLayoutItem* item = tableLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& entries = model_.entries();
    empty_->setVisible(entries.empty());
    table_->setVisible(!entries.empty());
    if (entries.empty())
        return;

    auto* header = new QWidget(table_);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(8, 0, 8, 0);
    headerLayout->setSpacing(8);
    const QFont headerFont = designFont(10.5, QFont::Bold);
    auto* localeHeading = new TokenLabel(QStringLiteral("Locale"), headerFont, &Palette::textDim, header);
    localeHeading->setFixedWidth(80);
    headerLayout->addWidget(localeHeading);
    headerLayout->addWidget(new TokenLabel(QStringLiteral("Source"), headerFont, &Palette::textDim, header),
                            1);
    headerLayout->addWidget(new SymbolView(QStringLiteral("arrow.right"), 11, &Palette::textDim, header));
    headerLayout->addWidget(new TokenLabel(QStringLiteral("Target"), headerFont, &Palette::textDim, header),
                            1);
    // Keeps room for the 24 pixel remove button that ends each row below.
    headerLayout->addSpacing(24);
    tableLayout_->addWidget(header);

    const QFont codeFont = designFont(calloutPoints, QFont::Normal, FontDesign::monospaced);
    for (const auto& entry : entries) {
        auto* block = new QWidget(table_);
        auto* blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        blockLayout->setSpacing(4);
        auto* row = new QWidget(block);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        auto* code = new TokenLabel(QString::fromStdString(entry.locale), codeFont, &Palette::textDim, row);
        code->setFixedWidth(80);
        rowLayout->addWidget(code);
        auto* source = new QLineEdit(QString::fromStdString(entry.source), row);
        source->setPlaceholderText(QStringLiteral("Source"));
        rowLayout->addWidget(source, 1);
        rowLayout->addWidget(new SymbolView(QStringLiteral("arrow.right"), 11, &Palette::textDim, row));
        auto* target = new QLineEdit(QString::fromStdString(entry.target), row);
        target->setPlaceholderText(QStringLiteral("Target"));
        rowLayout->addWidget(target, 1);
        auto* remove = new SymbolButton(
            QStringLiteral("minus.circle.fill"), 14, QSize(24, 24),
            [](const QWidget& widget) { return paletteFor(widget).danger.qcolor(); }, row);
        remove->setToolTip(QStringLiteral("Remove this entry"));
        rowLayout->addWidget(remove);
        blockLayout->addWidget(row);
        // Each row gets its warning up front, hidden, so that a clash found during typing only has
        // to show it and the line edits stay in place.
        auto* clash =
            TokenLabel::paragraph(QString::fromStdString(GlossaryEditorModel::clashText(entry.locale)),
                                  designFont(10.5), &Palette::danger, block);
        clash->setObjectName(QStringLiteral("glossaryClash"));
        // The left 88 is the 80 wide locale code plus the spacing of 8; the right 32 is the 24
        // wide button plus 8.
        clash->setContentsMargins(88, 0, 32, 0);  // under the phrases
        clash->hide();
        blockLayout->addWidget(clash);
        tableLayout_->addWidget(block);

        // The handlers capture a copy of the id, not `entry`, which refers into the model's list
        // and need not outlive this loop.
        const std::string id = entry.id;
        connect(source, &QLineEdit::textEdited, this,
                [this, id](const QString& text) { model_.editSource(id, text.toStdString()); });
        connect(target, &QLineEdit::textEdited, this,
                [this, id](const QString& text) { model_.editTarget(id, text.toStdString()); });
        // Settling after the edit rebuilds rows; queued, so the line edit is not deleted in its own signal.
        connect(
            source, &QLineEdit::editingFinished, this, [this] { model_.commitRowEdit(); },
            Qt::QueuedConnection);
        connect(
            target, &QLineEdit::editingFinished, this, [this] { model_.commitRowEdit(); },
            Qt::QueuedConnection);
        // Queued as well, so a rebuild that follows the removal cannot delete the button while it
        // is still delivering its click.
        connect(
            remove, &QAbstractButton::clicked, this, [this, id] { model_.remove(id); }, Qt::QueuedConnection);
        // rows_ only points at these widgets; their blocks own them.
        rows_.push_back({id, source, target, remove, clash});
    }
    // The new warnings start hidden, so the current clashes are applied once the rows are
    // complete.
    refreshClashes();
}

// Changes visibility only, so the field being typed in keeps its focus and cursor.
void GlossaryEditor::refreshClashes() {
    for (const auto& row : rows_)
        row.clash->setVisible(model_.clashes(row.id));
}

}  // namespace vantrel::app
