// Vantrel/Release/Views/PipelineStepRow.hpp
//
// The release pipeline's row of steps, painted as one widget: one cell per step, side by side with
// equal widths, each a status circle on the connecting track with the step's name and one-line detail
// under it. A cell is a button: a click (or Space or Return on the focused cell) opens that step's
// checklist, or closes it when it is the open one; Tab and the arrow keys move the focus from cell to
// cell, and each cell's tooltip names its checklist. The open cell lies on the chip colour and shows
// its name in bold. Every colour comes from the palette in force, so it follows the scheme.
//
// Thread-safety: main thread only.
#pragma once

#include <optional>
#include <vector>

#include <QWidget>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Release/ReleasePipeline.hpp"

namespace vantrel::app {

class PipelineStepRow : public QWidget {
    Q_OBJECT
public:
    using Kind = ReleasePipeline::Step::Kind;

    // The palette fields a status draws with.
    struct StatusColors {
        DesignTokens::ColorRole lineIn;
        DesignTokens::ColorRole lineOut;
        DesignTokens::ColorRole fill;
        DesignTokens::ColorRole outline;
        DesignTokens::ColorRole detail;
    };
    static StatusColors colorsFor(ReleasePipeline::Status status);

    explicit PipelineStepRow(QWidget* parent = nullptr);

    void setSteps(std::vector<ReleasePipeline::Step> steps);
    const std::vector<ReleasePipeline::Step>& steps() const { return steps_; }
    std::optional<Kind> expanded() const { return expanded_; }
    // The cell of `index` as pressing it would: open it, or close it when open.
    void toggle(int index);
    int focusedCell() const { return focused_; }
    QRect cellRect(int index) const;
    // The centre of a cell's status circle.
    QPoint circleCenter(int index) const;
    static QString toolTipFor(Kind kind);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void expandedChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    int cellAt(const QPoint& position) const;
    void paintCell(QPainter& painter, int index) const;

    std::vector<ReleasePipeline::Step> steps_;
    std::optional<Kind> expanded_;
    int focused_ = 0;
    bool keyboardFocus_ = false;  // the ring shows only for focus the keyboard moved
    int pressed_ = -1;
};

}  // namespace vantrel::app
