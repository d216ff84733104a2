// Vantrel/Generator/Views/SegmentedPicker.hpp
//
// A row of checkable tool buttons of which one is on: each segment shows a text or a symbol.
// Pressing a segment calls the choice with its index; refresh() shows the current index without
// calling anything.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QWidget>

class QButtonGroup;
class QToolButton;

namespace vantrel::app {

class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString text;
        QString symbol;  // empty: the text is shown
    };

    SegmentedPicker(std::vector<Segment> segments, std::function<int()> current,
                    std::function<void(int)> choose, QWidget* parent = nullptr);
    void refresh();
    QToolButton* segment(int index) const;

private:
    std::function<int()> current_;
    std::function<void(int)> choose_;
    QButtonGroup* group_;
};

}  // namespace vantrel::app
