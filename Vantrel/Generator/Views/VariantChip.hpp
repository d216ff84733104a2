// Vantrel/Generator/Views/VariantChip.hpp
//
// One chip of a slide's variants row: a checkable button drawn as a capsule with a small symbol and
// a monospaced text. The active (checked) chip is filled with the accent at 18 % and outlined with it
// at 60 %, its text in the primary colour; the others sit on the primary colour at 4 % with a 12 %
// outline and secondary text, so the locale being edited reads at a glance. A chip marked with a
// problem draws its symbol in the warning colour and says the problem as its tooltip.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPushButton>

namespace vantrel::app {

class VariantChip : public QPushButton {
    Q_OBJECT
public:
    VariantChip(const QString& symbol, const QString& text, QWidget* parent = nullptr);

    void markProblem(const QString& problem);
    bool hasProblem() const { return hasProblem_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    bool hasProblem_ = false;
};

}  // namespace vantrel::app
