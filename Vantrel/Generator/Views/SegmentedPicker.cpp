// Vantrel/Generator/Views/SegmentedPicker.cpp
#include "Vantrel/Generator/Views/SegmentedPicker.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

SegmentedPicker::SegmentedPicker(std::vector<Segment> segments, std::function<int()> current,
                                 std::function<void(int)> choose, QWidget* parent)
    : QWidget(parent),
      current_(std::move(current)),
      choose_(std::move(choose)),
      group_(new QButtonGroup(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    group_->setExclusive(true);
    for (int index = 0; index < static_cast<int>(segments.size()); ++index) {
        const auto& segment = segments[static_cast<std::size_t>(index)];
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (segment.symbol.isEmpty()) {
            button->setText(segment.text);
        } else {
            button->setIcon(symbolIcon(segment.symbol));
            button->setToolTip(segment.text);
        }
        // The button's id is its position in the segments, the same number that choose_ receives
        // and current_ returns.
        group_->addButton(button, index);
        row->addWidget(button);
    }
    // idClicked comes from a user's click and not from setChecked, so refresh() cannot call the
    // choice. The exclusive group has already checked the pressed button by now; the refresh moves
    // the check back if the choice left current_ at another index.
    connect(group_, &QButtonGroup::idClicked, this, [this](int index) {
        choose_(index);
        refresh();
    });
    refresh();
}

void SegmentedPicker::refresh() {
    // Blocks the group's signals only; the buttons still send their own.
    const QSignalBlocker quiet(group_);
    // An index without a button gives null, and the check stays where it was.
    if (auto* button = group_->button(current_()))
        button->setChecked(true);
}

// Returns null for an index outside the segments.
QToolButton* SegmentedPicker::segment(int index) const {
    return qobject_cast<QToolButton*>(group_->button(index));
}

}  // namespace vantrel::app
