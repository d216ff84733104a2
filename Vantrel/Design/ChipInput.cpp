/*
 * Keeps a list of strings and mirrors it as a row of chip widgets under a text field. Edits from
 * the field, the button and the chips all pass through add() or remove(), which change the list
 * with the two plain functions, rebuild the chips and then emit the signal. A list set from
 * outside rebuilds the chips but emits nothing. Chips are never updated in place: each change
 * replaces them all.
 */
#include "Vantrel/Design/ChipInput.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vantrel/Design/FlowLayout.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SymbolButton.hpp"

namespace vantrel::app {

namespace {

constexpr double chipSpacing = 6;
constexpr double chipRowSpacing = 6;

// The platform's secondary label colour: the primary text colour at about half strength.
QColor secondaryColor(const QWidget& widget) {
    QColor color = widget.palette().color(QPalette::WindowText);
    color.setAlphaF(0.55f);
    return color;
}

// One item drawn as a capsule with a remove button. It holds no state of its own beyond the text;
// a click asks the ChipInput to remove that text, and the rebuild that follows discards the chip.
class Chip : public QWidget {
public:
    Chip(const QString& text, ChipInput* input) : QWidget(nullptr) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 4, 6, 4);
        row->setSpacing(4);
        auto* label = new QLabel(text, this);
        label->setFont(designFont(calloutPoints));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        row->addWidget(label, 0, Qt::AlignVCenter);
        auto* remove = new SymbolButton(QStringLiteral("xmark.circle.fill"), calloutPoints + 1, QSize(14, 14),
                                        secondaryColor, this);
        remove->setToolTip(QStringLiteral("Remove ") + text);
        remove->setObjectName(QStringLiteral("remove"));
        row->addWidget(remove, 0, Qt::AlignVCenter);
        // The text is captured by value, and the chip is deleted later rather than at once, so the
        // string stays valid while remove() runs. With the input as context, the connection ends
        // when the input is destroyed.
        QObject::connect(remove, &QAbstractButton::clicked, input, [input, text] { input->remove(text); });
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        const QRectF box(rect());
        // A radius of half the height makes both ends full half circles at any font size.
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        // A faint tint of the text colour that sets the chip slightly off the surface.
        QColor tint = palette().color(QPalette::WindowText);
        tint.setAlphaF(0.08f);
        painter.fillPath(capsule, tint);
    }
};

}  // namespace

bool chipDraftIsBlank(const QString& draft) {
    return draft.trimmed().isEmpty();
}

bool chipInputAdd(QStringList& items, QString& draft) {
    const QString trimmed = draft.trimmed();
    if (trimmed.isEmpty()) {
        return false;
    }
    // The draft is emptied before the duplicate check, so the result speaks of the list alone:
    // with "red" already present, " red " leaves an empty draft and returns false.
    draft.clear();
    if (items.contains(trimmed, Qt::CaseSensitive)) {
        return false;
    }
    items.append(trimmed);
    return true;
}

bool chipInputRemove(QStringList& items, const QString& item) {
    return items.removeAll(item) > 0;
}

// The flow layout is built on chipArea_, so flow_ must stay declared after it: members are
// initialised in the order of their declaration.
ChipInput::ChipInput(const QStringList& items, const QString& placeholder, QWidget* parent)
    : QWidget(parent),
      items_(items),
      field_(new QLineEdit(this)),
      addButton_(new QPushButton(QStringLiteral("Add"), this)),
      none_(new QLabel(QStringLiteral("None"), this)),
      chipArea_(new QWidget(this)),
      flow_(new FlowLayout(chipSpacing, chipRowSpacing, chipArea_)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* inputRow = new QHBoxLayout;
    field_->setPlaceholderText(placeholder);
    field_->setFrame(true);
    inputRow->addWidget(field_, 1);
    inputRow->addWidget(addButton_);
    column->addLayout(inputRow);

    none_->setFont(designFont(calloutPoints));
    updateEmptyLabelColor();
    column->addWidget(none_);
    column->addWidget(chipArea_);

    // Return belongs to the field while it holds a draft: it adds the chip and goes no further, so
    // the dialog's default button is not pressed with it. The Add button is never a default.
    field_->installEventFilter(this);
    addButton_->setAutoDefault(false);
    addButton_->setDefault(false);
    connect(addButton_, &QPushButton::clicked, this, &ChipInput::add);
    connect(field_, &QLineEdit::textChanged, this, &ChipInput::updateAddButton);
    // textChanged has not fired yet, so the button's first state is set here.
    updateAddButton();
    rebuildChips();
}

void ChipInput::setItems(const QStringList& items) {
    // A caller may hand the list from itemsChanged straight back: it is equal, so the chips are
    // not rebuilt a second time.
    if (items == items_) {
        return;
    }
    items_ = items;
    rebuildChips();
}

QString ChipInput::draft() const {
    return field_->text();
}

void ChipInput::add() {
    QString draft = field_->text();
    const bool changed = chipInputAdd(items_, draft);
    // The edit works on a copy of the text. Writing back only a changed draft leaves a blank one,
    // and its cursor, untouched.
    if (draft != field_->text()) {
        field_->setText(draft);
    }
    if (changed) {
        // The chips are rebuilt before the signal, so a receiver that reads chips() sees the new
        // state.
        rebuildChips();
        Q_EMIT itemsChanged(items_);
    }
}

void ChipInput::remove(const QString& item) {
    if (chipInputRemove(items_, item)) {
        rebuildChips();
        Q_EMIT itemsChanged(items_);
    }
}

QList<QWidget*> ChipInput::chips() const {
    QList<QWidget*> result;
    for (int i = 0; i < flow_->count(); ++i) {
        // isHidden() is about the chip itself, not its parents, so the chips are reported even
        // before the window is shown.
        if (QWidget* widget = flow_->itemAt(i)->widget(); widget != nullptr && !widget->isHidden()) {
            result.append(widget);
        }
    }
    return result;
}

void ChipInput::rebuildChips() {
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately.
    while (QLayoutItem* item = flow_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The chip whose button asked for this may still be in its click: it goes later.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const QString& item : items_) {
        auto* chip = new Chip(item, this);
        chip->setParent(chipArea_);
        flow_->addWidget(chip);
        // A child added to a parent that is already visible stays hidden until it is shown.
        chip->show();
    }
    none_->setVisible(items_.isEmpty());
    chipArea_->setVisible(!items_.isEmpty());
    updateGeometry();
}

bool ChipInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !field_->text().isEmpty()) {
            add();
            // Taking the key here keeps it from the line edit as well, so the field does not emit
            // returnPressed for it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChipInput::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The label has a colour of its own and would not follow the new palette by itself.
        updateEmptyLabelColor();
    }
}

void ChipInput::updateEmptyLabelColor() {
    // Starting from an empty palette overrides this one role; the others are still inherited.
    QPalette own;
    own.setColor(QPalette::WindowText, secondaryColor(*this));
    none_->setPalette(own);
}

void ChipInput::updateAddButton() {
    addButton_->setEnabled(!chipDraftIsBlank(field_->text()));
}

}  // namespace vantrel::app
