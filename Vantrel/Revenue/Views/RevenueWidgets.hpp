// Vantrel/Revenue/Views/RevenueWidgets.hpp
//
// The small painted pieces of the revenue tab: a tint's colour in the scheme in force, a symbol in a
// tint, a rounded or capsule surface filled and outlined in tints, the share bar of the breakdown
// rows, a clickable row surface, and labels in the tab's type styles.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QWidget>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Revenue/RevenueTabRules.hpp"

class QBoxLayout;

namespace vantrel::app {

QColor tintColor(const QWidget& widget, RevenueTint tint, double opacity = 1);
DesignTokens::ColorRole tintRole(RevenueTint tint);  // purple has no role: info stands in

class TintSymbol : public QWidget {
    Q_OBJECT
public:
    TintSymbol(const QString& symbol, double size, RevenueTint tint, QWidget* parent = nullptr,
               double opacity = 1);
    void setWhite(bool white) { white_ = white; }
    QSize sizeHint() const override { return {int(size_ + 2), int(size_ + 2)}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double size_;
    RevenueTint tint_;
    double opacity_;
    bool white_ = false;
};

// A surface behind its children. A radius of 0 draws a capsule.
class TintSurface : public QWidget {
    Q_OBJECT
public:
    struct Look {
        std::optional<RevenueTint> fill;  // none: the panel colour
        double fillOpacity = 0;
        std::optional<RevenueTint> stroke;  // none: the border colour
        double strokeOpacity = 0;
        double radius = 12;
    };
    explicit TintSurface(Look look, QWidget* parent = nullptr);
    void setLook(Look look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

class ShareBar : public QWidget {
    Q_OBJECT
public:
    ShareBar(double fraction, RevenueTint tint, double opacity, QWidget* parent = nullptr);
    double fraction() const { return fraction_; }
    QSize sizeHint() const override { return {80, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_;
    RevenueTint tint_;
    double opacity_;
};

// A row that is one click target: highlighted in the accent when selected, quiet when disabled.
class RowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit RowButton(bool selected, QWidget* parent = nullptr, RevenueTint highlight = RevenueTint::accent);
    bool isSelected() const { return selected_; }
    void setHighlighted(bool highlighted);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void hovered(bool inside);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool selected_;
    RevenueTint highlight_;
};

// A plain-text label in a type style of the tab.
TokenLabel* textLabel(const QString& text, double points, QFont::Weight weight, DesignTokens::ColorRole role,
                      QWidget* parent, bool monospaced = false);
// The same as a paragraph: onto as many lines as it needs, inside a word longer than the line too, so
// an outside text never widens the tab.
TokenLabel* wrappingLabel(const QString& text, double points, DesignTokens::ColorRole role, QWidget* parent,
                          QFont::Weight weight = QFont::Normal);
// A paragraph whose text can be selected and copied.
TokenLabel* selectableLabel(const QString& text, double points, DesignTokens::ColorRole role, QWidget* parent,
                            bool monospaced = false);
// Outside text as a tooltip: Qt would take it for rich text when it looks like markup.
void setPlainToolTip(QWidget& widget, const std::string& text);

inline QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

// Type sizes of the tab.
inline constexpr double captionPoints = 11;
inline constexpr double caption2Points = 10;
inline constexpr double title3Points = 16;
inline constexpr double title2Points = 18;

}  // namespace vantrel::app
