// Vantrel/Design/StatePill.hpp
//
// StatePill: a short label in the tone's colour on a capsule of the tone's tint. One line, always at
// its natural width: it never wraps and never truncates. StateDot: a circle of the tone's colour,
// `size` points across, centred in its box. Both follow the colour scheme of their palette. Their
// accessible names are the pill's text and the dot's tone name.
//
// Thread-safety: main thread only.
#pragma once

#include <QSizeF>
#include <QWidget>

#include "Vantrel/Design/StateTone.hpp"

namespace vantrel::app {

namespace PillMetrics {
inline constexpr double fontPoints = 11;  // semibold
inline constexpr double horizontalPadding = 8;
inline constexpr double verticalPadding = 2;
}  // namespace PillMetrics

// The pill around a text of `textSize`: the padded size; the capsule fills it.
QSizeF statePillSize(QSizeF textSize);

class StatePill : public QWidget {
    Q_OBJECT
public:
    StatePill(const QString& text, StateTone tone, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setTone(StateTone tone);
    StateTone tone() const { return tone_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    StateTone tone_;
};

class StateDot : public QWidget {
    Q_OBJECT
public:
    explicit StateDot(StateTone tone, double size = 7, QWidget* parent = nullptr);

    void setTone(StateTone tone);
    StateTone tone() const { return tone_; }
    double diameter() const { return size_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StateTone tone_;
    double size_;
};

}  // namespace vantrel::app
