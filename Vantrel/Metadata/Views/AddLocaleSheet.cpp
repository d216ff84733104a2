/*
 * Builds the locale sheet and keeps its list, search field and Add button in step with the model,
 * which holds the search text and the selected code. User input goes to the model first, and the
 * model's signals then redraw the list or move its highlight. Changes made to the list from code
 * are done with its signals blocked, so they do not come back as user choices.
 */
#include "Vantrel/Metadata/Views/AddLocaleSheet.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SheetFooter.hpp"
#include "Vantrel/Design/SheetHeader.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Metadata/Views/SheetParts.hpp"

namespace vantrel::app {

using DesignTokens::Palette;

AddLocaleSheet::AddLocaleSheet(std::vector<std::string> availableLocales,
                               std::function<void(const std::string&)> onCreate, QWidget* parent)
    : QDialog(parent), model_(std::move(availableLocales), std::move(onCreate)) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Add a locale"));
    setMinimumSize(480, 460);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SheetHeader(
        QStringLiteral("globe.badge.plus"), QStringLiteral("Add a locale"),
        QStringLiteral(
            "Creates the files on disk now; the next Push creates the localization on App Store Connect."),
        nullptr, this));

    // In this branch search_ and list_ stay null, which is why refill and showSelection test list_
    // before using it.
    if (model_.availableLocales().empty()) {
        layout->addWidget(makeUnavailablePlaceholder(QStringLiteral("globe.badge.chevron.backward"),
                                                     QStringLiteral("All Apple locales are already on disk"),
                                                     std::nullopt, this),
                          1);
    } else {
        auto* body = new QWidget(this);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(18, 18, 18, 18);
        column->setSpacing(8);
        search_ = new QLineEdit(body);
        search_->setPlaceholderText(QStringLiteral("Search…"));
        column->addWidget(search_);
        list_ = new QListWidget(body);
        list_->setMinimumHeight(240);
        list_->setAlternatingRowColors(false);
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        column->addWidget(list_, 1);
        layout->addWidget(body, 1);
        // The list is not filtered here: the model takes the text and its searchChanged brings
        // refill, which reads the filtered rows back.
        connect(search_, &QLineEdit::textChanged, this,
                [this](const QString& text) { model_.setSearch(text.toStdString()); });
        connect(&model_, &AddLocaleSheetModel::searchChanged, this, &AddLocaleSheet::refill);
        connect(&model_, &AddLocaleSheetModel::selectionChanged, this, &AddLocaleSheet::showSelection);
        // Key presses reach the field before the dialog sees them, so the arrow keys have to be
        // caught on the field itself.
        search_->installEventFilter(this);
        // The item is null when the list loses its current row; the model's selection is then left
        // as it was.
        connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
            if (item)
                model_.setSelection(item->data(Qt::UserRole).toString().toStdString());
        });
    }

    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    setButtonStyle(*cancelButton_, ButtonStyleKind::primaryGradient);
    // Push buttons in a QDialog are auto-default, so a focused Cancel would otherwise take Return
    // from Add.
    cancelButton_->setAutoDefault(false);
    addButton_ = new QPushButton(symbolIcon(QStringLiteral("plus")), QStringLiteral("Add locale"), this);
    setButtonStyle(*addButton_, ButtonStyleKind::solid);
    addButton_->setMinimumWidth(96);
    addButton_->setDefault(true);
    layout->addWidget(new SheetFooter(nullptr, buttonRow({cancelButton_, addButton_}, this), this));

    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // When add() returns false the sheet stays open.
    connect(addButton_, &QPushButton::clicked, this, [this] {
        if (model_.add())
            accept();
    });
    // A search can hide every row, and with them what Return would add.
    const auto updateAdd = [this] {
        addButton_->setEnabled(model_.canAdd());
        addButton_->setText(QString::fromStdString(model_.addTitle()));
    };
    for (auto changed : {&AddLocaleSheetModel::selectionChanged, &AddLocaleSheetModel::searchChanged})
        connect(&model_, changed, this, updateAdd);
    // The signals report later changes only, so the button and the rows get their first state by
    // hand.
    updateAdd();
    refill();
}

// The search field keeps the focus while the arrow keys walk the rows it shows.
bool AddLocaleSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // The highlight follows by way of the model's selectionChanged and showSelection.
            // Returning true keeps the key from the field.
            model_.moveSelection(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Moves the list's highlight to the model's code by comparing the code stored in each row. If the
// search hides that code, no row matches and the current row stays.
void AddLocaleSheet::showSelection() {
    if (!list_)
        return;
    const QSignalBlocker quiet(list_);
    for (int row = 0; row < list_->count(); ++row) {
        auto* item = list_->item(row);
        if (item->data(Qt::UserRole).toString().toStdString() == model_.selection()) {
            list_->setCurrentItem(item);
            list_->scrollToItem(item);
            return;
        }
    }
}

void AddLocaleSheet::refill() {
    if (!list_)
        return;
    // Clearing the list and setting its current row would emit currentItemChanged and overwrite
    // the model's selection halfway through the rebuild.
    const QSignalBlocker quiet(list_);
    list_->clear();
    const QFont codeFont = designFont(calloutPoints, QFont::Normal, FontDesign::monospaced);
    for (const auto& row : model_.filteredLocales()) {
        auto* item = new QListWidgetItem(list_);
        // The code travels in the item's user data because the visible text is in the row widget,
        // not in the item.
        item->setData(Qt::UserRole, QString::fromStdString(row.code));
        // Created without a parent, since setItemWidget hands the widget to the list, which
        // deletes it along with its item.
        auto* line = new QWidget;
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(6, 3, 6, 3);
        lineLayout->setSpacing(8);
        auto* code = new TokenLabel(QString::fromStdString(row.code), codeFont, &Palette::text, line);
        code->setFixedWidth(80);
        lineLayout->addWidget(code);
        lineLayout->addWidget(new TokenLabel(QString::fromStdString(row.displayName),
                                             designFont(calloutPoints), &Palette::textDim, line),
                              1);
        // An item does not take its height from its widget; without this hint the row would have
        // the height of an empty one.
        item->setSizeHint(line->sizeHint());
        list_->setItemWidget(item, line);
        // Puts the highlight back after the rebuild; when the selected code is filtered out, no
        // row is marked.
        if (row.code == model_.selection())
            list_->setCurrentItem(item);
    }
}

}  // namespace vantrel::app
