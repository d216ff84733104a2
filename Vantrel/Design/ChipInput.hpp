// Vantrel/Design/ChipInput.hpp
//
// An editor for a short list of strings shown as removable chips: a text field with an Add button,
// and below it the chips in a flow layout (or "None" when there are none). The list belongs to the
// caller: the editor starts from the list it is given, reports every edit with itemsChanged, and
// shows a new list set with setItems. Return in the field and the Add button both add the draft.
// Return in a field with a draft is the field's alone (a blank draft of spaces included: nothing is
// added and nothing else happens); in an empty field it goes on to the dialog's default button. The
// Add button is never a dialog's default.
//
// chipInputAdd and chipInputRemove are the two edits as plain functions.
//
// Thread-safety: the functions are pure; the widget belongs to the main thread.
#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantrel::app {

class FlowLayout;

// True when the draft holds nothing but white space and line breaks.
bool chipDraftIsBlank(const QString& draft);
// Appends the draft trimmed of white space and line breaks unless an equal string is there already
// (exact comparison) and empties the draft; a blank draft changes nothing. True when `items` changed.
bool chipInputAdd(QStringList& items, QString& draft);
// Removes every string equal to `item`, keeping the order of the rest. True when `items` changed.
bool chipInputRemove(QStringList& items, const QString& item);

class ChipInput : public QWidget {
    Q_OBJECT
public:
    ChipInput(const QStringList& items, const QString& placeholder, QWidget* parent = nullptr);

    const QStringList& items() const { return items_; }
    void setItems(const QStringList& items);
    QString draft() const;

    void add();
    void remove(const QString& item);

    QLineEdit* field() const { return field_; }
    QPushButton* addButton() const { return addButton_; }
    QLabel* emptyLabel() const { return none_; }
    // The chip widgets, in the order of items().
    QList<QWidget*> chips() const;

signals:
    void itemsChanged(const QStringList& items);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildChips();
    void updateEmptyLabelColor();
    void updateAddButton();

    QStringList items_;
    QLineEdit* field_;
    QPushButton* addButton_;
    QLabel* none_;
    QWidget* chipArea_;
    FlowLayout* flow_;
};

}  // namespace vantrel::app
