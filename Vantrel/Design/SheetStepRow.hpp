// Vantrel/Design/SheetStepRow.hpp
//
// A numbered step: the number in a 20-point circle of the chip colour, then the text in secondary text,
// wrapped onto as many lines as it needs. Setters change a shown step in place.
//
// Thread-safety: main thread only.
#pragma once

#include <cstdint>

#include <QWidget>

namespace vantrel::app {

class TokenLabel;

class SheetStepRow : public QWidget {
    Q_OBJECT
public:
    SheetStepRow(std::int64_t index, const QString& text, QWidget* parent = nullptr);

    void setIndex(std::int64_t index);
    void setText(const QString& text);

    QWidget* indexCircle() const;
    TokenLabel* label() const { return label_; }

private:
    class IndexCircle;

    IndexCircle* circle_;
    TokenLabel* label_;
};

}  // namespace vantrel::app
