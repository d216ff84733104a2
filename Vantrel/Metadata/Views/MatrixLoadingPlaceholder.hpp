// Vantrel/Metadata/Views/MatrixLoadingPlaceholder.hpp
//
// The matrix's face while a pull runs and nothing has been pulled yet: a line with a spinner and the
// pull's message ("Fetching your metadata…" when it has none) over a skeleton of the grid, six rows in
// field order of three cells each, whose grey bars carry one moving shimmer. The shimmer is a looping
// 1.4 s animation that runs only while the placeholder is shown; setShimmerPhase stops it at a phase.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QScrollArea>

class QVariantAnimation;

namespace vantrel::app {

class Spinner;
class TokenLabel;

// The painted skeleton rows.
class MatrixSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit MatrixSkeleton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void setPhase(double phase);
    double phase() const { return phase_; }

    // The rectangles of one row's bars, relative to the row's card (for the layout's own checks).
    static std::vector<QRectF> rowBars(int rowHeight, bool tall);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double phase_ = -0.3;
};

class MatrixLoadingPlaceholder : public QScrollArea {
    Q_OBJECT
public:
    explicit MatrixLoadingPlaceholder(QWidget* parent = nullptr);

    // The pull's message; an empty one shows the default line.
    void setMessage(const QString& message);
    QString lineText() const;
    MatrixSkeleton* skeleton() const { return skeleton_; }
    Spinner* spinner() const { return spinner_; }
    bool isShimmering() const;
    void setShimmerPhase(double phase);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Spinner* spinner_;
    TokenLabel* line_;
    MatrixSkeleton* skeleton_;
    QVariantAnimation* shimmer_;
    bool frozen_ = false;
};

}  // namespace vantrel::app
