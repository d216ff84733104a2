// Vantrel/Design/SheetFooter.hpp
//
// The footer band of a sheet: leading content on the left, actions on the right, free space between,
// on the chip colour at 0.6 opacity, with a hairline in the border colour along its top edge.
//
// Thread-safety: main thread only.
#pragma once

#include <QWidget>

namespace vantrel::app {

class SheetFooter : public QWidget {
    Q_OBJECT
public:
    // The footer takes ownership of both; either may be null.
    SheetFooter(QWidget* leading, QWidget* actions, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vantrel::app
