// Vantrel/Design/SymbolButton.hpp
//
// A borderless button that shows one symbol, centred in its box, in a colour taken from its palette
// when it paints. Pressing dims the symbol a little. With no text of its own, its tooltip is its
// accessible name.
//
// Thread-safety: main thread only.
#pragma once

#include <functional>

#include <QAbstractButton>

namespace vantrel::app {

class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    using ColorSource = std::function<QColor(const QWidget&)>;

    SymbolButton(const QString& symbol, double symbolSize, QSize box, ColorSource color,
                 QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    const QString& symbol() const { return symbol_; }

    QSize sizeHint() const override { return box_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Draws `symbol` at `opacity`, for subclasses that blend two symbols.
    void paintSymbolAt(QPainter& painter, const QString& symbol, double opacity) const;

private:
    QString symbol_;
    double symbolSize_;
    QSize box_;
    ColorSource color_;
};

}  // namespace vantrel::app
