// Vantrel/Design/SheetCard.hpp
//
// A card of a sheet: its content stacked top to bottom (spacing 10) inside a padding of 12, on the
// panel colour in a rounded rectangle of radius 10 lined with the border colour. The card spans the
// width it is given; content that cannot grow keeps its natural width against the left edge.
//
// Thread-safety: main thread only.
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace vantrel::app {

class SheetCard : public QWidget {
    Q_OBJECT
public:
    explicit SheetCard(QWidget* parent = nullptr);

    // Appends a child below the content so far; the card takes ownership.
    void addContent(QWidget* child);
    QVBoxLayout* contentLayout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* layout_;
};

}  // namespace vantrel::app
